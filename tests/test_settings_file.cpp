// The settings window's settings file (export and import) and its SQL console.
#include "SettingsWindowTest.h"

#include "desktop/nastavitve/SettingsFile.h"
#include "TableRows.h"
#include "platform/data/DataSetXml.h"

#include <QFile>
#include <limits>
#include <QPlainTextEdit>

namespace {

using testsupport::PrintTo;

// The columns an import copies from the file; the others it never takes.
const QStringList kCopied{"HOST",          "PORT",          "AUSERNAME",        "APASSWORD",   "PARTNER",
                          "PRODAJALNA",    "NAZIV",         "SIFRIRANJE_OD",    "SIFRIRANJE_DO", "SKLADISCE",
                          "SKLADISCE_ZALOGA", "ZALOGA_NASTAVITEV", "PROSTO_C1", "PROSTO_C1_COLOR", "SKRIJ_RABATE"};
// These columns belong to the target row: an added row gets them null, and an overwritten row
// keeps its own values.
const QStringList kNotCopied{"KOMERCIALIST", "PARTNER_NAZIV", "PARTNER_RABAT", "PRODAJALNA_NAZIV", "S_MESTO",
                             "CAS_ZADNJE_OSVEZITVE"};

// Asked when the table already has rows: Yes adds a new supplier, No overwrites the selected one,
// and closing the box without a choice adds one too.
const QString kQuestion = QStringLiteral("Ali naj dodam nov zapis?\r\nČe izberete \"Ne\" boste prepisali obstoječega!");
// The one message every damaged or unreadable file gives.
const QString kCannotImport = QStringLiteral("Ne morem uvoziti datoteke!");

QByteArray readFile(const QString& path) {
    QFile f(path);
    // An unopenable file reads as an empty array, so a missing file and an empty one look alike to
    // the checks.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // ASSERT_TRUE in a void helper returns from the helper only; the calling test goes on with the
    // failure recorded.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Supplier 1's stored row as a memory table.
data::MemTable storedSupplier(data::Connection& c) {
    // Reads straight from the table, bypassing the window's data set, so a file made from it holds
    // exactly what is stored.
    data::Query q(c, QStringLiteral("SELECT * FROM DOBAVITELJ WHERE SIFRA = 1"));
    q.open();
    data::MemTable t;
    t.loadFromQuery(q);
    return t;
}

class SettingsFileTest : public SettingsWindowTest {
protected:
    QString path(const char* name) const { return dir.path() + QLatin1Char('/') + QLatin1String(name); }

    // Exports the selected supplier of the unlocked window to file; returns the message texts.
    QStringList exportTo(const QString& file, DialogScript* seen = nullptr) {
        // ModalAnswerer takes the script by reference, so the dialog titles and proposed names it
        // records land in this object, which is then copied out for the caller. An empty file name
        // is the cancel case.
        DialogScript script;
        script.file = file;
        ModalAnswerer answerer(std::ref(script));
        click("btnIzvoz");
        if (seen)
            *seen = script;
        return answerer.texts;
    }
    // Imports file, answering the question with answer; returns the message texts.
    QStringList importFrom(const QString& file, QMessageBox::StandardButton answer = QMessageBox::NoButton) {
        // NoButton answers the question with no choice, as closing its box does. The returned
        // texts include every message box shown, the question among them.
        DialogScript script;
        script.file = file;
        script.answer = answer;
        ModalAnswerer answerer(std::ref(script));
        click("btnUvoz");
        return answerer.texts;
    }
    // A settings file of supplier 1's stored row, changed by edit first.
    void writeSettingsFile(const QString& file, const std::function<void(TableRows&)>& edit) {
        // Builds the file an export would write, but from an edited copy of the row, so a test can
        // feed the import values the window could never export.
        TableRows t = TableRows::of(storedSupplier(store.dm.ADConnection));
        edit(t);
        writeFile(file, settingsfile::encode(data::saveDataSetXml(t.table(), QStringLiteral("DOBAVITELJ"))));
    }
    // A row is being edited or added: the navigator offers Post.
    bool editing() const { return navigator(ui::RecordNavigator::Post)->isEnabled(); }
};

// --- the file's text

TEST(SettingsFileText, LinesOf76CharactersEachEndedByCrLf) {
    // 57 bytes encode to exactly 76 characters, one full line closed by CRLF.
    EXPECT_EQ(settingsfile::encode(QByteArray(57, 'x')), QByteArray(QByteArray(57, 'x').toBase64() + "\r\n"));
    // 58 bytes give 80 characters: a full line of 76 with CRLF, then the remaining 4 with no line
    // end.
    const QByteArray b58 = QByteArray(58, 'y').toBase64();
    ASSERT_EQ(b58.size(), 80);
    EXPECT_EQ(settingsfile::encode(QByteArray(58, 'y')), b58.left(76) + "\r\n" + b58.mid(76));
    // 114 bytes give 152 characters, two full lines, and each is closed, so the count is 2.
    EXPECT_EQ(settingsfile::encode(QByteArray(114, 'z')).count("\r\n"), 2);
    // Empty input gives empty text, with no lone CRLF.
    EXPECT_TRUE(settingsfile::encode(QByteArray()).isEmpty());
}

struct TextCase {
    const char* name;
    std::function<QByteArray(QByteArray)> change;
};

class ChangedText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ChangedText, DecodesToTheSameBytes) {
    // i * 7 is cut to a byte, so the 300 bytes take many values, zero among them, instead of one
    // repeated letter.
    QByteArray bytes(300, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    EXPECT_EQ(settingsfile::decode(GetParam().change(settingsfile::encode(bytes))), bytes);
}

// Decoding ignores CR, LF, blanks and a leading UTF-8 byte order mark; only the base64 characters
// count.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangedText,
    ::testing::Values(TextCase{"AsWritten", [](QByteArray t) { return t; }},
                      TextCase{"LfOnly", [](QByteArray t) { return t.replace("\r\n", "\n"); }},
                      TextCase{"NoLineEnds", [](QByteArray t) { return t.replace("\r\n", ""); }},
                      TextCase{"BlanksAndByteOrderMark",
                               [](QByteArray t) { return "\xEF\xBB\xBF" + t.replace("\r\n", " \t\r\n ") + "\r\n"; }}),
    testsupport::CaseName());

// --- export

TEST_F(SettingsFileTest, ExportWritesTheStoredRowWithEveryColumn) {
    addFullSupplier(1, QStringLiteral("Dobavitelj Čšž"));
    // Nulls in S_MESTO and PROSTO_C1 check that nulls survive the file as nulls, not as empty or
    // zero values.
    exec(QStringLiteral("UPDATE DOBAVITELJ SET S_MESTO = NULL, PROSTO_C1 = NULL WHERE SIFRA = 1"));
    openWindow();
    unlock();
    const QString file = path("izvoz.set");
    DialogScript seen;
    // Success shows no message box. The save dialog shows its title and proposes the supplier's
    // NAZIV as the file name.
    EXPECT_TRUE(exportTo(file, &seen).isEmpty());
    EXPECT_EQ(seen.fileDialogTitles, QStringList{QStringLiteral("Izberite datoteko")});
    EXPECT_EQ(seen.proposedNames, QStringList{QStringLiteral("Dobavitelj Čšž")});
    EXPECT_EQ(child<QFileDialog>("SaveDialog1")->nameFilters(), QStringList{QStringLiteral("Nastavitvena datoteka (*.set)")});

    const QByteArray text = readFile(file);
    const QList<QByteArray> lines = text.split('\n');
    ASSERT_GT(lines.size(), 2);
    // Splitting at '\n' leaves each full line as 76 characters plus '\r'. The last piece is
    // shorter and has no line end, so this text does not close with CRLF.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        EXPECT_EQ(lines[i], lines[i].left(76) + "\r") << "line " << i;
    EXPECT_LT(lines.last().size(), 76);
    EXPECT_FALSE(lines.last().endsWith('\r'));
    // The file is text only; neither the XML nor its nulls leave zero bytes in it.
    EXPECT_FALSE(text.contains('\0'));

    const std::optional<QByteArray> xml = settingsfile::decode(text);
    ASSERT_TRUE(xml);
    // Decoding gives the data-set XML, recognised here by its ADBS element.
    EXPECT_TRUE(xml->contains("<ADBS"));
    const TableRows t = TableRows::of(data::loadDataSetXml(*xml));
    ASSERT_EQ(t.rows.size(), 1u);
    const QVariantMap row = stored(1);
    // The file has as many fields as the table has stored columns, and each column matches in
    // value and in nullness, so none is dropped, added or altered.
    EXPECT_EQ(int(t.fields.size()), row.size());
    for (auto it = row.begin(); it != row.end(); ++it) {
        const int i = t.fieldIndex(it.key());
        ASSERT_GE(i, 0) << qPrintable(it.key());
        EXPECT_EQ(t.rows[0][i].isNull(), it.value().isNull()) << qPrintable(it.key());
        EXPECT_EQ(t.rows[0][i], it.value()) << qPrintable(it.key());
    }
    // The time stamp keeps its milliseconds, and NAZIV its non-ASCII letters, through the XML and
    // base64.
    EXPECT_EQ(t.rows[0][t.fieldIndex("CAS_ZADNJE_OSVEZITVE")], QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7, 890)));
    EXPECT_EQ(t.rows[0][t.fieldIndex("NAZIV")], QStringLiteral("Dobavitelj Čšž"));
}

TEST_F(SettingsFileTest, ExportReplacesAFileWithoutAskingAndACancelWritesNothing) {
    addFullSupplier(1, QStringLiteral("Prvi"));
    openWindow();
    unlock();
    const QString file = path("obstaja.set");
    writeFile(file, "staro");
    // Writing over an existing file asks nothing and leaves a file that decodes.
    EXPECT_TRUE(exportTo(file).isEmpty());
    EXPECT_TRUE(settingsfile::decode(readFile(file)));
    exec(QStringLiteral("UPDATE DOBAVITELJ SET NAZIV = 'drugo'"));
    writeFile(file, "staro");
    // A cancelled export after the stored row has changed leaves the old bytes untouched.
    EXPECT_TRUE(exportTo(QString()).isEmpty());
    EXPECT_EQ(readFile(file), QByteArray("staro"));
}

struct ExtensionCase {
    const char* name;
    const char* chosen;
    const char* written;
};

class ExportedName : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(ExportedName, EndsInTheExtensionTheImportLists) {
    EXPECT_EQ(settingsfile::withExtension(QString::fromUtf8(GetParam().chosen)), QString::fromUtf8(GetParam().written));
}

// ".set" is added unless the name already ends in it, in any letter case. Dots in the name, such
// as an address, or in a folder do not count as an extension, and another extension keeps ".set"
// after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportedName,
    ::testing::Values(ExtensionCase{"NoDot", "/tmp/Dobavitelj", "/tmp/Dobavitelj.set"},
                      ExtensionCase{"DotsInTheName", "/tmp/Testni dobavitelj (127.0.0.1:8211)",
                                    "/tmp/Testni dobavitelj (127.0.0.1:8211).set"},
                      ExtensionCase{"AnotherExtension", "/tmp/nastavitve.txt", "/tmp/nastavitve.txt.set"},
                      ExtensionCase{"AlreadySet", "/tmp/nastavitve.set", "/tmp/nastavitve.set"},
                      ExtensionCase{"UpperCase", "/tmp/NASTAVITVE.SET", "/tmp/NASTAVITVE.SET"},
                      ExtensionCase{"DotInAFolder", "/tmp/v.1/nastavitve", "/tmp/v.1/nastavitve.set"}),
    testsupport::CaseName());

// The proposed name of a supplier described by its address has dots of its own; the file still
// gets ".set", so that the import's dialog lists it and the import reads it back.
TEST_F(SettingsFileTest, ExportOfTheProposedNameWithDotsAddsTheExtension) {
    const QString naziv = QStringLiteral("Testni dobavitelj (127.0.0.1:8211)");
    addFullSupplier(1, naziv);
    openWindow();
    unlock();
    DialogScript seen;
    EXPECT_TRUE(exportTo(path("Testni dobavitelj (127.0.0.1:8211)"), &seen).isEmpty());
    EXPECT_EQ(seen.proposedNames, QStringList{naziv});
    // The only .set file in the folder is the chosen name with ".set" after it, and nothing is
    // written under the bare name.
    ASSERT_EQ(QDir(dir.path()).entryList(QStringList{QStringLiteral("*.set")}, QDir::Files),
              QStringList{naziv + QStringLiteral(".set")});
    EXPECT_FALSE(QFile::exists(path("Testni dobavitelj (127.0.0.1:8211)")));

    // Importing that file with Yes adds a second supplier with the same NAZIV, so the import reads
    // back what the export wrote.
    EXPECT_EQ(importFrom(path("Testni dobavitelj (127.0.0.1:8211).set"), QMessageBox::Yes), QStringList{kQuestion});
    EXPECT_EQ(supplierCount(), 2);
    EXPECT_EQ(stored(101).value("NAZIV"), naziv);
}

TEST_F(SettingsFileTest, ExportTakesTheRowAsStoredNotAsShown) {
    addFullSupplier(1, QStringLiteral("Prvi"));
    openWindow();
    unlock();
    // The change goes to the database behind the open window, so the file's HOST shows the export
    // read the stored row and not the grid.
    exec(QStringLiteral("UPDATE DOBAVITELJ SET HOST = 'novi.si'"));
    const QString file = path("izvoz.set");
    exportTo(file);
    const TableRows t = TableRows::of(data::loadDataSetXml(*settingsfile::decode(readFile(file))));
    EXPECT_EQ(t.rows[0][t.fieldIndex("HOST")], QStringLiteral("novi.si"));
}

// --- import

TEST_F(SettingsFileTest, ImportWithYesAddsANewSupplierWithANewKey) {
    addFullSupplier(1, QStringLiteral("Prvi"));
    // Fixes the generator's value, so the added row is expected under 51, one past it.
    exec(QStringLiteral("SET GENERATOR DOBAVITELJ_GEN TO 50"));
    openWindow();
    unlock();
    const QString file = path("prvi.set");
    exportTo(file);
    EXPECT_EQ(importFrom(file, QMessageBox::Yes), QStringList{kQuestion});
    // The added row is posted, not left in editing, and the grid shows both rows afterwards.
    EXPECT_FALSE(editing());
    const QVariantMap source = stored(1), added = stored(51);
    ASSERT_FALSE(added.isEmpty());
    for (const QString& c : kCopied)
        EXPECT_EQ(added.value(c), source.value(c)) << qPrintable(c);
    for (const QString& c : kNotCopied)
        EXPECT_TRUE(added.value(c).isNull()) << qPrintable(c);
    // VSE_NASTAVLJENO is 0 on the added row.
    EXPECT_EQ(added.value("VSE_NASTAVLJENO"), 0);
    EXPECT_EQ(grid()->model()->rowCount(), 2);
}

TEST_F(SettingsFileTest, ImportWithNoOverwritesTheSelectedSupplierButKeepsWhatItOwns) {
    addFullSupplier(1, QStringLiteral("Prvi"));
    // Supplier 2 has its own value in every kNotCopied column, so keeping a value can be told
    // apart from copying it.
    insert({.sifra = 2,
            .naziv = QStringLiteral("Drugi"),
            .sMesto = 4,
            .vseNastavljeno = 1,
            .partnerNaziv = QStringLiteral("Drugi partner"),
            .partnerRabat = 3.5,
            .komercialist = QStringLiteral("K2"),
            .ausername = QStringLiteral("drugi"),
            .prodajalnaNaziv = QStringLiteral("Druga trgovina"),
            .casZadnjeOsvezitve = QDateTime(QDate(2024, 1, 1), QTime(0, 0))});
    openWindow();
    unlock();
    const QString file = path("prvi.set");
    exportTo(file);
    const QVariantMap before = stored(2);
    // The overwrite goes to the selected row, here the grid's second one.
    grid()->selectRow(1);
    EXPECT_EQ(importFrom(file, QMessageBox::No), QStringList{kQuestion});
    const QVariantMap source = stored(1), after = stored(2);
    for (const QString& c : kCopied)
        EXPECT_EQ(after.value(c), source.value(c)) << qPrintable(c);
    for (const QString& c : kNotCopied)
        EXPECT_EQ(after.value(c), before.value(c)) << qPrintable(c);
    // An overwrite also sets VSE_NASTAVLJENO to 0, though supplier 2 had 1.
    EXPECT_EQ(after.value("VSE_NASTAVLJENO"), 0);
    EXPECT_EQ(supplierCount(), 2);
}

TEST_F(SettingsFileTest, ClosingTheQuestionAddsANewSupplier) {
    addFullSupplier(1, QStringLiteral("Prvi"));
    openWindow();
    unlock();
    const QString file = path("prvi.set");
    exportTo(file);
    // With no button chosen the import adds a supplier, and supplier 1 keeps VSE_NASTAVLJENO at 1,
    // so nothing was overwritten.
    EXPECT_EQ(importFrom(file), QStringList{kQuestion});
    EXPECT_EQ(supplierCount(), 2);
    EXPECT_EQ(stored(1).value("VSE_NASTAVLJENO"), 1);
}

TEST_F(SettingsFileTest, ExportDeleteAndImportIntoAnEmptyTableAsksNothing) {
    addFullSupplier(1, QStringLiteral("Prvi"));
    openWindow();
    unlock();
    const QString file = path("prvi.set");
    exportTo(file);
    const QVariantMap source = stored(1);
    {
        // Answers the delete confirmation by clicking Yes in the message box the navigator opens.
        ModalAnswerer yes([](QWidget* w) { qobject_cast<QMessageBox*>(w)->button(QMessageBox::Yes)->click(); });
        clickAndRun(navigator(ui::RecordNavigator::Delete));
    }
    ASSERT_EQ(supplierCount(), 0);
    // Import needs no unlock.
    window.reset();
    openWindow();
    // With an empty table no question is asked and no message is shown; the single row is stored,
    // and the settings tab is shown.
    EXPECT_TRUE(importFrom(file).isEmpty());
    ASSERT_EQ(supplierCount(), 1);
    EXPECT_EQ(grid()->model()->rowCount(), 1);
    EXPECT_TRUE(tabShown("tsSettings"));
    // The new row's key is not known beforehand, so it is read back from the table.
    data::Query q(store.dm.ADConnection, QStringLiteral("SELECT SIFRA FROM DOBAVITELJ"));
    q.open();
    const QVariantMap back = stored(q.value(0, 0).toInt());
    for (const QString& c : kCopied)
        EXPECT_EQ(back.value(c), source.value(c)) << qPrintable(c);
}

TEST_F(SettingsFileTest, LineEndsOfTheFileDoNotMatter) {
    addFullSupplier(1, QStringLiteral("Prvi"));
    openWindow();
    unlock();
    const QString file = path("prvi.set");
    exportTo(file);
    // The file is rewritten with LF only and then with no line ends at all; both forms still
    // import, and each Yes adds a row, three in all.
    writeFile(file, readFile(file).replace("\r\n", "\n"));
    importFrom(file, QMessageBox::Yes);
    writeFile(file, readFile(file).replace("\n", ""));
    importFrom(file, QMessageBox::Yes);
    ASSERT_EQ(supplierCount(), 3);
    EXPECT_EQ(stored(101).value("HOST"), stored(1).value("HOST"));
    EXPECT_EQ(stored(102).value("HOST"), stored(1).value("HOST"));
}

struct SkrijCase {
    const char* name;
    std::function<void(TableRows&)> edit;
    int imported;
};

class HideDiscounts : public SettingsFileTest, public ::testing::WithParamInterface<SkrijCase> {};

TEST_P(HideDiscounts, IsOneOnlyWhenTheFileSaysOne) {
    addFullSupplier(1, QStringLiteral("Prvi"));
    const QString file = path("skrij.set");
    writeSettingsFile(file, GetParam().edit);
    openWindow();
    // Without unlock, the answer No overwrites supplier 1, the only row.
    importFrom(file, QMessageBox::No);
    EXPECT_EQ(stored(1).value("SKRIJ_RABATE"), GetParam().imported);
}

// Only the value 1 sets SKRIJ_RABATE; null, a missing column and 2 all give 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, HideDiscounts,
    ::testing::Values(SkrijCase{"One", [](TableRows&) {}, 1},
                      SkrijCase{"Null", [](TableRows& t) { t.set("SKRIJ_RABATE", QVariant()); }, 0},
                      SkrijCase{"Absent", [](TableRows& t) { t.drop("SKRIJ_RABATE"); }, 0},
                      SkrijCase{"Two", [](TableRows& t) { t.set("SKRIJ_RABATE", 2); }, 0}),
    testsupport::CaseName());

// The file holds the column with this type and value.
std::function<void(TableRows&)> holding(const char* column, data::FieldType type, const QVariant& value) {
    // Changes the field's declared type as well as its value, so the import meets the value under
    // that type, as if the file came from elsewhere.
    return [=](TableRows& t) {
        t.fields[size_t(t.fieldIndex(QLatin1String(column)))].type = type;
        t.set(column, value);
    };
}

TEST_F(SettingsFileTest, ColumnsThatDoNotConvertArePassedOverUnlessTheyMatter) {
    addFullSupplier(1, QStringLiteral("Prvi"));
    insert({.sifra = 2, .naziv = QStringLiteral("Drugi"), .skladisce = 5, .partner = 8, .ausername = QStringLiteral("drugi")});
    const QString file = path("delno.set");
    // Each change here is passed over, and supplier 2 keeps its own value. AUSERNAME is missing,
    // PARTNER holds text that is no number, NAZIV is null, and SKLADISCE holds 4294967300, past 32
    // bits. HOST still comes from the file, so the import went on past them.
    writeSettingsFile(file, [](TableRows& t) {
        t.drop("AUSERNAME");
        t.fields[size_t(t.fieldIndex("PARTNER"))].type = data::FieldType::String;
        t.set("PARTNER", QStringLiteral("ni število"));
        t.set("NAZIV", QVariant());
        holding("SKLADISCE", data::FieldType::LargeInt, qlonglong(4294967300))(t);
    });
    openWindow();
    grid()->selectRow(1);
    importFrom(file, QMessageBox::No);
    const QVariantMap after = stored(2);
    EXPECT_EQ(after.value("AUSERNAME"), QStringLiteral("drugi"));
    EXPECT_EQ(after.value("PARTNER"), 8);
    EXPECT_EQ(after.value("NAZIV"), QStringLiteral("Drugi"));
    EXPECT_EQ(after.value("SKLADISCE"), 5);
    EXPECT_EQ(after.value("HOST"), QStringLiteral("strežnik.si"));
}

struct AbortCase {
    const char* name;
    const char* column;
    std::function<void(TableRows&)> change; // what the file holds in place of the column's value
    bool hostCopied;
};


class AbortingColumn : public SettingsFileTest, public ::testing::WithParamInterface<AbortCase> {};

TEST_P(AbortingColumn, StopsTheImportWithTheRowLeftUnposted) {
    addFullSupplier(1, QStringLiteral("Prvi"));
    const QString file = path("slab.set");
    writeSettingsFile(file, GetParam().change);
    // The table is emptied after the file is written, so the import asks no question and adds a
    // row.
    exec(QStringLiteral("DELETE FROM DOBAVITELJ"));
    openWindow();
    const QStringList texts = importFrom(file);
    ASSERT_EQ(texts.size(), 1);
    // A single message that names the failing column; the row stays added but unposted, shown in
    // the grid yet not stored.
    EXPECT_TRUE(texts.first().contains(QLatin1String(GetParam().column))) << qPrintable(texts.first());
    // Added, not stored.
    EXPECT_TRUE(editing());
    EXPECT_EQ(grid()->model()->rowCount(), 1);
    EXPECT_EQ(supplierCount(), 0);
    // Every case but HostMissing shows the file's HOST in the field, since HOST is copied before
    // the failing column stops the import.
    EXPECT_EQ(child<QLineEdit>("edtHost")->text(), GetParam().hostCopied ? QStringLiteral("strežnik.si") : QString());
}

// Unlike the columns passed over above, a missing or null HOST, PORT or APASSWORD stops the whole
// import.
INSTANTIATE_TEST_SUITE_P(Cases, AbortingColumn,
                         ::testing::Values(
                             AbortCase{"HostMissing", "HOST", [](TableRows& t) { t.drop("HOST"); }, false},
                             AbortCase{"PortNull", "PORT", [](TableRows& t) { t.set("PORT", QVariant()); }, true},
                             AbortCase{"PasswordMissing", "APASSWORD", [](TableRows& t) { t.drop("APASSWORD"); },
                                       true},
                             // Numbers that no 32-bit port can hold are refused, not cut or made 0.
                             AbortCase{"PortPast32Bits", "PORT",
                                       holding("PORT", data::FieldType::LargeInt, qlonglong(4294975507)), true},
                             AbortCase{"PortHuge", "PORT", holding("PORT", data::FieldType::Float, 1e300), true},
                             AbortCase{"PortNaN", "PORT",
                                       holding("PORT", data::FieldType::Float,
                                               std::numeric_limits<double>::quiet_NaN()),
                                       true}),
                         testsupport::CaseName());

// The table in the binary storage, as a file holds it.
QByteArray binaryStorage(const data::MemTable& t) {
    io::MemoryStream stream;
    t.saveToStream(stream);
    return stream.data();
}

QByteArray xmlOf(const data::MemTable& t) { return data::saveDataSetXml(t, QStringLiteral("DOBAVITELJ")); }

data::MemTable withoutRows(const data::MemTable& t) {
    // Keeps the fields and drops every row, for a file that is well formed but holds nothing to
    // import.
    TableRows rows = TableRows::of(t);
    rows.rows.clear();
    return rows.table();
}

TEST_F(SettingsFileTest, AFileInTheBinaryStorageImportsToo) {
    addFullSupplier(1, QStringLiteral("Prvi"));
    const QString file = path("binarna.set");
    // The binary form is written as it is, without base64 around it, and it still imports.
    writeFile(file, binaryStorage(storedSupplier(store.dm.ADConnection)));
    openWindow();
    EXPECT_EQ(importFrom(file, QMessageBox::Yes), QStringList{kQuestion});
    const QVariantMap source = stored(1), added = stored(101);
    ASSERT_FALSE(added.isEmpty());
    for (const QString& c : kCopied)
        EXPECT_EQ(added.value(c), source.value(c)) << qPrintable(c);
}

struct DamagedCase {
    const char* name;
    std::function<QByteArray(const data::MemTable& supplier)> content;
};

class DamagedFile : public SettingsFileTest, public ::testing::WithParamInterface<DamagedCase> {};

// Every damaged form gives the one message and leaves no row in editing. Supplier 1 stays exactly
// as stored, although the answer No would otherwise overwrite it.
TEST_P(DamagedFile, IsRefusedAndChangesNothing) {
    addFullSupplier(1, QStringLiteral("Prvi"));
    const QString file = path("poskodovana.set");
    writeFile(file, GetParam().content(storedSupplier(store.dm.ADConnection)));
    openWindow();
    const QVariantMap before = stored(1);
    EXPECT_EQ(importFrom(file, QMessageBox::No), QStringList{kCannotImport});
    EXPECT_FALSE(editing());
    EXPECT_EQ(supplierCount(), 1);
    EXPECT_EQ(stored(1), before);
}

// Plain XML without base64 is refused, although the binary form is read without it. Base64 of text
// that is no table, half an XML, a table without a row, and a binary form cut by three bytes or
// without a row are refused too.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFile,
    ::testing::Values(
        DamagedCase{"Empty", [](const data::MemTable&) { return QByteArray(); }},
        DamagedCase{"NotBase64", [](const data::MemTable&) { return QByteArray("To ni nastavitvena datoteka!"); }},
        DamagedCase{"PlainXmlNotEncoded", [](const data::MemTable& t) { return xmlOf(t); }},
        DamagedCase{"Base64OfOtherText", [](const data::MemTable&) { return settingsfile::encode("besedilo"); }},
        DamagedCase{"Truncated",
                    [](const data::MemTable& t) { return settingsfile::encode(xmlOf(t).left(xmlOf(t).size() / 2)); }},
        DamagedCase{"NoRow", [](const data::MemTable& t) { return settingsfile::encode(xmlOf(withoutRows(t))); }},
        DamagedCase{"BinaryTruncated", [](const data::MemTable& t) { return binaryStorage(t).chopped(3); }},
        DamagedCase{"BinaryWithoutRow", [](const data::MemTable& t) { return binaryStorage(withoutRows(t)); }}),
    testsupport::CaseName());

TEST_F(SettingsFileTest, TheOpenDialogHasItsTitleAndCancellingDoesNothing) {
    addFullSupplier(1, QStringLiteral("Prvi"));
    openWindow();
    // The script names no file, so the open dialog is cancelled: it shows its title and filter, no
    // message appears, and the table keeps its one supplier.
    DialogScript script;
    ModalAnswerer answerer(std::ref(script));
    click("btnUvoz");
    EXPECT_EQ(script.fileDialogTitles, QStringList{QStringLiteral("Izberite datoteko za uvoz")});
    EXPECT_TRUE(answerer.texts.isEmpty());
    EXPECT_EQ(child<QFileDialog>("OpenDialog1")->nameFilters(), QStringList{QStringLiteral("Nastavitvena datoteka (*.set)")});
    EXPECT_EQ(supplierCount(), 1);
}

// --- SQL console

TEST_F(SettingsFileTest, TheConsoleRunsAStatementWithoutAskingAndRefreshesNothing) {
    addFullSupplier(1, QStringLiteral("Prvi"));
    openWindow();
    unlock();
    child<QTabWidget>("pcMain")->setCurrentWidget(child<QWidget>("tsSql"));
    // The delete runs without confirmation and reports success, and the table is empty afterwards.
    // The grid still lists the one row, since the console does not refresh the window's data.
    child<QPlainTextEdit>("cxMemoSql")->setPlainText(QStringLiteral("delete from dobavitelj"));
    ModalAnswerer answerer;
    click("cxButton3");
    EXPECT_EQ(answerer.texts, QStringList{QStringLiteral("Uspešno izvedeno!")});
    EXPECT_EQ(supplierCount(), 0);
    EXPECT_EQ(grid()->model()->rowCount(), 1);
}

TEST_F(SettingsFileTest, AFailingStatementShowsTheEnginesMessageAndTheConsoleGoesOn) {
    openWindow();
    unlock();
    // The failing statement's message comes from the engine and names the missing table. The
    // console then runs the next statement, and its success message is the last one shown.
    auto* memo = child<QPlainTextEdit>("cxMemoSql");
    memo->setPlainText(QStringLiteral("update NI_TABELE set X = 1"));
    ModalAnswerer answerer;
    click("cxButton3");
    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_TRUE(answerer.texts.first().contains(QStringLiteral("NI_TABELE"))) << qPrintable(answerer.texts.first());
    memo->setPlainText(QStringLiteral("insert into DOBAVITELJ (SIFRA, NAZIV) values (7, 'Sedmi')"));
    click("cxButton3");
    EXPECT_EQ(answerer.texts.last(), QStringLiteral("Uspešno izvedeno!"));
    EXPECT_EQ(stored(7).value("NAZIV"), QStringLiteral("Sedmi"));
}

} // namespace
