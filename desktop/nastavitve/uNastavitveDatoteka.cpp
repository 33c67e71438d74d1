// The settings window's tools: export and import of one supplier's settings file, and the SQL
// console on the tab "SQL".

#include "desktop/nastavitve/SettingsFile.h"
#include "desktop/WholeFile.h"
#include "desktop/nastavitve/uNastavitve.h"
#include "platform/data/DataSetXml.h"
#include "platform/ui/MessageBoxes.h"
#include "store/uDMMain.h"

#include <QFile>
#include <QFileDialog>
#include <QPlainTextEdit>

namespace {

// The columns an import copies, in this order. A missing, NULL or unconvertible value of an
// aborting column stops the import; any other such column is passed over.
struct ImportedColumn {
    const char* name;
    bool integer; // read as an integer, else as text
    bool aborts;
};

constexpr ImportedColumn kImported[] = {
    {"HOST", false, true},           {"PORT", true, true},           {"AUSERNAME", false, false},
    {"APASSWORD", false, true},      {"PARTNER", true, false},       {"PRODAJALNA", true, false},
    {"NAZIV", false, false},         {"SIFRIRANJE_OD", true, false}, {"SIFRIRANJE_DO", true, false},
    {"SKLADISCE", true, false},      {"SKLADISCE_ZALOGA", false, false}, {"ZALOGA_NASTAVITEV", true, false},
    {"PROSTO_C1", false, false},     {"PROSTO_C1_COLOR", false, false},
};

} // namespace

void TfrmSettings::btnIzvozClick() {
    if (!PreveriNastavitve())
        return;
    data::Query& q = m_dmMain.qTemp;
    q.close();
    q.setSQL(QStringLiteral("select * from dobavitelj where sifra = :sifra"));
    q.setParam(QStringLiteral("sifra"), tDobavitelj.fieldByName(QStringLiteral("SIFRA")).asInteger());
    q.open();

    SaveDialog1->selectFile(tDobavitelj.fieldByName(QStringLiteral("NAZIV")).asString());
    if (SaveDialog1->exec() != QDialog::Accepted || SaveDialog1->selectedFiles().isEmpty())
        return;
    const QString path = settingsfile::withExtension(SaveDialog1->selectedFiles().first());
    data::MemTable row;
    row.loadFromQuery(q);
    const QByteArray text = settingsfile::encode(data::saveDataSetXml(row, QStringLiteral("DOBAVITELJ")));
    // Written whole or not at all: an existing file of that name is replaced only once the new
    // one is complete.
    const QString error = files::writeWhole(path, text);
    if (!error.isEmpty())
        throw std::runtime_error(QStringLiteral("Datoteke %1 ni mogoče zapisati: %2").arg(path, error).toStdString());
}

void TfrmSettings::btnUvozClick() {
    if (OpenDialog1->exec() != QDialog::Accepted || OpenDialog1->selectedFiles().isEmpty())
        return;
    QFile file(OpenDialog1->selectedFiles().first());
    const std::optional<data::MemTable> mtNastavitve =
        file.open(QIODevice::ReadOnly) ? settingsfile::readTable(file.readAll()) : std::nullopt;
    if (!mtNastavitve) {
        ui::showMessage(this, QStringLiteral("Ne morem uvoziti datoteke!"));
        return;
    }

    // A new row unless the user chooses to overwrite the selected supplier.
    const bool overwrite =
        !tDobavitelj.isEmpty() &&
        !ui::askYesNo(this, QStringLiteral("Ali naj dodam nov zapis?\r\nČe izberete \"Ne\" boste prepisali obstoječega!"),
                      true);
    if (overwrite)
        tDobavitelj.edit();
    else
        tDobavitelj.append();

    for (const ImportedColumn& c : kImported) {
        const QString name = QLatin1String(c.name);
        try {
            tDobavitelj.setFieldValue(name, settingsfile::importedValue(*mtNastavitve, name, c.integer));
        } catch (const data::DbError&) {
            if (c.aborts)
                throw; // the row stays in its edit or insert state with what was copied
        }
    }
    tDobavitelj.setFieldValue(QStringLiteral("SKRIJ_RABATE"), 0);
    try {
        if (settingsfile::importedValue(*mtNastavitve, QStringLiteral("SKRIJ_RABATE"), true).toInt() == 1)
            tDobavitelj.setFieldValue(QStringLiteral("SKRIJ_RABATE"), 1);
    } catch (const data::DbError&) {
    }
    // An imported supplier needs the account set-up again.
    tDobavitelj.setFieldValue(QStringLiteral("VSE_NASTAVLJENO"), 0);
    tDobavitelj.post();
}

void TfrmSettings::cxButton3Click() {
    try {
        qTemp.setSQL(cxMemoSql->toPlainText());
        qTemp.execSQL();
        ui::showMessage(this, QStringLiteral("Uspešno izvedeno!"));
    } catch (const std::exception& e) {
        ui::showMessage(this, QString::fromUtf8(e.what()));
    }
}
