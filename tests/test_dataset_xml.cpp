/*
 * Tests the XML form of a table: saveDataSetXml turns a MemTable into XML under an ADBS root, and
 * loadDataSetXml parses it back into a table. Round trips are checked over every FieldType with
 * nulls and edge values, over the exact bits of floats, over a table with no rows and over a row
 * read from a query. Bytes that are not this format are refused on load, and field names XML
 * cannot tell apart are refused on save. TableRows turns a table into plain field and row lists so
 * results compare with ==.
 */
#include "SupplierRow.h"
#include "TestDb.h"

#include "platform/data/DataSetXml.h"
#include "CaseName.h"
#include "TableRows.h"

#include <gtest/gtest.h>
#include <limits>

using data::DbError;
using data::FieldType;

namespace {


// One field per type, with three rows: awkward values, a row that is null in every column, and
// zero, false or empty values.
TableRows everyType() {
    TableRows t;
    t.fields = {{"I", FieldType::Integer, 0}, {"L", FieldType::LargeInt, 0}, {"F", FieldType::Float, 0},
                {"B", FieldType::Boolean, 0}, {"T", FieldType::String, 20},    {"M", FieldType::Memo, 0},
                {"X", FieldType::Blob, 0},    {"D", FieldType::Date, 0},     {"H", FieldType::Time, 0},
                {"DT", FieldType::DateTime, 0}};
    // The large integer is past 32 bits; the text keeps outer blanks, CR LF and a tab; the memo
    // holds a control character and the XML specials; the blob holds a zero byte; the time values
    // carry milliseconds.
    t.rows.push_back({-7, qint64(1) << 40, 0.1 + 0.2, true, QStringLiteral("  Šifra čšž\r\n\tkonec  "),
                      QStringLiteral("vrstica 1\nvrstica 2 \x01 <&>\""), QByteArray("\0\xff\x01", 3),
                      QDate(2024, 2, 29), QTime(23, 59, 58, 999),
                      QDateTime(QDate(2025, 12, 31), QTime(1, 2, 3, 456))});
    // QVariantList(10) gives ten null QVariants, one per field.
    t.rows.push_back(QVariantList(10));
    t.rows.push_back({0, qint64(0), 0.0, false, QString(""), QString(""), QByteArray(), QDate(1899, 12, 30),
                      QTime(0, 0), QDateTime(QDate(2000, 1, 1), QTime(0, 0))});
    return t;
}

TEST(DataSetXml, EveryTypeAndNullRoundTripsExactly) {
    const TableRows t = everyType();
    const QByteArray xml = data::saveDataSetXml(t.table(), QStringLiteral("VSE"));
    EXPECT_TRUE(xml.contains("<ADBS")) << xml.constData();
    const TableRows back = TableRows::of(data::loadDataSetXml(xml));
    EXPECT_EQ(back.fields, t.fields);
    ASSERT_EQ(back.rows.size(), t.rows.size());
    for (size_t r = 0; r < t.rows.size(); ++r)
        for (int c = 0; c < int(t.fields.size()); ++c) {
            // Equality is checked only where the original is non-null, so a null has only to come
            // back as null, whatever its type.
            EXPECT_EQ(back.rows[r][c].isNull(), t.rows[r][c].isNull()) << r << "," << c;
            if (!t.rows[r][c].isNull()) {
                EXPECT_EQ(back.rows[r][c], t.rows[r][c]) << r << "," << c;
            }
        }
}

// Floating-point values keep every bit, the sign of zero among them (lost before: found by
// fuzzing the storages), compared as the binary storage writes them.
TEST(DataSetXml, FloatsKeepEveryBit) {
    data::MemTable t;
    t.addField(QStringLiteral("F"), FieldType::Float);
    for (const double d : {-0.0, 0.0, std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                           0.1 + 0.2})
        t.appendRow({d});
    // The raw data are compared, not doubles with ==, because == counts -0.0 and 0.0 as equal.
    EXPECT_EQ(data::loadDataSetXml(data::saveDataSetXml(t, QStringLiteral("T"))).data(), t.data());
}

TEST(DataSetXml, ATableWithoutRowsKeepsItsFields) {
    TableRows t = everyType();
    t.rows.clear();
    const TableRows back = TableRows::of(data::loadDataSetXml(data::saveDataSetXml(t.table(), QStringLiteral("VSE"))));
    // The field list survives with zero rows.
    EXPECT_EQ(back.fields, t.fields);
    EXPECT_TRUE(back.rows.empty());
}

struct ForeignCase {
    const char* name;
    QByteArray bytes;
};
void PrintTo(const ForeignCase& c, std::ostream* os) { *os << c.name; }

class ForeignBytes : public ::testing::TestWithParam<ForeignCase> {};

// Every case must fail with DbError; any other exception, or none, fails the test.
TEST_P(ForeignBytes, AreRefused) { EXPECT_THROW(data::loadDataSetXml(GetParam().bytes), DbError); }

INSTANTIATE_TEST_SUITE_P(
    Cases, ForeignBytes,
    ::testing::Values(ForeignCase{"Empty", ""}, ForeignCase{"NotXml", "to ni XML"},
                      ForeignCase{"OtherRoot", "<?xml version=\"1.0\"?><DATAPACKET/>"},
                      ForeignCase{"RootWithoutTable", "<ADBS version=\"1\"/>"},
                      ForeignCase{"Truncated", "<ADBS><Table name=\"A\"><Fields><Field name=\"X\" type=\"Integer\"/>"},
                      ForeignCase{"UnknownType", "<ADBS><Table><Fields><Field name=\"X\" type=\"Kaj\"/></Fields></Table></ADBS>"},
                      ForeignCase{"ValueOfNoField",
                                  "<ADBS><Table><Fields/><Rows><Row><Value field=\"X\" value=\"1\"/></Row></Rows></Table></ADBS>"},
                      ForeignCase{"TwoFieldsOfOneName", "<ADBS><Table><Fields><Field name=\"X\" type=\"Integer\"/>"
                                                        "<Field name=\"x\" type=\"String\"/></Fields></Table></ADBS>"},
                      ForeignCase{"RowsWithoutFields", "<ADBS><Table><Fields/><Rows><Row/><Row/></Rows></Table></ADBS>"},
                      ForeignCase{"ValueThatDoesNotConvert",
                                  "<ADBS><Table><Fields><Field name=\"X\" type=\"Integer\"/></Fields>"
                                  "<Rows><Row><Value field=\"X\" value=\"abc\"/></Row></Rows></Table></ADBS>"}),
    CaseName());

// A value names its field: names that are empty, hold what XML cannot carry, or match another's
// regardless of case could not be read back, so such a table is refused when saving.
struct NamesCase {
    const char* name;
    QStringList fields;
};
void PrintTo(const NamesCase& c, std::ostream* os) { *os << c.name; }

class NamesXmlCannotTellApart : public ::testing::TestWithParam<NamesCase> {};

TEST_P(NamesXmlCannotTellApart, AreRefusedWhenSaving) {
    data::MemTable t;
    for (const QString& f : GetParam().fields)
        t.addField(f, FieldType::Integer);
    try {
        data::saveDataSetXml(t, QStringLiteral("T"));
        ADD_FAILURE() << "saved";
    } catch (const DbError& e) {
        // Only the start of the message is checked.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Tabele ni mogoče zapisati v XML"))) << qPrintable(e.message());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NamesXmlCannotTellApart,
    ::testing::Values(NamesCase{"Empty", {QString()}}, NamesCase{"ControlCharacter", {QStringLiteral("A\x01B")}},
                      NamesCase{"Nul", {QString(QChar(0)) + QStringLiteral("CENA")}},
                      NamesCase{"SameButForCase", {QStringLiteral("Cena"), QStringLiteral("CENA")}}),
    CaseName());

TEST(DataSetXml, AQuerysRowsAreSavedAsStored) {
    testdb::TempDatabase db;
    data::Connection conn(db.params());
    testdb::SupplierRow{.sifra = 3,
                        .host = QStringLiteral("strežnik"),
                        .partnerRabat = 2.5,
                        .casZadnjeOsvezitve = QDateTime(QDate(2025, 6, 7), QTime(8, 9, 10, 123))}
        .insert(conn);
    data::Query q(conn, QStringLiteral("SELECT * FROM DOBAVITELJ"));
    q.open();
    data::MemTable stored;
    // The table takes the query's columns and its one row as read.
    stored.loadFromQuery(q);
    const TableRows back = TableRows::of(data::loadDataSetXml(data::saveDataSetXml(stored, QStringLiteral("DOBAVITELJ"))));
    ASSERT_EQ(back.rows.size(), 1u);
    ASSERT_EQ(back.fields.size(), q.columns().size());
    for (int c = 0; c < int(back.fields.size()); ++c) {
        // Every column comes back as the query gave it, nulls included.
        EXPECT_EQ(back.rows[0][c].isNull(), q.value(0, c).isNull()) << back.fields[size_t(c)].name.toStdString();
        EXPECT_EQ(back.rows[0][c], q.value(0, c)) << back.fields[size_t(c)].name.toStdString();
    }
    // The timestamp keeps its milliseconds through the query, the save and the load.
    EXPECT_EQ(back.rows[0][back.fieldIndex(QStringLiteral("cas_zadnje_osvezitve"))],
              QDateTime(QDate(2025, 6, 7), QTime(8, 9, 10, 123)));
}

} // namespace
