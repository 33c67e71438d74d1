// The filter on the client over the orders of one supplier in every status.

#include "CaseName.h"
#include "DataSetTest.h"

using namespace datasettest;

namespace {

struct FilterCase {
    const char* name;
    // The filter text is passed to setFilter unchanged. Leading spaces and a lower-case field name
    // are accepted.
    QString text;
    QList<int> keys; // of the orders with status 0, 1, 10, 20, 30, NULL: keys 1 to 6
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class Filters : public Orders, public ::testing::WithParamInterface<FilterCase> {};

// keys() lists the order keys in the order of the rows, from the highest key down. For example,
// STATUS <= 1 keeps status 0 (key 1) and status 1 (key 2), giving {2, 1}. Key 6, with NULL status,
// passes no comparison and shows only under the empty filter.
TEST_P(Filters, KeepTheRowsThatPass) {
    orders.setFilter(GetParam().text);
    orders.setFiltered(true);
    orders.open();
    EXPECT_EQ(keys(), GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Filters,
    ::testing::Values(FilterCase{"OpenAndMarked", QStringLiteral(" STATUS <= 1"), {2, 1}},
                      FilterCase{"SentConfirmedClosed", QStringLiteral(" STATUS >= 10"), {5, 4, 3}},
                      FilterCase{"Equal", QStringLiteral("STATUS=20"), {4}},
                      FilterCase{"NotEqual", QStringLiteral("STATUS <> 0"), {5, 4, 3, 2}},
                      FilterCase{"Below", QStringLiteral("status < 1"), {1}},
                      FilterCase{"Above", QStringLiteral("STATUS > 20"), {5}},
                      FilterCase{"Fraction", QStringLiteral("STATUS >= 0.5"), {5, 4, 3, 2}},
                      FilterCase{"Negative", QStringLiteral("STATUS > -1"), {5, 4, 3, 2, 1}},
                      FilterCase{"Empty", QString(), {6, 5, 4, 3, 2, 1}}),
    CaseName());

// setFilter alone changes nothing while filtering is off. setFiltered(true) applies the filter
// with one reopen. The filter stays through close and open, and a new text applies at once while
// filtering is on. Switching off keeps the text.
TEST_F(Orders, AFilterHoldsWhileOnAndSurvivesReopenings) {
    orders.open();
    opened = 0;
    orders.setFilter(QStringLiteral(" STATUS <= 1"));
    EXPECT_EQ(keys().size(), 6); // not on yet
    orders.setFiltered(true);
    EXPECT_EQ(keys(), (QList<int>{2, 1}));
    EXPECT_EQ(opened, 1);
    orders.close();
    orders.open();
    EXPECT_EQ(keys(), (QList<int>{2, 1}));
    orders.setFilter(QStringLiteral(" STATUS >= 10"));
    EXPECT_EQ(keys(), (QList<int>{5, 4, 3}));
    orders.setFiltered(false);
    EXPECT_EQ(keys().size(), 6);
    EXPECT_EQ(orders.filter(), QStringLiteral(" STATUS >= 10"));
}

// Inside the ControlsDisabled scope, three filter changes are made. Leaving the scope emits a
// single reset followed by a single current.
TEST_F(Orders, ChangingTheFilterWithControlsDisabledTellsThemOnce) {
    orders.setFilter(QStringLiteral(" STATUS <= 1"));
    orders.setFiltered(true);
    orders.open();
    QStringList heard;
    QObject::connect(&orders, &DataSet::rowsReset, [&] { heard << QStringLiteral("reset"); });
    QObject::connect(&orders, &DataSet::currentChanged, [&] { heard << QStringLiteral("current"); });
    {
        data::ControlsDisabled frozen(orders);
        orders.setFilter(QString());
        orders.setFilter(QStringLiteral(" STATUS >= 10"));
        orders.setFiltered(true);
    }
    EXPECT_EQ(heard, (QStringList{"reset", "current"}));
    EXPECT_EQ(keys(), (QList<int>{5, 4, 3}));
}

// Text that cannot be parsed is refused by setFilter itself, with a message starting "Filter '".
// An unknown field name passes setFilter and fails only at open.
TEST_F(Orders, AFilterItCannotReadIsRefusedWithAClearMessage) {
    for (const char* text : {"STATUS LIKE 1", "STATUS <= x", "STATUS <= 1 OR 1 = 1", "<= 1"}) {
        try {
            orders.setFilter(QString::fromUtf8(text));
            ADD_FAILURE() << text;
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Filter '"))) << qPrintable(e.message());
        }
    }
    orders.setFilter(QStringLiteral("NI_POLJA <= 1"));
    orders.setFiltered(true);
    EXPECT_THROW(orders.open(), DbError);
}

} // namespace
