// The values an order line computes, the texts of VAT rates and positions, the colouring rule and
// the stepping of quantities.
#include "desktop/narocilo/basket/LineValues.h"
#include "desktop/narocilo/basket/Quantity.h"

#include "tests/CaseName.h"
#include "tests/QStringPrinter.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace basket;

namespace {

// One row of the value table: in and expected are filled by brace order, so each brace list must
// follow the input and output order listed above the instantiation. PrintTo makes gtest show only
// the case name.
struct ValueCase {
    const char* name;
    friend void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }
    LineInputs in;
    LineValues expected;
};

class Values : public testing::TestWithParam<ValueCase> {};

// Traced on the first case: quantity 3 at 10 with 20 % off, stock 5, class 0 and position 2 give
// RazlikaZaloga 5−3=2 and CenaRabat 8. ZalogaBool is 1 and the rate 22. The list value is 30, the
// list price with VAT 12.2 and its value 36.6. The discounted price is 8 and its value 24, the
// price with VAT 9.76 and its value 29.28. RecNo stays 2.
TEST_P(Values, FollowTheTwelveSteps) {
    const LineValues v = computeLineValues(GetParam().in);
    const LineValues& e = GetParam().expected;
    // A tolerance is used rather than equality because the values are products of doubles, such as
    // 9.76 × 3 = 29.28, which binary floating point need not hit exactly.
    constexpr double eps = 1e-9;
    EXPECT_NEAR(v.RazlikaZaloga, e.RazlikaZaloga, eps);
    EXPECT_NEAR(v.CenaRabat, e.CenaRabat, eps);
    // ZalogaBool is 1 when the stock covers the quantity, including an exact match (0.6 of 0.6),
    // and 0 once the difference is negative.
    EXPECT_EQ(v.ZalogaBool, e.ZalogaBool);
    EXPECT_NEAR(v.StopnjaDDVOpis, e.StopnjaDDVOpis, eps);
    EXPECT_NEAR(v.prodajna_vrednost, e.prodajna_vrednost, eps);
    EXPECT_NEAR(v.prodajna_cena_z_ddv, e.prodajna_cena_z_ddv, eps);
    EXPECT_NEAR(v.prodajna_vrednost_z_ddv, e.prodajna_vrednost_z_ddv, eps);
    EXPECT_NEAR(v.cena, e.cena, eps);
    EXPECT_NEAR(v.vrednost, e.vrednost, eps);
    EXPECT_NEAR(v.cena_z_ddv, e.cena_z_ddv, eps);
    EXPECT_NEAR(v.vrednost_z_ddv, e.vrednost_z_ddv, eps);
    // A position of 0, a line still being appended, is expected as 1, and other positions pass
    // through unchanged.
    EXPECT_EQ(v.RecNo, e.RecNo);
}

// Inputs: quantity, price, discount, stock, VAT class, reported position.
// Expected: RazlikaZaloga, CenaRabat, ZalogaBool, StopnjaDDVOpis, prodajna_vrednost,
// prodajna_cena_z_ddv, prodajna_vrednost_z_ddv, cena, vrednost, cena_z_ddv, vrednost_z_ddv, RecNo.
INSTANTIATE_TEST_SUITE_P(
    LineValues, Values,
    testing::Values(
        ValueCase{"ThreeAtTenLessTwentyPercentInClassZero",
                  {3, 10, 20, 5, 0, 2},
                  {2, 8, 1, 22, 30, 12.2, 36.6, 8, 24, 9.76, 29.28, 2}},
        ValueCase{"ArticleGoneComputesWithZeros", {4, 0, 0, 0, 0, 1}, {-4, 0, 0, 22, 0, 0, 0, 0, 0, 0, 0, 1}},
        ValueCase{"ClassOneWithoutDiscount",
                  {2, 5.5, 0, 0, 1, 3},
                  {-2, 5.5, 0, 9.5, 11, 6.0225, 12.045, 5.5, 11, 6.0225, 12.045, 3}},
        ValueCase{"OtherClassHasNoVat", {1, 100, 50, 10, 2, 1}, {9, 50, 1, 0, 100, 100, 100, 50, 50, 50, 50, 1}},
        ValueCase{"NegativeClassHasNoVat", {1, 10, 0, 1, -1, 1}, {0, 10, 1, 0, 10, 10, 10, 10, 10, 10, 10, 1}},
        ValueCase{"FractionalQuantityUsesAllTheStock",
                  {0.6, 10, 0, 0.6, 0, 4},
                  {0, 10, 1, 22, 6, 12.2, 7.32, 10, 6, 12.2, 7.32, 4}},
        ValueCase{"NegativeStockIsNotInStock", {1, 2, 0, -3, 0, 1}, {-4, 2, 0, 22, 2, 2.44, 2.44, 2, 2, 2.44, 2.44, 1}},
        ValueCase{"LineBeingAppendedIsFirst", {1, 1, 0, 1, 0, 0}, {0, 1, 1, 22, 1, 1.22, 1.22, 1, 1, 1.22, 1.22, 1}},
        ValueCase{"FullDiscountCostsNothing", {5, 8, 100, 9, 0, 7}, {4, 0, 1, 22, 40, 9.76, 48.8, 0, 0, 0, 0, 7}}),
    CaseName());

// The class picks the rate through vatRate, and the locale decides only the decimal separator in
// the text.
struct VatTextCase {
    const char* name;
    friend void PrintTo(const VatTextCase& c, std::ostream* os) { *os << c.name; }
    int vatClass;
    QLocale::Language language;
    QLocale::Territory territory;
    QString expected;
};

class VatText : public testing::TestWithParam<VatTextCase> {};

// A zero rate (class 2) comes out as ",00" or ".00", with the integer part left out entirely.
TEST_P(VatText, ShowsTwoDecimalsWithoutALeadingZero) {
    const VatTextCase& c = GetParam();
    EXPECT_EQ(vatRateText(vatRate(c.vatClass), QLocale(c.language, c.territory)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    LineValues, VatText,
    testing::Values(VatTextCase{"ClassZeroSlovenian", 0, QLocale::Slovenian, QLocale::Slovenia, "22,00"},
                    VatTextCase{"ClassOneSlovenian", 1, QLocale::Slovenian, QLocale::Slovenia, "9,50"},
                    VatTextCase{"ClassTwoSlovenian", 2, QLocale::Slovenian, QLocale::Slovenia, ",00"},
                    VatTextCase{"ClassZeroEnglish", 0, QLocale::English, QLocale::UnitedStates, "22.00"},
                    VatTextCase{"ClassOneGerman", 1, QLocale::German, QLocale::Germany, "9,50"},
                    VatTextCase{"ClassTwoEnglish", 2, QLocale::English, QLocale::UnitedStates, ".00"}),
    CaseName());

// 1234567.891 gets no thousands separator and is cut to two decimals.
TEST(VatText, LargeRatesHaveNoGrouping) {
    EXPECT_EQ(vatRateText(1234567.891, QLocale(QLocale::Slovenian, QLocale::Slovenia)), QStringLiteral("1234567,89"));
}

// The number is written with no padding or grouping, so 1000 becomes "1000.".
TEST(Position, IsTheNumberAndAPoint) {
    EXPECT_EQ(recNoText(1), QStringLiteral("1."));
    EXPECT_EQ(recNoText(3), QStringLiteral("3."));
    EXPECT_EQ(recNoText(1000), QStringLiteral("1000."));
}

struct StyleCase {
    const char* name;
    friend void PrintTo(const StyleCase& c, std::ostream* os) { *os << c.name; }
    int status;
    double razlikaZaloga;
    LineStyle expected;
};

class Colouring : public testing::TestWithParam<StyleCase> {};

// Status 0 gives NoStock only for a negative stock difference, and a difference of zero is Normal.
// Status 1 gives NoStock when stock is short and NotActive otherwise. Statuses 10, 20 and 30 are
// NotActive whatever the stock.
TEST_P(Colouring, AppliesItsThreeStepsInOrder) {
    EXPECT_EQ(lineStyle(GetParam().status, GetParam().razlikaZaloga), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    LineStyle, Colouring,
    testing::Values(StyleCase{"InPreparationInStock", 0, 3, LineStyle::Normal},
                    StyleCase{"InPreparationStockUsedUp", 0, 0, LineStyle::Normal},
                    StyleCase{"InPreparationShortOfStock", 0, -0.5, LineStyle::NoStock},
                    StyleCase{"ForSendingInStock", 1, 2, LineStyle::NotActive},
                    StyleCase{"ForSendingShortOfStock", 1, -1, LineStyle::NoStock},
                    StyleCase{"SentShortOfStock", 10, -1, LineStyle::NotActive},
                    StyleCase{"ConfirmedInStock", 20, 5, LineStyle::NotActive},
                    StyleCase{"ConfirmedShortOfStock", 20, -5, LineStyle::NotActive},
                    StyleCase{"ClosedShortOfStock", 30, -5, LineStyle::NotActive}),
    CaseName());

struct RoundCase {
    const char* name;
    friend void PrintTo(const RoundCase& c, std::ostream* os) { *os << c.name; }
    double quantity;
    double rounded;
};

class Rounding : public testing::TestWithParam<RoundCase> {};

// Ties go to the even integer on both sides of zero: 2.5→2, 3.5→4, −1.5→−2. −0.5 may come out as
// −0, which EXPECT_EQ accepts as equal to 0. 1e9+0.5 is exact in a double, so the tie rule is
// checked at a large magnitude too.
TEST_P(Rounding, TakesHalvesToTheEvenNeighbour) {
    EXPECT_EQ(roundQuantity(GetParam().quantity), GetParam().rounded);
}

INSTANTIATE_TEST_SUITE_P(
    Quantity, Rounding,
    testing::Values(RoundCase{"Whole", 2, 2}, RoundCase{"TwoAndAHalf", 2.5, 2}, RoundCase{"ThreeAndAHalf", 3.5, 4},
                    RoundCase{"BelowHalf", 1.4, 1}, RoundCase{"AboveHalf", 1.6, 2}, RoundCase{"Half", 0.5, 0},
                    RoundCase{"FourTenths", 0.4, 0}, RoundCase{"SixTenths", 0.6, 1},
                    RoundCase{"MinusHalf", -0.5, 0}, RoundCase{"MinusOneAndAHalf", -1.5, -2},
                    RoundCase{"MinusTwo", -2, -2}, RoundCase{"Large", 1e9 + 0.5, 1e9}),
    CaseName());

struct StepCase {
    const char* name;
    friend void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }
    double quantity;
    int step;
    double stepped;
};

class Stepping : public testing::TestWithParam<StepCase> {};

// The step is added after rounding, so 3.5 + 1 gives 4 + 1 = 5 and 1.4 − 1 gives 1 − 1 = 0.
// Nothing holds the result at zero, as 0 − 1 = −1 shows.
TEST_P(Stepping, StepsTheRoundedQuantity) {
    EXPECT_EQ(steppedQuantity(GetParam().quantity, GetParam().step), GetParam().stepped);
}

INSTANTIATE_TEST_SUITE_P(Quantity, Stepping,
                         testing::Values(StepCase{"TwoPlus", 2, 1, 3}, StepCase{"TwoAndAHalfPlus", 2.5, 1, 3},
                                         StepCase{"ThreeAndAHalfPlus", 3.5, 1, 5},
                                         StepCase{"OneAndSixTenthsPlus", 1.6, 1, 3},
                                         StepCase{"OneMinus", 1, -1, 0}, StepCase{"OneAndFourTenthsMinus", 1.4, -1, 0},
                                         StepCase{"ZeroMinus", 0, -1, -1}),
                         CaseName());

// Rounding comes before the check: 0.5 and 0.4 round to 0 and count as none, while 1.5 rounds to 2
// and does not.
TEST(Quantity, NoneIsZeroOrLessAfterRounding) {
    for (double q : {0.0, -2.0, 0.4, 0.5, -0.5})
        EXPECT_TRUE(quantityIsNone(q)) << q;
    for (double q : {0.6, 1.0, 1.5, 2.5})
        EXPECT_FALSE(quantityIsNone(q)) << q;
}

} // namespace
