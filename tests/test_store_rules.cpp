/*
 * Checks three store helpers, roundStock, splitList and regionalDate, against tables of named
 * cases, each table run by a parameterized test. Each case's name field becomes its test name
 * through the lambda given to the instantiation. A final test goes over every locale Qt knows and
 * feeds regionalDate dates that Qt itself wrote in variants of that locale's short format.
 */
#include "CaseName.h"
#include "store/StoreRules.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// One rounding case: the value given to roundStock and the exact double expected back.
struct RoundCase {
    const char* name;
    double in;
    double out;
};

class StockRounding : public ::testing::TestWithParam<RoundCase> {};

// The ties are exact in binary, so they really are ties: 0.015625 is 1/64, and its fifth decimal 2
// is even, so it stays 0.01562. In 0.046875 the fifth decimal is 7, which is odd, so it rounds up
// to 0.04688.
TEST_P(StockRounding, KeepsFiveDecimalsTiesToEven) {
    EXPECT_DOUBLE_EQ(roundStock(GetParam().in), GetParam().out);
}

// Huge must come back unchanged rather than overflow in the scaling. Negative shows that the sixth
// decimal of -2.000004 is dropped.
INSTANTIATE_TEST_SUITE_P(Cases, StockRounding,
                         ::testing::Values(RoundCase{"Zero", 0, 0}, RoundCase{"ManyDecimals", 1.234567891, 1.23457},
                                           RoundCase{"TieDown", 0.015625, 0.01562},
                                           RoundCase{"TieUp", 0.046875, 0.04688}, RoundCase{"Half", 12.5, 12.5},
                                           RoundCase{"Negative", -2.000004, -2.0},
                                           RoundCase{"Huge", 1e300, 1e300}),
                         [](const auto& info) { return std::string(info.param.name); });

// One splitting case: the raw text and the items splitList must return, in order.
struct SplitCase {
    const char* name;
    const char* text;
    QStringList items;
};

class ListSplitting : public ::testing::TestWithParam<SplitCase> {};

TEST_P(ListSplitting, Splits) {
    EXPECT_EQ(splitList(QString::fromUtf8(GetParam().text)), GetParam().items);
}

// The table fixes these rules. A semicolon or a blank separates items, but a comma does not, so
// "2,5" stays whole. Each semicolon yields an empty item where nothing stands, except at the very
// end after a blank. Quotes keep semicolons and blanks inside one item. A doubled quote inside
// them gives one quote.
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

// One date case: the text, the locale whose short format it follows, and the date expected.
struct DateCase {
    const char* name;
    const char* text;
    QLocale locale;
    QDate expected; // invalid: not a date
};

class RegionalDateCase : public ::testing::TestWithParam<DateCase> {};

TEST_P(RegionalDateCase, ReadsOrRefuses) {
    EXPECT_EQ(regionalDate(QString::fromUtf8(GetParam().text), GetParam().locale), GetParam().expected);
}

// These locales differ in field order and separators: day first with dots, month first with
// slashes, year first with dashes, and year first with a trailing dot.
const QLocale kSl(QLocale::Slovenian, QLocale::Slovenia);
const QLocale kDe(QLocale::German, QLocale::Germany);
const QLocale kUs(QLocale::English, QLocale::UnitedStates);
const QLocale kSe(QLocale::Swedish, QLocale::Sweden);
const QLocale kHu(QLocale::Hungarian, QLocale::Hungary);
const QDate kFeb3(2027, 2, 3);

// TwoDigitYearIsThisCentury fixes that "99" is read as 2099, not 1999. ThreeDigitYear fixes that a
// year of three digits is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegionalDateCase,
    ::testing::Values(DateCase{"SlovenianTwoDigitYearTwoDigitMonth", "3.02.27", kSl, kFeb3},
                      DateCase{"SlovenianTwoDigitYearOneDigitMonth", "3.2.27", kSl, kFeb3},
                      DateCase{"SlovenianWithItsBlanks", "3. 02. 27", kSl, kFeb3},
                      DateCase{"SlovenianFourDigitYear", "3.2.2027", kSl, kFeb3},
                      DateCase{"SlovenianAllTwoDigits", "03.02.2027", kSl, kFeb3},
                      DateCase{"GermanTwoDigitYear", "03.02.27", kDe, kFeb3},
                      DateCase{"GermanFourDigitYear", "3.2.2027", kDe, kFeb3},
                      DateCase{"UsMonthFirst", "2/3/2027", kUs, kFeb3},
                      DateCase{"UsTwoDigitYear", "02/03/27", kUs, kFeb3},
                      DateCase{"SwedishYearFirst", "2027-02-03", kSe, kFeb3},
                      DateCase{"SwedishTwoDigitYearFirst", "27-2-3", kSe, kFeb3},
                      DateCase{"HungarianWithoutBlanks", "2027.02.03.", kHu, kFeb3},
                      DateCase{"TwoDigitYearIsThisCentury", "31.12.99", kSl, QDate(2099, 12, 31)},
                      DateCase{"NotADate", "jutri", kDe, QDate()},
                      DateCase{"NoSuchDay", "31.02.2027", kDe, QDate()},
                      DateCase{"ThreeDigitYear", "3.2.027", kSl, QDate()},
                      DateCase{"Empty", "", kSl, QDate()}),
    [](const auto& info) { return std::string(info.param.name); });

// Whatever the user's regional settings: the short format's own text, without blanks, with one or
// two digits of day and month and two or four of the year.
TEST(regionalDate, EveryLocaleReadsEveryFormOfItsShortFormat) {
    // Day and month of 3 February have one digit, so the "d" and "dd" forms differ. 28 November
    // has two digits in both.
    const QDate dates[] = {QDate(2027, 2, 3), QDate(2031, 11, 28)};
    for (const QLocale& locale : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
        QString base = locale.dateFormat(QLocale::ShortFormat);
        if (base.contains(QStringLiteral("MMM")))
            continue; // month names: no date item of the server is written so
        const QString own = locale.toString(dates[0], QLocale::ShortFormat);
        if (locale.toDate(own, QLocale::ShortFormat).isNull() && locale.toDate(own, base).isNull())
            continue; // digits outside the basic plane, which Qt does not read back in any format
        base.remove(u' ');
        for (const QDate& date : dates)
            for (const char* dayForm : {"d", "dd"})
                for (const char* monthForm : {"M", "MM"})
                    for (const char* yearForm : {"yy", "yyyy"}) {
                        QString format = base;
                        // Each run of d, M or y letters is replaced by one chosen form. That gives
                        // 2×2×2 formats for each of the two dates, so 16 texts per locale.
                        format.replace(QRegularExpression(QStringLiteral("d+")), QLatin1String(dayForm))
                            .replace(QRegularExpression(QStringLiteral("M+")), QLatin1String(monthForm))
                            .replace(QRegularExpression(QStringLiteral("y+")), QLatin1String(yearForm));
                        // Qt writes the text itself, so the test needs no knowledge of any
                        // locale's separators or order.
                        const QString text = locale.toString(date, format);
                        EXPECT_EQ(regionalDate(text, locale), date)
                            << qPrintable(locale.name()) << " " << qPrintable(text) << " (" << qPrintable(format) << ")";
                    }
    }
}

} // namespace
