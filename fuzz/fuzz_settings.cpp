// The settings file import. Option byte: bit 0 writes the rest in Base64 first, as an export does,
// so that mutations reach the XML inside; else the rest is the file as it is.
#include "desktop/nastavitve/SettingsFile.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const quint8 options = in.byte();
    const QByteArray rest = in.rest();
    const QByteArray file = (options & 1) ? settingsfile::encode(rest) : rest;
    const std::optional<data::MemTable> table = settingsfile::readTable(file);
    if (!table)
        return 0;
    if (table->isEmpty())
        fuzz::broken("an import gives a table without rows");
    QStringList names{QStringLiteral("NAZIV"), QStringLiteral("PORT"), QStringLiteral("SKRIJ_RABATE")};
    for (const data::FieldDef& f : table->fieldDefs())
        names << f.name;
    for (const QString& name : names)
        for (const bool integer : {false, true})
            try {
                settingsfile::importedValue(*table, name, integer);
            } catch (const data::DbError&) {
            }
    return 0;
}
