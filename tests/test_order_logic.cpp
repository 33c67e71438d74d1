// The order window's rules without a window: refusals and enabling of the status actions, the
// basket header, the status filter, the supplier's display rules, the options file and the
// current-supplier file.
#include "QStringPrinter.h"
#include "qt_test_support.h"

#include "desktop/narocilo/CurrentSupplierFile.h"
#include "desktop/narocilo/FormOptions.h"
#include "desktop/narocilo/OrderRules.h"
#include "desktop/narocilo/SupplierDisplay.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace narocilo;
using testsupport::PrintTo;

namespace {

// --- refusals of the status changes

enum class Change { Marking, BackToPreparation, Closing };

// One row of the refusal table: which of the three refuse functions to call, the three arguments
// passed to it, and the Refusal it must return. The name only labels the case through
// testsupport::CaseName.
struct RefusalCase {
    const char* name;
    Change change;
    bool listReadOnly;
    bool accNotActive;
    int status;
    Refusal expected;
};

class StatusChangeRefusal : public ::testing::TestWithParam<RefusalCase> {};

// All three rules take the same arguments in the same order (listReadOnly, accNotActive, status).
// Kind and text are compared separately, so a failure shows whether the box type or the wording
// differs.
TEST_P(StatusChangeRefusal, Is) {
    const RefusalCase& c = GetParam();
    Refusal r;
    // The switch has no default. A new Change value must get its own branch here; otherwise r
    // stays default-constructed, which equals kGoOn.
    switch (c.change) {
    case Change::Marking: r = refuseMarking(c.listReadOnly, c.accNotActive, c.status); break;
    case Change::BackToPreparation: r = refuseBackToPreparation(c.listReadOnly, c.accNotActive, c.status); break;
    case Change::Closing: r = refuseClosing(c.listReadOnly, c.accNotActive, c.status); break;
    }
    EXPECT_EQ(r.kind, c.expected.kind);
    EXPECT_EQ(r.text, c.expected.text);
}

// A default-constructed Refusal is what the rules give back when the change may proceed.
const Refusal kGoOn{};
// The texts are compared exactly, so any change of wording in the rules must be made here as well.
const Refusal kNotActive{Refusal::Plain, QStringLiteral("Podjetje še ni aktivirano!")};
const Refusal kCannotChange{Refusal::Plain, QStringLiteral("Statusa ni mogoče spremeniti!")};
// This is the only status refusal of Information kind; the other two are Plain.
const Refusal kOnlyConfirmed{Refusal::Information,
                             QStringLiteral("Naročilo lahko zaključiti le, ko je v stanju \"Potrjeno\"!")};

// The table shows that the not-active refusal wins over the status check: MarkNotSetUpBeforeStatus
// has status 20 and still gets kNotActive, not kCannotChange. Marking and going back proceed only
// from 0 and 1. Closing proceeds only from 10 and 20; 0, 1 and 30 all get kOnlyConfirmed.
// CloseFrom0 shows that a writable list does not skip the status check.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusChangeRefusal,
    ::testing::Values(
        RefusalCase{"MarkFrom0", Change::Marking, false, false, 0, kGoOn},
        RefusalCase{"MarkFrom1", Change::Marking, true, false, 1, kGoOn},
        RefusalCase{"MarkFrom10", Change::Marking, true, false, 10, kCannotChange},
        RefusalCase{"MarkFrom30", Change::Marking, true, false, 30, kCannotChange},
        RefusalCase{"MarkNotSetUpReadOnly", Change::Marking, true, true, 0, kNotActive},
        // The not-set-up refusal needs the read-only switch too: before the first NastaviUrejanje
        // it is off.
        RefusalCase{"MarkNotSetUpWritable", Change::Marking, false, true, 0, kGoOn},
        RefusalCase{"MarkNotSetUpBeforeStatus", Change::Marking, true, true, 20, kNotActive},
        RefusalCase{"BackFrom0", Change::BackToPreparation, false, false, 0, kGoOn},
        RefusalCase{"BackFrom1", Change::BackToPreparation, true, false, 1, kGoOn},
        RefusalCase{"BackFrom10", Change::BackToPreparation, true, false, 10, kCannotChange},
        RefusalCase{"BackFrom20", Change::BackToPreparation, true, false, 20, kCannotChange},
        RefusalCase{"BackFrom30", Change::BackToPreparation, true, false, 30, kCannotChange},
        RefusalCase{"BackNotSetUp", Change::BackToPreparation, true, true, 1, kNotActive},
        RefusalCase{"CloseFrom0", Change::Closing, false, false, 0, kOnlyConfirmed},
        RefusalCase{"CloseFrom1", Change::Closing, true, false, 1, kOnlyConfirmed},
        RefusalCase{"CloseFrom10", Change::Closing, true, false, 10, kGoOn},
        RefusalCase{"CloseFrom20", Change::Closing, true, false, 20, kGoOn},
        RefusalCase{"CloseFrom30", Change::Closing, true, false, 30, kOnlyConfirmed},
        RefusalCase{"CloseNotSetUp", Change::Closing, true, true, 20, kNotActive}),
    testsupport::CaseName());

// An order with zero lines is refused in an Information box; one line is enough to go on, since
// refused() is false. The kZePoslano text is pinned too, including the CR LF between its two
// sentences.
TEST(StatusChangeRefusal, MarkingAnOrderWithoutLinesIsRefusedInAnInformationBox) {
    EXPECT_EQ(refuseMarkingLines(0), (Refusal{Refusal::Information, QStringLiteral("Naročilo nima postavk! Operacija zavrnjena!")}));
    EXPECT_FALSE(refuseMarkingLines(1).refused());
    EXPECT_EQ(kZePoslano, QStringLiteral("Naročilo je že poslano!\r\nPošiljanje prekinjeno!"));
}

// --- enabling and read-only rules by status

struct StatusCase {
    // status is a QVariant so that a null status can be tested. statusReadOnly takes the variant
    // as it is, while the other three functions get intOrZero(status).
    const char* name;
    QVariant status;
    bool readOnly; // FReadonlyStatus: delete and the line changes disabled
    bool send;     // "Pošlji naročilo" enabled
    bool close;    // "Zaključi naročilo" enabled
    QString text;
};

class ByStatus : public ::testing::TestWithParam<StatusCase> {};

// Null and 0 give identical rows, so intOrZero maps null to 0 and statusReadOnly treats null as
// writable. canClose is true for 30, yet refuseClosing refuses 30, so enabling and refusal are
// separate rules.
TEST_P(ByStatus, EnablingAndText) {
    const StatusCase& c = GetParam();
    EXPECT_EQ(statusReadOnly(c.status), c.readOnly);
    EXPECT_EQ(canSend(intOrZero(c.status)), c.send);
    EXPECT_EQ(canClose(intOrZero(c.status)), c.close);
    EXPECT_EQ(statusText(intOrZero(c.status)), c.text);
}

// The unknown status 7 is read-only, can still be sent, cannot be closed and has an empty text.
// Sending is enabled for 0, 1 and 7 and disabled for 10, 20 and 30.
INSTANTIATE_TEST_SUITE_P(Cases, ByStatus,
                         ::testing::Values(StatusCase{"Null", QVariant(), false, true, false, QStringLiteral("V pripravi")},
                                           StatusCase{"VPripravi", 0, false, true, false, QStringLiteral("V pripravi")},
                                           StatusCase{"ZaPosiljanje", 1, true, true, false, QStringLiteral("Za pošiljanje")},
                                           StatusCase{"Poslano", 10, true, false, true, QStringLiteral("Poslano")},
                                           StatusCase{"Potrjeno", 20, true, false, true, QStringLiteral("Potrjeno")},
                                           StatusCase{"Zakljuceno", 30, true, false, true, QStringLiteral("Zaključeno")},
                                           StatusCase{"Unknown", 7, true, true, false, QString()}),
                         testsupport::CaseName());

// Null and 0 both count as not set up; only a non-zero value such as 1 counts as set up.
TEST(SupplierSetUp, OnlyANonZeroFlagCounts) {
    EXPECT_TRUE(supplierNotSetUp(QVariant()));
    EXPECT_TRUE(supplierNotSetUp(0));
    EXPECT_FALSE(supplierNotSetUp(1));
}

// Each of the five known statuses must give a path that QFile::exists finds, and no path may
// repeat an earlier one, which seen records. A status without a picture, such as 5, gives an empty
// string.
TEST(StatusPictures, EveryStatusHasItsOwn) {
    QStringList seen;
    for (int status : {0, 1, 10, 20, 30}) {
        const QString path = statusPicture(status);
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
        EXPECT_FALSE(seen.contains(path));
        seen << path;
    }
    EXPECT_TRUE(statusPicture(5).isEmpty());
}

// --- basket header and status filter

struct HeaderCase {
    // stevilka and leto are QVariant so that null values can be passed.
    const char* name;
    bool hasOrder;
    QVariant stevilka, leto;
    QString text;
};

class BasketHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(BasketHeader, Is) {
    EXPECT_EQ(basketHeader(GetParam().hasOrder, GetParam().stevilka, GetParam().leto), GetParam().text);
}

// Without an order the header is empty even when a number is given. With an order, nulls leave
// only the label and the colon. Trailing spaces of the number are dropped ("101     " becomes
// "101"), and a missing year leaves the colon at the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, BasketHeader,
    ::testing::Values(HeaderCase{"NoOrder", false, QStringLiteral("100"), 2026, QString()},
                      HeaderCase{"NotSent", true, QVariant(), QVariant(), QStringLiteral("Naročilo št: :")},
                      HeaderCase{"SentPadded", true, QStringLiteral("101     "), 2026, QStringLiteral("Naročilo št: 101:2026")},
                      HeaderCase{"NumberWithoutYear", true, QStringLiteral("7"), QVariant(), QStringLiteral("Naročilo št: 7:")}),
    testsupport::CaseName());

// Item 0 and the out-of-range -1 add no condition, and each of the two real conditions begins with
// a space. The list query text is fixed: a newline before WHERE and before order by, the supplier
// as the :SIFRA_DOBAVITELJ parameter, and the newest id first.
TEST(OrderFilter, ItemsGiveTheirTexts) {
    EXPECT_EQ(orderFilterText(0), QString());
    EXPECT_EQ(orderFilterText(1), QStringLiteral(" STATUS <= 1"));
    EXPECT_EQ(orderFilterText(2), QStringLiteral(" STATUS >= 10"));
    EXPECT_EQ(orderFilterText(-1), QString());
    EXPECT_EQ(orderListSql(), QStringLiteral("select * from ZJ_NAR_KUPCI\nWHERE SIFRA_DOBAVITELJ = "
                                             ":SIFRA_DOBAVITELJ\norder by ID_ZJ_NAR_KUPCI desc"));
}

// --- display rules of the current supplier

struct StockCase {
    // One row: the setting value, the mode it must map to, and the three column flags expected for
    // that mode.
    const char* name;
    QVariant zalogaNastavitev;
    StockMode mode;
    bool quantities, yesNo, box;
};

class StockDisplay : public ::testing::TestWithParam<StockCase> {};

// stockMode is called a second time to feed stockColumns, so the columns are checked as a function
// of the mode alone.
TEST_P(StockDisplay, Is) {
    const StockCase& c = GetParam();
    EXPECT_EQ(stockMode(c.zalogaNastavitev), c.mode);
    const StockColumns s = stockColumns(stockMode(c.zalogaNastavitev));
    EXPECT_EQ(s.quantities, c.quantities);
    EXPECT_EQ(s.yesNo, c.yesNo);
    EXPECT_EQ(s.onlyInStockBox, c.box);
}

// Null and 0 show quantities and 1 shows yes/no. 2 and any other value, such as -3, hide the stock
// columns and the only-in-stock box as well.
INSTANTIATE_TEST_SUITE_P(Cases, StockDisplay,
                         ::testing::Values(StockCase{"Null", QVariant(), StockQuantities, true, false, true},
                                           StockCase{"Quantities", 0, StockQuantities, true, false, true},
                                           StockCase{"YesNo", 1, StockYesNo, false, true, true},
                                           StockCase{"None", 2, StockHidden, false, false, false},
                                           StockCase{"OtherValue", -3, StockHidden, false, false, false}),
                         testsupport::CaseName());

// Only exactly 1 hides the discounts; null, 0 and 2 show them.
TEST(DiscountDisplay, HiddenOnlyForOne) {
    EXPECT_FALSE(hideDiscounts(QVariant()));
    EXPECT_FALSE(hideDiscounts(0));
    EXPECT_TRUE(hideDiscounts(1));
    EXPECT_FALSE(hideDiscounts(2));
}

struct ColourCase {
    const char* name;
    QString text;
    QRgb rgb;
};

class FreeColumnColour : public ::testing::TestWithParam<ColourCase> {};

// QColor::rgb() and qRgb both carry an opaque alpha, so only the three colour bytes decide the
// result.
TEST_P(FreeColumnColour, Is) {
    EXPECT_EQ(freeColumnColour(GetParam().text).rgb(), GetParam().rgb);
}

// Empty or unrecognised text falls back to grey C0C0C0, and names take the cl prefix. A decimal
// number keeps blue in its highest byte: 16711680 is 0xFF0000, giving blue. A $ prefix marks
// hexadecimal, so $00FF00 gives green.
INSTANTIATE_TEST_SUITE_P(Cases, FreeColumnColour,
                         ::testing::Values(ColourCase{"Empty", QString(), qRgb(0xC0, 0xC0, 0xC0)},
                                           ColourCase{"NotAColour", QStringLiteral("rdeča"), qRgb(0xC0, 0xC0, 0xC0)},
                                           ColourCase{"Name", QStringLiteral("clRed"), qRgb(0xFF, 0, 0)},
                                           ColourCase{"NameOfNavy", QStringLiteral("clNavy"), qRgb(0, 0, 0x80)},
                                           // Red in the lowest byte.
                                           ColourCase{"Decimal", QStringLiteral("255"), qRgb(0xFF, 0, 0)},
                                           ColourCase{"DecimalBlue", QStringLiteral("16711680"), qRgb(0, 0, 0xFF)},
                                           ColourCase{"Hexadecimal", QStringLiteral("$00FF00"), qRgb(0, 0xFF, 0)}),
                         testsupport::CaseName());

// --- options file

TEST(FormOptionsFile, SevenLinesEachEndedByCrLf) {
    // The expected output has three widths, then each flag as -1 for true and 0 for false, with
    // prikaziPo written as a plain number. Every line, the last included, ends in CR LF.
    FormOptions o;
    o.leftWidth = 300;
    o.middleWidth = 480;
    o.rightWidth = 400;
    o.zaloga = true;
    o.prikaziPo = 1;
    o.limitRows = false;
    o.autoUpdatePrice = true;
    EXPECT_EQ(formatFormOptions(o), QByteArray("300\r\n480\r\n400\r\n-1\r\n1\r\n0\r\n-1\r\n"));
}

// An empty optional means the parser gave that value back as absent. The middle width is not
// compared.
struct OptionsCase {
    const char* name;
    QByteArray bytes;
    std::optional<int> left, right;
    std::optional<bool> zaloga;
    std::optional<int> prikaziPo;
    std::optional<bool> limitRows, autoUpdatePrice;
};

class FormOptionsRead : public ::testing::TestWithParam<OptionsCase> {};

// Reading stops at the first bad line; values read before it are kept and everything after it
// stays empty.
TEST_P(FormOptionsRead, GivesBackWhatItHoldsUpToTheFirstFault) {
    const OptionsCase& c = GetParam();
    const StoredFormOptions s = parseFormOptions(c.bytes);
    EXPECT_EQ(s.leftWidth, c.left);
    EXPECT_EQ(s.rightWidth, c.right);
    EXPECT_EQ(s.zaloga, c.zaloga);
    EXPECT_EQ(s.prikaziPo, c.prikaziPo);
    EXPECT_EQ(s.limitRows, c.limitRows);
    EXPECT_EQ(s.autoUpdatePrice, c.autoUpdatePrice);
}

// Any non-zero flag reads as true (5 and 1 above), and a file of three lines gives only the
// widths. "da" on line four stops reading but keeps both widths. LF-only endings and a missing
// final ending are accepted. 32767 is accepted as a width. In GroupingBeyondInt, 4294967296 for
// prikaziPo becomes -1 and reading goes on, so the last two flags are still read.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormOptionsRead,
    ::testing::Values(
        OptionsCase{"Whole", "300\r\n480\r\n400\r\n-1\r\n1\r\n0\r\n-1\r\n", 300, 400, true, 1, false, true},
        // Line 2 is not read: a fault there changes nothing.
        OptionsCase{"MiddleNotRead", "300\r\nx\r\n400\r\n0\r\n0\r\n-1\r\n0\r\n", 300, 400, false, 0, true, false},
        OptionsCase{"ThreeLines", "250\r\n500\r\n420\r\n", 250, 420, {}, {}, {}, {}},
        OptionsCase{"NoGrouping", "300\r\n480\r\n400\r\n0\r\n-1\r\n-1\r\n0\r\n", 300, 400, false, -1, true, false},
        OptionsCase{"AnyNonZeroFlag", "300\r\n0\r\n400\r\n5\r\n0\r\n1\r\n0\r\n", 300, 400, true, 0, true, false},
        OptionsCase{"NotANumberStops", "300\r\n480\r\n400\r\nda\r\n1\r\n0\r\n0\r\n", 300, 400, {}, {}, {}, {}},
        OptionsCase{"FirstLineBad", "široko\r\n480\r\n400\r\n", {}, {}, {}, {}, {}, {}},
        OptionsCase{"Empty", "", {}, {}, {}, {}, {}, {}},
        OptionsCase{"LfOnlyAndNoLastEnd", "300\n480\n400\n-1\n1\n0\n-1", 300, 400, true, 1, false, true},
        OptionsCase{"HugeNumber", "99999999999999999999\r\n", {}, {}, {}, {}, {}, {}},
        OptionsCase{"WidestScreen", "32767\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n", 32767, 0, false, 0, false, false},
        OptionsCase{"GroupingBeyondInt", "300\r\n0\r\n400\r\n0\r\n4294967296\r\n0\r\n0\r\n", 300, 400, false, -1,
                    false, false}),
    testsupport::CaseName());

// A panel width that no screen shows refuses the file whole, wherever it stands.
struct RefusedOptions {
    // Only the bytes are given; the expected outcome is the same for every row.
    const char* name;
    QByteArray bytes;
};

class FormOptionsRefused : public ::testing::TestWithParam<RefusedOptions> {};

// A refused file gives a non-empty message starting with "širina " and no value at all. This
// differs from the faults in FormOptionsRead, which keep the values read so far.
TEST_P(FormOptionsRefused, GivesNothingBackAndSaysWhichWidth) {
    const StoredFormOptions s = parseFormOptions(GetParam().bytes);
    EXPECT_FALSE(s.refusal.isEmpty());
    EXPECT_TRUE(s.refusal.startsWith(QStringLiteral("širina "))) << s.refusal.toStdString();
    EXPECT_FALSE(s.leftWidth || s.rightWidth || s.zaloga || s.prikaziPo || s.limitRows || s.autoUpdatePrice);
}

// 2147483647 fits in an int but is still refused as a width, and 32768 on the right is refused
// while 32767 on the left was accepted. RightBeyondAnyScreen has every other line valid, so the
// right width alone causes the refusal.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormOptionsRefused,
    ::testing::Values(RefusedOptions{"LargestInt", "2147483647\r\n480\r\n400\r\n-1\r\n1\r\n0\r\n-1\r\n"},
                      RefusedOptions{"BeyondInt", "2147483648\r\n480\r\n400\r\n"},
                      RefusedOptions{"NegativeLeft", "-5\r\n480\r\n400\r\n"},
                      RefusedOptions{"RightBeyondAnyScreen", "300\r\n480\r\n32768\r\n0\r\n0\r\n0\r\n0\r\n"},
                      RefusedOptions{"SmallestInt", "300\r\n480\r\n-2147483648\r\n"}),
    testsupport::CaseName());

// --- current-supplier file

class CurrentSupplierFileTest : public ::testing::Test {
protected:
    TempCurrentDir dir;
    // QFile opened WriteOnly truncates an existing file, and the QFile closes at the end of this
    // scope before the caller reads. ASSERT_TRUE here returns only from this helper, not from the
    // calling test.
    void write(const QByteArray& bytes) {
        QFile f(kCurrentSupplierFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Serialises a table into memory, giving the exact bytes the loader would see without writing
    // the file.
    QByteArray saved(const data::MemTable& t) {
        io::MemoryStream s;
        t.saveToStream(s);
        return s.data();
    }
};

// The second save overwrites the first, so loading gives back 7, not 42. The empty table reads as
// code 0.
TEST_F(CurrentSupplierFileTest, KeepsTheOneCode) {
    saveCurrentSupplier(kCurrentSupplierFile, currentSupplier(42));
    const data::MemTable t = loadCurrentSupplier(kCurrentSupplierFile);
    EXPECT_EQ(t.recordCount(), 1);
    EXPECT_EQ(currentSupplierCode(t), 42);
    saveCurrentSupplier(kCurrentSupplierFile, currentSupplier(7));
    EXPECT_EQ(currentSupplierCode(loadCurrentSupplier(kCurrentSupplierFile)), 7);
    EXPECT_EQ(currentSupplierCode(emptyCurrentSupplier()), 0);
}

// Each byte string below must make loadCurrentSupplier throw a data::DbError whose message names
// the file. The strings are half of a good file, plain text, nothing, a good file with one byte
// flipped, a table with an extra field, a table whose supplier field is text, a good file twice,
// and a good file followed by 100 KiB of zeros.
TEST_F(CurrentSupplierFileTest, DamagedOrForeignFilesAreRefusedWithTheirName) {
    const QByteArray good = saved(currentSupplier(3));
    data::MemTable twoFields;
    twoFields.addField(kSupplierField, data::FieldType::Integer);
    twoFields.addField(QStringLiteral("NAZIV"), data::FieldType::String, 20);
    data::MemTable textField;
    textField.addField(kSupplierField, data::FieldType::String, 10);
    textField.appendRow({QStringLiteral("3")});
    QByteArray flipped = good;
    // XOR with 0x55 always changes the byte, here the second to last.
    flipped[flipped.size() - 2] = char(flipped[flipped.size() - 2] ^ 0x55);
    for (const QByteArray& bytes : {good.left(good.size() / 2), QByteArray("to ni datoteka"), QByteArray(), flipped,
                                    saved(twoFields), saved(textField), good + good,
                                    good + QByteArray(100 * 1024, '\0')}) {
        write(bytes);
        try {
            loadCurrentSupplier(kCurrentSupplierFile);
            // Reaching this line means the bytes were loaded without a throw; they are printed in
            // hex to show which case it was.
            ADD_FAILURE() << "accepted " << bytes.toHex().toStdString();
        } catch (const data::DbError& e) {
            EXPECT_TRUE(e.message().contains(kCurrentSupplierFile)) << e.message().toStdString();
        }
    }
}

// The first set-aside takes the .poskodovana suffix. write("b") recreates the file, and since that
// name is then taken, the second set-aside gets .poskodovana2. Afterwards the original path no
// longer exists, and the first moved file still holds "a".
TEST_F(CurrentSupplierFileTest, SetAsideTakesAFreeName) {
    write("a");
    EXPECT_EQ(setAside(kCurrentSupplierFile), kCurrentSupplierFile + QStringLiteral(".poskodovana"));
    write("b");
    EXPECT_EQ(setAside(kCurrentSupplierFile), kCurrentSupplierFile + QStringLiteral(".poskodovana2"));
    EXPECT_FALSE(QFile::exists(kCurrentSupplierFile));
    QFile first(kCurrentSupplierFile + QStringLiteral(".poskodovana"));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), QByteArray("a"));
}

} // namespace
