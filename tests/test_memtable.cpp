/*
 * Tests MemTable and the read-on-access DataPacket through the binary form they save: a 16-byte
 * header with a length and a CRC-32 of the body, then field definitions and rows. Tables
 * round-trip through streams, data packets, XML and a database query. Damaged, truncated or
 * oversized input must be refused with a message, and the table that was loading must keep what it
 * held. Helpers wrap hand-made bodies in a header that passes the length and checksum checks, so
 * each damage case reaches the body parser itself.
 */
#include "TestDb.h"

#include "platform/data/MemTable.h"
#include "platform/text/Cp1250.h"
#include "platform/stream/ByteCodec.h"
#include "tests/CaseName.h"
#include "tests/Resident.h"
#include "tests/LocalZone.h"
#include "platform/data/DataSetXml.h"

#include <gtest/gtest.h>
#include <functional>
#include <optional>
#include <zlib.h>

using data::DbError;
using data::FieldType;
using data::MemTable;

namespace {

// One field of every type, and rows that hold every kind of value, NULLs among them.
MemTable sampleTable() {
    // Row 0 holds a value in every field and row 1 is all NULL. Row 2 holds edge values: the
    // lowest 32-bit integer, negative zero, the year-1 and year-9999 ends of the date range the
    // table accepts, and empty text and bytes.
    MemTable t;
    t.addField("SIFRA", FieldType::String, 18);
    t.addField("KOLICINA", FieldType::Integer);
    t.addField("IDENT", FieldType::LargeInt);
    t.addField("CENA", FieldType::Float);
    t.addField("AKTIVEN", FieldType::Boolean);
    t.addField("DATUM", FieldType::Date);
    t.addField("URA", FieldType::Time);
    t.addField("CAS", FieldType::DateTime);
    t.addField("SLIKA", FieldType::Blob);
    t.addField("OPIS", FieldType::Memo);
    // Non-ASCII text, a leap day, a time one millisecond before midnight, bytes holding a NUL and
    // 0xFF, and a memo with an inner NUL must all survive each storage.
    t.appendRow({QStringLiteral("A-1 čšž"), 7, qlonglong(1) << 40, 12.25, true, QDate(2024, 2, 29),
                 QTime(23, 59, 59, 999), QDateTime(QDate(1899, 12, 30), QTime(6, 0)),
                 QByteArray("\0\1\xff", 3),
                 QString(QStringLiteral("z NUL ") + QChar(0) + QStringLiteral(" v sredini"))});
    t.appendRow({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                 QVariant(), QVariant(), QVariant()});
    // -2147483647 - 1 spells the lowest int without a literal that would not fit in an int.
    t.appendRow({QString(), -2147483647 - 1, qlonglong(-1), -0.0, false, QDate(1, 1, 1), QTime(0, 0),
                 QDateTime(QDate(9999, 12, 31), QTime(0, 0)), QByteArray(), QString()});
    return t;
}

// Compares definitions and row count first, with ASSERT, so the cell loop never indexes past the
// shorter table.
void expectSameContent(const MemTable& a, const MemTable& b) {
    ASSERT_EQ(a.fieldDefs(), b.fieldDefs());
    ASSERT_EQ(a.recordCount(), b.recordCount());
    for (int r = 0; r < a.recordCount(); ++r)
        for (int c = 0; c < a.fieldCount(); ++c) {
            EXPECT_EQ(a.value(r, c), b.value(r, c)) << "row " << r << " column " << c;
            // The null flag is checked on its own, so a NULL that comes back as an empty or zero
            // value fails even where the two values compare equal.
            EXPECT_EQ(a.value(r, c).isNull(), b.value(r, c).isNull()) << "row " << r << " column " << c;
        }
}

// The complete saved form of a table, header and body, written from position 0 of a fresh stream.
QByteArray savedBytes(const MemTable& t) {
    io::MemoryStream s;
    t.saveToStream(s);
    return s.data();
}

// A saved table with its body replaced and a CRC that fits the new body: damage that only the
// parser can find.
QByteArray withBody(const QByteArray& body) {
    // The first 8 bytes of a saved empty table give a valid prefix, version included. The length
    // counts the 16 header bytes as well, so a 2-byte body is announced as 18.
    QByteArray out = savedBytes(MemTable()).left(8);
    io::ByteWriter w(out);
    w.u32(quint32(16 + body.size()));
    // crc32(0, Z_NULL, 0) is zlib's starting value, so this is the plain CRC-32 of the body and
    // the checksum check passes.
    w.u32(quint32(
        crc32(crc32(0, Z_NULL, 0), reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
    out.append(body);
    return out;
}

// The body as the parser reads it: a 16-bit field count; for each field its name, a type byte and
// a 32-bit size; then a 32-bit row count and the raw rows. rowBytes must already hold each row's
// NULL bitmap and values.
QByteArray oneFieldBody(FieldType type, const QByteArray& rowBytes, quint32 rows = 1) {
    QByteArray body;
    io::ByteWriter w(body);
    w.u16(1);
    w.text(QStringLiteral("F"));
    w.u8(quint8(type));
    w.u32(0);
    w.u32(rows);
    w.raw(rowBytes);
    return body;
}

// Only text has a size: a stored size on a field of another type is read as none, as addField
// keeps it, so the table is the same in both storages. (A stored dataset found by fuzzing: a
// Boolean field with a size of 285212672 and a first field whose name starts with a NUL.)
struct StoredSizeCase {
    const char* name;
    FieldType type;
    quint32 stored;
    int held;
};

class StoredSize : public testing::TestWithParam<StoredSizeCase> {};

// The size is written straight into the body, past addField, so the loader itself has to drop it
// for non-text types. The XML round trip must then give back a byte-identical packet.
TEST_P(StoredSize, IsHeldOnlyByTextAndTheSameInBothStorages) {
    QByteArray body;
    io::ByteWriter w(body);
    w.u16(1);
    w.text(QStringLiteral("F"));
    w.u8(quint8(GetParam().type));
    w.u32(GetParam().stored);
    w.u32(0);
    MemTable t;
    t.setData(var::Variant::byteArray(withBody(body)));
    EXPECT_EQ(t.fieldDefs().at(0).size, GetParam().held);
    EXPECT_EQ(data::loadDataSetXml(data::saveDataSetXml(t, QStringLiteral("T"))).data(), t.data());
}

// held is the size the loaded field must report.
INSTANTIATE_TEST_SUITE_P(Cases, StoredSize,
                         testing::Values(StoredSizeCase{"BooleanWithAHugeSize", FieldType::Boolean, 0x11000000, 0},
                                         StoredSizeCase{"MemoWithASize", FieldType::Memo, 7, 0},
                                         StoredSizeCase{"TextKeepsItsSize", FieldType::String, 40, 40}),
                         CaseName());

// A name starting with a NUL can only come in through a loaded body. The binary load takes it, but
// saving as XML throws, because such a name cannot be written as XML.
TEST(MemTable, AFieldNameThatXmlCannotCarryIsRefusedWhenSavingAsXml) {
    QByteArray body;
    io::ByteWriter w(body);
    w.u16(1);
    w.text(QString(QChar(0)) + QStringLiteral("CENA"));
    w.u8(quint8(FieldType::Float));
    w.u32(0);
    w.u32(0);
    MemTable t;
    t.setData(var::Variant::byteArray(withBody(body)));
    EXPECT_THROW(data::saveDataSetXml(t, QStringLiteral("T")), DbError);
}

TEST(MemTable, SavesAndLoadsEveryTypeAndNullThroughAStreamAtItsPosition) {
    const MemTable original = sampleTable();
    io::MemoryStream s;
    s.write(QByteArray("prefix"));
    original.saveToStream(s);
    // The table's end is marked before more bytes follow, so the check below shows the loader
    // stops at the table's own length and not at the end of the stream.
    const qint64 end = s.position();
    s.write(QByteArray("and what follows"));

    // 6 is the length of "prefix", so loading starts exactly where the table was written.
    s.seek(6);
    MemTable loaded;
    loaded.loadFromStream(s);
    EXPECT_EQ(s.position(), end);
    expectSameContent(original, loaded);
    // After a load the cursor stands on the first row.
    EXPECT_EQ(loaded.recNo(), 0);
    // 6 characters before the NUL, the NUL itself and 10 after it make 17.
    EXPECT_EQ(loaded.value(0, 9).toString().size(), 17); // the NUL stays inside the text
}

TEST(MemTable, DataPacketRoundTripsAndNullClears) {
    const MemTable original = sampleTable();
    const var::Variant packet = original.data();
    ASSERT_EQ(packet.kind(), var::Kind::ByteArray);
    MemTable loaded;
    loaded.setData(packet);
    expectSameContent(original, loaded);

    // A null packet empties the table of both fields and rows.
    loaded.setData(var::Variant::null());
    EXPECT_EQ(loaded.fieldCount(), 0);
    EXPECT_EQ(loaded.recordCount(), 0);
}

// Read in any order, every value is the one the table holds; text also comes as its WIN1250 bytes.
TEST(DataPacket, ReadsEveryValueAsTheTableHoldsItInAnyOrder) {
    // A fourth row mixes values and NULLs, with text that encodeCp1250 has to map to single
    // code-page bytes.
    MemTable original = sampleTable();
    original.appendRow({QStringLiteral("B-2"), 1, QVariant(), 0.5, QVariant(), QVariant(), QVariant(), QVariant(),
                        QVariant(), QStringLiteral("€ ‰")});
    const data::DataPacket packet(original.data());
    ASSERT_EQ(packet.fieldDefs(), original.fieldDefs());
    ASSERT_EQ(packet.recordCount(), original.recordCount());
    // Rows and columns are read backwards, so decoding cannot rely on reading from the front.
    for (int r = packet.recordCount() - 1; r >= 0; --r)
        for (int c = packet.fieldCount() - 1; c >= 0; --c) {
            const QVariant held = original.value(r, c);
            EXPECT_EQ(packet.value(r, c), held) << "row " << r << " column " << c;
            EXPECT_EQ(packet.value(r, c).isNull(), held.isNull()) << "row " << r << " column " << c;
            const QVariant forEngine = packet.engineValue(r, c);
            if (held.typeId() == QMetaType::QString)
                EXPECT_EQ(forEngine, text::encodeCp1250(held.toString())) << "row " << r << " column " << c;
            else
                EXPECT_EQ(forEngine, held) << "row " << r << " column " << c;
            // A value of another row between two of this one's does not disturb them.
            EXPECT_EQ(packet.value((r + 1) % packet.recordCount(), 0), original.value((r + 1) % packet.recordCount(), 0));
        }
    EXPECT_FALSE(packet.isNullRow(0));
    EXPECT_TRUE(packet.isNullRow(1));
    // The lookup ignores case; OPIS is the tenth field, index 9.
    EXPECT_EQ(packet.fieldIndex("opis"), 9);
    EXPECT_EQ(packet.fieldIndex("NI_TAKEGA"), -1);
}

TEST(DataPacket, NullOrEmptyIsATableWithoutFieldsAndTextTheCodePageLacksIsNamedWhenRead) {
    EXPECT_EQ(data::DataPacket(var::Variant::null()).fieldCount(), 0);
    EXPECT_EQ(data::DataPacket(var::Variant()).recordCount(), 0);
    MemTable t;
    t.addField("NAZIV", FieldType::String, 40);
    // The text reads back unchanged as a QString, but turning it into code-page bytes for the
    // engine throws, and the message names a missing character by its code point.
    t.appendRow({QStringLiteral("日本")});
    const data::DataPacket packet(t.data());
    EXPECT_EQ(packet.value(0, 0), QStringLiteral("日本"));
    try {
        packet.engineValue(0, 0);
        FAIL() << "read";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("U+65E5"))) << qPrintable(e.message());
    }
}

TEST(MemTable, EmptyTableAndTableWithoutRowsRoundTrip) {
    MemTable noFields;
    MemTable loaded = sampleTable();
    // The target starts with the sample's fields and rows, so setData must drop them, not merge
    // into them.
    loaded.setData(noFields.data());
    EXPECT_EQ(loaded.fieldCount(), 0);

    MemTable noRows;
    noRows.addField("A", FieldType::String, 5);
    loaded.setData(noRows.data());
    expectSameContent(noRows, loaded);
    // A table with fields but no rows is at eof right after loading.
    EXPECT_TRUE(loaded.eof());
}

TEST(MemTable, CursorReadsRowsInOrderAndColumnsByName) {
    MemTable t = sampleTable();
    EXPECT_EQ(t.recordCount(), 3);
    EXPECT_EQ(t.fieldByName("sifra").asString(), QStringLiteral("A-1 čšž"));
    EXPECT_EQ(t.fieldByName("KOLICINA").asInteger(), 7);
    t.next();
    EXPECT_EQ(t.recNo(), 1);
    EXPECT_EQ(t.fieldByName("CENA").asFloat(), 0.0); // NULL reads as 0
    EXPECT_EQ(t.fieldByName("SIFRA").asString(), QString());
    t.next();
    // Row 2 gives back the lowest int exactly.
    EXPECT_EQ(t.fieldByName("KOLICINA").asInteger(), -2147483647 - 1);
    t.next();
    EXPECT_TRUE(t.eof());
    // Past the last row even a known name throws; after first(), an unknown name throws.
    EXPECT_THROW(t.fieldByName("SIFRA"), DbError);
    t.first();
    EXPECT_THROW(t.fieldByName("NI_TAKEGA"), DbError);
}

struct BadRowCase {
    const char* name;
    FieldType type;
    QVariant value;
};

class RefusedValue : public testing::TestWithParam<BadRowCase> {};

TEST_P(RefusedValue, LeavesTheTableAsItWas) {
    MemTable t;
    t.addField("F", GetParam().type, 10);
    // A NULL row goes in first, so the count of 1 afterwards shows the refused row added nothing.
    t.appendRow({QVariant()});
    EXPECT_THROW(t.appendRow({GetParam().value}), DbError);
    EXPECT_EQ(t.recordCount(), 1);
}

// 2^31 is one past the int maximum. A QDateTime put into a Date field is also checked by the year
// of its date.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedValue,
    testing::Values(BadRowCase{"TextIntoInteger", FieldType::Integer, QStringLiteral("12")},
                    BadRowCase{"IntegerOutOfRange", FieldType::Integer, QVariant(qlonglong(1) << 31)},
                    BadRowCase{"DoubleIntoInteger", FieldType::Integer, 1.5},
                    BadRowCase{"BytesIntoText", FieldType::String, QByteArray("x")},
                    BadRowCase{"TextIntoDate", FieldType::Date, QStringLiteral("2024-01-01")},
                    BadRowCase{"TextIntoBlob", FieldType::Blob, QStringLiteral("x")},
                    BadRowCase{"TextIntoFloat", FieldType::Float, QStringLiteral("1.5")},
                    // Years the database and the XML storage do not hold.
                    BadRowCase{"DateAfterTheYear9999", FieldType::Date, QDate(10000, 1, 1)},
                    BadRowCase{"DateBeforeTheYear1", FieldType::Date, QDate(-1, 12, 31)},
                    BadRowCase{"DateTimeAfterTheYear9999", FieldType::DateTime, QDateTime(QDate(10000, 1, 1), QTime(0, 0))},
                    BadRowCase{"DateTimeIntoDateAfterTheYear9999", FieldType::Date,
                               QDateTime(QDate(12000, 5, 1), QTime(1, 0))}),
    CaseName());

TEST(MemTable, RefusesARowOfTheWrongWidthAndFieldsAfterRows) {
    MemTable t;
    t.addField("A", FieldType::Integer);
    EXPECT_THROW(t.appendRow({1, 2}), DbError);
    t.appendRow({1});
    EXPECT_THROW(t.addField("B", FieldType::Integer), DbError);
}

TEST(MemTable, ATableWithoutFieldsHasNoRowsSoWhatItSavesLoadsBack) {
    MemTable t;
    // A table with no fields takes no rows, so its packet can never hold rows without fields.
    EXPECT_THROW(t.appendRow({}), DbError);
    MemTable back;
    back.setData(t.data());
    EXPECT_EQ(back.recordCount(), 0);
}

// Tries every prefix, from 0 bytes up to one byte short of the whole.
TEST(MemTable, EveryTruncationIsRefusedAndChangesNothing) {
    const QByteArray bytes = savedBytes(sampleTable());
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        MemTable t = sampleTable();
        io::MemoryStream s(bytes.left(n));
        try {
            t.loadFromStream(s);
            ADD_FAILURE() << "a stream cut to " << n << " bytes was loaded";
        } catch (const DbError& e) {
            // Either of the two messages the loader gives for cut input is accepted.
            EXPECT_TRUE(e.message().contains(QStringLiteral("prikrajšan")) ||
                        e.message().contains(QStringLiteral("nabor podatkov v našem zapisu")))
                << n << ": " << qPrintable(e.message());
        }
        // A failed load leaves the stream at 0 and the sample table unchanged.
        EXPECT_EQ(s.position(), 0);
        expectSameContent(t, sampleTable());
    }
}

TEST(MemTable, EveryDamagedByteIsRefused) {
    const QByteArray bytes = savedBytes(sampleTable());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        QByteArray damaged = bytes;
        // XOR with 0x5A changes four bits, so the byte always differs from the original.
        damaged[i] = char(damaged[i] ^ 0x5A);
        MemTable t;
        EXPECT_THROW(t.setData(var::Variant::byteArray(damaged)), DbError) << "byte " << i;
        // A refused packet leaves the new table without fields.
        EXPECT_EQ(t.fieldCount(), 0);
    }
}

struct DamageCase {
    const char* name;
    QByteArray bytes;
    const char* expected; // a part of the message
};

class DamagedStream : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedStream, IsRefusedWithAClearMessage) {
    // The table starts full, so the refused load must leave the sample content in place.
    MemTable t = sampleTable();
    try {
        t.setData(var::Variant::byteArray(GetParam().bytes));
        FAIL() << "loaded";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(GetParam().expected))) << qPrintable(e.message());
    }
    expectSameContent(t, sampleTable());
}

// The reader that decodes on access refuses what the table refuses, with the same message.
TEST_P(DamagedStream, IsRefusedAlikeByThePacketReader) {
    // If the table accepted the bytes, both messages would stay empty, and the first check below
    // fails.
    QString tableMessage, packetMessage;
    try {
        MemTable().setData(var::Variant::byteArray(GetParam().bytes));
    } catch (const DbError& e) {
        tableMessage = e.message();
    }
    try {
        data::DataPacket packet(var::Variant::byteArray(GetParam().bytes));
    } catch (const DbError& e) {
        packetMessage = e.message();
    }
    EXPECT_FALSE(packetMessage.isEmpty());
    EXPECT_EQ(packetMessage.toStdString(), tableMessage.toStdString());
}

QByteArray withVersion(quint16 v) {
    QByteArray b = savedBytes(MemTable());
    // The version sits at offsets 4 and 5, low byte first.
    b[4] = char(v & 0xFF);
    b[5] = char(v >> 8);
    return b;
}

QByteArray u32le(quint32 v) {
    QByteArray b;
    io::ByteWriter(b).u32(v);
    return b;
}

// Each body goes through withBody, so the header and CRC pass and the fault is found while
// parsing. Two of the bodies: 86400000 ms is exactly 24 hours, one past the last millisecond of a
// day; a bitmap byte and four zero bytes make one Integer row, which leaves "zz" as 2 extra bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedStream,
    testing::Values(
        DamageCase{"NotADataset", QByteArray("PK\3\4 this is a zip file, not a dataset"),
                   "niso nabor podatkov"},
        DamageCase{"OtherVersion", withVersion(2), "različice 2 ni podprt"},
        DamageCase{"TrailingBytes", savedBytes(sampleTable()) + "x", "še 1 bajtov"},
        DamageCase{"CrcMismatch",
                   [] {
                       QByteArray b = savedBytes(sampleTable());
                       // The last byte lies in the sample's body, so flipping its lowest bit makes
                       // the stored CRC wrong.
                       b[b.size() - 1] = char(b[b.size() - 1] ^ 1);
                       return b;
                   }(),
                   "kontrolna vsota"},
        DamageCase{"LengthShorterThanHeader",
                   [] {
                       QByteArray b = savedBytes(MemTable());
                       // A length of 3 is shorter than the 16-byte header it has to include.
                       b.replace(8, 4, u32le(3));
                       return b;
                   }(),
                   "krajša od glave"},
        DamageCase{"HugeFieldCount", withBody(QByteArray("\xff\xff", 2)), "polj ne more biti"},
        DamageCase{"HugeRowCount", withBody(oneFieldBody(FieldType::Integer, {}, 0xFFFFFFFF)),
                   "vrstic ne more biti"},
        DamageCase{"RowsWithoutFields", withBody(QByteArray("\0\0\1\0\0\0", 6)), "vrstic ne more biti"},
        DamageCase{"UnknownFieldType", withBody(oneFieldBody(FieldType(42), QByteArray(1, '\1'))),
                   "neznano vrsto 42"},
        DamageCase{"BooleanTwo", withBody(oneFieldBody(FieldType::Boolean, QByteArray("\0\2", 2))),
                   "logična vrednost 2"},
        DamageCase{"TimePastMidnight",
                   withBody(oneFieldBody(FieldType::Time, QByteArray(1, '\0') + u32le(86400000))),
                   "neveljaven čas"},
        DamageCase{"DateTimeBeyondWhatIsHeld",
                   withBody(oneFieldBody(FieldType::DateTime, [] {
                       // The first byte is the row's NULL bitmap; 0 marks the single field as
                       // holding a value.
                       QByteArray b(1, '\0');
                       io::ByteWriter w(b);
                       // A Julian day far beyond the year 9999, followed by 0 milliseconds.
                       w.i64(500000000000);
                       w.u32(0);
                       return b;
                   }())),
                   "zunaj obsega"},
        // A date that a QDate holds but the database does not: as XML it would have no text and
        // turn into NULL (found by fuzzing the storage).
        DamageCase{"DateAfterTheYear9999",
                   withBody(oneFieldBody(FieldType::Date, [] {
                       QByteArray b(1, '\0');
                       // The day after 9999-12-31: a QDate holds it, but the table must refuse it.
                       io::ByteWriter(b).i64(QDate(10000, 1, 1).toJulianDay());
                       return b;
                   }())),
                   "zunaj obsega"},
        DamageCase{"DateTimeBeforeTheYear1",
                   withBody(oneFieldBody(FieldType::DateTime, [] {
                       QByteArray b(1, '\0');
                       io::ByteWriter w(b);
                       // A day of the year -1, one before the accepted range begins.
                       w.i64(QDate(-1, 12, 31).toJulianDay());
                       w.u32(0);
                       return b;
                   }())),
                   "zunaj obsega"},
        DamageCase{"TextLongerThanBody",
                   withBody(oneFieldBody(FieldType::String, QByteArray(1, '\0') + u32le(1000) + "abc")),
                   "manjka"},
        DamageCase{"BytesAfterLastRow",
                   withBody(oneFieldBody(FieldType::Integer, QByteArray(5, '\0') + "zz")), "še 2 bajtov"}),
    CaseName());

// A wall-clock time goes from the database through the binary and the XML storage and back into
// the database unchanged, whatever the local zone skips or repeats.
class WallClockTime : public testing::TestWithParam<WallClockCase> {};

TEST_P(WallClockTime, SurvivesTheDatabaseAndBothStorages) {
    // The zone comes from the case, so skipped and repeated local hours are tried.
    const LocalZone zone(GetParam().zone);
    testdb::TempDatabase db({QStringLiteral("CREATE TABLE T (TS TIMESTAMP)")});
    data::Connection c(db.params());
    data::Query ins(c, QStringLiteral("INSERT INTO T VALUES (:TS)"));
    ins.setParam(QStringLiteral("TS"), var::wallClock(GetParam().date, GetParam().time));
    ins.execSQL();
    data::Query q(c, QStringLiteral("SELECT TS FROM T"));
    q.open();
    MemTable fromDb;
    fromDb.loadFromQuery(q);

    MemTable binary;
    // The value goes into the binary packet first, then through XML, before it is compared.
    binary.setData(fromDb.data());
    const MemTable xml = data::loadDataSetXml(data::saveDataSetXml(binary, QStringLiteral("T")));
    const QDateTime back = xml.value(0, 0).toDateTime();
    ASSERT_TRUE(back.isValid());
    EXPECT_EQ(back.date(), GetParam().date);
    EXPECT_EQ(back.time(), GetParam().time);

    // The row is replaced by the twice-stored value, and reading it back must give the original
    // wall-clock time.
    data::Query del(c, QStringLiteral("DELETE FROM T"));
    del.execSQL();
    ins.setParam(QStringLiteral("TS"), back);
    ins.execSQL();
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("TS")).asDateTime(), var::wallClock(GetParam().date, GetParam().time));
}

INSTANTIATE_TEST_SUITE_P(Cases, WallClockTime, testing::ValuesIn(kWallClockCases), CaseName());

// ---- what a reader builds stays in proportion to what it reads

// count rows of fields Boolean fields, each row NULL but for the field value (none: all NULL, -1:
// every field holds a value).
QByteArray rowsOfBooleans(int fields, quint32 count, std::optional<int> value) {
    // In the finished bytes the header claims `fields` Boolean fields of size 0 and `count`
    // identical rows.
    QByteArray body;
    io::ByteWriter w(body);
    w.u16(quint16(fields));
    for (int i = 0; i < fields; ++i) {
        w.text(QStringLiteral("F%1").arg(i));
        w.u8(quint8(FieldType::Boolean));
        w.u32(0);
    }
    w.u32(count);
    // A bitmap of (fields + 7) / 8 bytes with every bit set: each field NULL, and no value bytes
    // follow.
    QByteArray row((fields + 7) / 8, '\xff');
    // -1 gives a bitmap with no NULLs and one true byte per field, so 8 fields make 9 bytes a row.
    if (value == -1)
        row = QByteArray((fields + 7) / 8, '\0') + QByteArray(fields, '\1');
    else if (value) {
        // Clears the field's bit to mark it non-NULL and appends its one value byte. For value
        // 1999 that is bit 7 of byte 249, so a row of 2000 fields is 251 bytes.
        row[*value / 8] = char(row[*value / 8] & ~(1 << (*value % 8)));
        row.append('\1');
    }
    for (quint32 n = 0; n < count; ++n)
        w.raw(row);
    return withBody(body);
}

// An XML table of fields Integer fields and count rows, each empty or with one value.
QByteArray xmlRows(int fields, int count, bool oneValue) {
    QByteArray xml = "<ADBS><Table><Fields>";
    for (int i = 0; i < fields; ++i)
        xml += "<Field name=\"F" + QByteArray::number(i) + "\" type=\"Integer\"/>";
    xml += "</Fields><Rows>";
    // An empty row is the 6 bytes "<Row/>"; a row with a value sets only F0 of its `fields`
    // fields.
    for (int n = 0; n < count; ++n)
        xml += oneValue ? "<Row><Value field=\"F0\" value=\"1\"/></Row>" : "<Row/>";
    return xml + "</Rows></Table></ADBS>";
}

struct AmplificationCase {
    const char* name;
    std::function<QByteArray()> bytes;
    bool xml;
    bool loads; // else refused, saying that it is too large for its size
};

class SmallInputLargeTable : public testing::TestWithParam<AmplificationCase> {};

TEST_P(SmallInputLargeTable, LoadsCompactlyOrIsRefused) {
    const QByteArray bytes = GetParam().bytes();
    // Resident memory is measured before loading, so only what the load adds counts.
    const long before = residentKiB();
    try {
        MemTable t;
        if (GetParam().xml)
            t = data::loadDataSetXml(bytes);
        else
            t.setData(var::Variant::byteArray(bytes));
        EXPECT_TRUE(GetParam().loads) << "loaded";
        // The growth allowed is 64 KiB per KiB of input plus 16 MiB; for the 1 MiB of NULL rows
        // that is 65536 + 16384 = 81920 KiB.
        EXPECT_GT(t.recordCount(), 0);
        // Held at most some tens of times the input; the rows of NULLs share their list.
        EXPECT_LT(residentKiB() - before, 64 * (bytes.size() / 1024) + 16 * 1024) << bytes.size() << " bytes";
    } catch (const DbError& e) {
        // A refusal must be expected by the case and must say the table is too large for its
        // input.
        EXPECT_FALSE(GetParam().loads) << qPrintable(e.message());
        EXPECT_TRUE(e.message().contains(QStringLiteral("prevelik za svojo velikost"))) << qPrintable(e.message());
    }
}

// 2^20 one-byte NULL rows of 8 fields load. 5000 rows of 251 bytes, about 1.2 MB, would need 10
// million values and are refused. The XML pair shows the same split between empty rows and rows
// holding one value. 100000 rows of 9 bytes hold a value in every field and still load within the
// bound.
INSTANTIATE_TEST_SUITE_P(
    Cases, SmallInputLargeTable,
    testing::Values(
        // 2^20 rows of eight NULLs: one byte each.
        AmplificationCase{"NullRowsOfEightFields", [] { return rowsOfBooleans(8, 1 << 20, std::nullopt); }, false,
                          true},
        AmplificationCase{"SparseRowsOfManyFields", [] { return rowsOfBooleans(2000, 5000, 1999); }, false, false},
        AmplificationCase{"EmptyXmlRowsOfAThousandFields", [] { return xmlRows(1000, 10000, false); }, true, true},
        AmplificationCase{"XmlRowsOfAThousandFieldsWithOneValue", [] { return xmlRows(1000, 10000, true); }, true,
                          false},
        AmplificationCase{"RowsThatHoldTheirValuesLoad", [] { return rowsOfBooleans(8, 100000, -1); }, false,
                          true}),
    CaseName());

TEST(MemTable, PacketOfAnotherKindIsRefused) {
    MemTable t;
    EXPECT_THROW(t.setData(var::Variant(QStringLiteral("not bytes"))), DbError);
    // Only a byte array or null is a packet; text and arrays throw.
    EXPECT_THROW(t.setData(var::Variant::array({var::Variant(1)})), DbError);
}

TEST(MemTable, LoadsTheColumnsAndRowsOfAQuery) {
    testdb::TempDatabase db({QStringLiteral("CREATE TABLE T (C CHAR(6), V VARCHAR(10) CHARACTER SET OCTETS, "
                                            "I INTEGER, B BIGINT, D DOUBLE PRECISION, "
                                            "N NUMERIC(9,2), DT DATE, TM TIME, TS TIMESTAMP, L BOOLEAN, M "
                                            "BLOB SUB_TYPE TEXT, BB BLOB SUB_TYPE 0)")});
    data::Connection c(db.params());
    data::Query ins(
        c, QStringLiteral("INSERT INTO T VALUES ('ab', x'00FF', 1, 5000000000, 1.5, 12.34, "
                          "'2024-03-01', '10:11:12', '2024-03-01 10:11:12', TRUE, 'dolgo', x'0102')"));
    ins.execSQL();
    data::Query nulls(c, QStringLiteral("INSERT INTO T (C) VALUES (NULL)"));
    nulls.execSQL();
    // NULLS LAST puts the row holding only NULLs second.
    data::Query q(c, QStringLiteral("SELECT * FROM T ORDER BY I NULLS LAST"));
    q.open();

    MemTable t;
    t.loadFromQuery(q);
    // OCTETS text becomes Blob, NUMERIC becomes Float and text blobs become Memo; only the CHAR
    // column keeps a size.
    const std::vector<data::FieldDef> expected{
        {"C", FieldType::String, 6},   {"V", FieldType::Blob, 0},  {"I", FieldType::Integer, 0},
        {"B", FieldType::LargeInt, 0}, {"D", FieldType::Float, 0}, {"N", FieldType::Float, 0},
        {"DT", FieldType::Date, 0},    {"TM", FieldType::Time, 0}, {"TS", FieldType::DateTime, 0},
        {"L", FieldType::Boolean, 0},  {"M", FieldType::Memo, 0},  {"BB", FieldType::Blob, 0}};
    EXPECT_EQ(t.fieldDefs(), expected);
    ASSERT_EQ(t.recordCount(), 2);
    // The cursor is on row 0, the row with values.
    EXPECT_EQ(t.fieldByName("C").asString(), QStringLiteral("ab"));
    EXPECT_EQ(t.value(0, 1).toByteArray(), QByteArray("\0\xff", 2));
    EXPECT_EQ(t.fieldByName("B").asInt64(), 5000000000LL);
    EXPECT_DOUBLE_EQ(t.fieldByName("N").asFloat(), 12.34);
    EXPECT_EQ(t.fieldByName("TS").asDateTime(), QDateTime(QDate(2024, 3, 1), QTime(10, 11, 12)));
    EXPECT_EQ(t.fieldByName("M").asString(), QStringLiteral("dolgo"));
    for (int col = 0; col < t.fieldCount(); ++col)
        EXPECT_TRUE(t.value(1, col).isNull()) << col;

    MemTable copy;
    // The loaded query must survive the packet round trip unchanged.
    copy.setData(t.data());
    expectSameContent(t, copy);
}

} // namespace
