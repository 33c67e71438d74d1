#include "CaseName.h"
#include "store/StoreRules.h"

#include <gtest/gtest.h>

namespace {

struct RoundCase {
    const char* name;
    double in;
    double out;
};

class StockRounding : public ::testing::TestWithParam<RoundCase> {};

TEST_P(StockRounding, KeepsFiveDecimalsTiesToEven) {
    EXPECT_DOUBLE_EQ(ZaokroziZalogo(GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Cases, StockRounding,
                         ::testing::Values(RoundCase{"Zero", 0, 0}, RoundCase{"ManyDecimals", 1.234567891, 1.23457},
                                           RoundCase{"TieDown", 0.015625, 0.01562},
                                           RoundCase{"TieUp", 0.046875, 0.04688}, RoundCase{"Half", 12.5, 12.5},
                                           RoundCase{"Negative", -2.000004, -2.0},
                                           RoundCase{"Huge", 1e300, 1e300}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SplitCase {
    const char* name;
    const char* text;
    QStringList items;
};

class ListSplitting : public ::testing::TestWithParam<SplitCase> {};

TEST_P(ListSplitting, Splits) {
    EXPECT_EQ(RazcleniSeznam(QString::fromUtf8(GetParam().text)), GetParam().items);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListSplitting,
    ::testing::Values(SplitCase{"Empty", "", {}}, SplitCase{"OnlyBlanks", "   ", {}},
                      SplitCase{"Three", "1;2,5;3", {"1", "2,5", "3"}},
                      SplitCase{"DoubleSemicolon", "1;;3", {"1", "", "3"}},
                      SplitCase{"TrailingSemicolon", "1;2;", {"1", "2", ""}},
                      SplitCase{"SemicolonThenBlank", "1;2; ", {"1", "2"}},
                      SplitCase{"LeadingSemicolon", ";1", {"", "1"}},
                      SplitCase{"BlankSplitsItem", "1 2;3", {"1", "2", "3"}},
                      SplitCase{"BlanksAroundItems", "  1 ;  2  ", {"1", "2"}},
                      SplitCase{"Quoted", "\"a;b c\";\"x\"\"y\"", {"a;b c", "x\"y"}},
                      SplitCase{"Dates", "1.2.2027;;3.4.2027", {"1.2.2027", "", "3.4.2027"}},
                      SplitCase{"OnlySemicolon", ";", {"", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RegionalDate, ReadsTheShortFormatWithTwoOrFourDigitYears) {
    const QLocale sl(QLocale::Slovenian, QLocale::Slovenia);
    const QLocale de(QLocale::German, QLocale::Germany);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(RegionalDate(sl.toString(QDate(2027, 2, 3), QLocale::ShortFormat), sl), QDate(2027, 2, 3));
    EXPECT_EQ(RegionalDate(QStringLiteral("3.2.2027"), sl), QDate(2027, 2, 3));
    EXPECT_EQ(RegionalDate(QStringLiteral("03.02.2027"), de), QDate(2027, 2, 3));
    EXPECT_EQ(RegionalDate(QStringLiteral("03.02.27"), de), QDate(2027, 2, 3));
    EXPECT_EQ(RegionalDate(QStringLiteral("2/3/2027"), us), QDate(2027, 2, 3));
    EXPECT_FALSE(RegionalDate(QStringLiteral("jutri"), de).isValid());
    EXPECT_FALSE(RegionalDate(QStringLiteral("31.02.2027"), de).isValid());
}

} // namespace
