// The current-supplier file "NastavitveTrenutnaFirma.kvo". Option byte: bit 0 wraps the rest as a
// stored dataset with a correct header, so that mutations reach the table inside. Promises: what
// loads is one integer field SIFRA_DOBAVITELJ; saved and loaded again it holds the same rows and
// the same current supplier.
#include "desktop/narocilo/CurrentSupplierFile.h"
#include "fuzz/FuzzSupport.h"

#include <QFile>
#include <QTemporaryDir>

namespace {
QTemporaryDir* folder = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    folder = fuzz::memoryFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const quint8 options = in.byte();
    const QByteArray rest = in.rest();
    const QByteArray bytes = (options & 1) ? fuzz::storedDataset(rest) : rest;
    const QString path = folder->filePath(QStringLiteral("NastavitveTrenutnaFirma.kvo"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            fuzz::broken("cannot write the input file", path);
    }
    data::MemTable table;
    try {
        table = narocilo::loadCurrentSupplier(path);
    } catch (const data::DbError&) {
        return 0;
    }
    if (table.fieldCount() != 1 || table.fieldIndex(narocilo::kSupplierField) != 0 ||
        table.fieldDefs().front().type != data::FieldType::Integer)
        fuzz::broken("a current-supplier file loads another table");
    const int code = narocilo::currentSupplierCode(table);
    narocilo::saveCurrentSupplier(path, table);
    const data::MemTable again = narocilo::loadCurrentSupplier(path);
    if (again.recordCount() != table.recordCount() || narocilo::currentSupplierCode(again) != code)
        fuzz::broken("a current-supplier file saved and loaded again differs", QString::number(code));
    return 0;
}
