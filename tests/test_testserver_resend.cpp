// The test server and a resent order: an order it has kept, sent again by the same partner with the
// same key and content (after a lost answer), is kept once and answered with its first number.

#include "OrderFunctionsFixture.h"

namespace {

struct ResendCase {
    const char* name;
    std::function<void(Content&)> change; // how the second sending differs from the first
    bool sameOrder;                       // the server takes it for the first one again
    bool firstToo = false;                // the first sending has the change as well
};

class ResentOrders : public OrderFunctions {};

class Resend : public OrderFunctions, public testing::WithParamInterface<ResendCase> {};

TEST_P(Resend, TheSameKeyAndContentIsTheFirstOrderAnythingElseANewOne) {
    Content first, again;
    GetParam().change(again);
    if (GetParam().firstToo)
        GetParam().change(first);
    QString rez;
    ASSERT_EQ(send(kYear, sending(first), 100, 199, rez), (std::vector<AnswerRow>{{1, 10, "100", kYear}}));
    // A resend is recognised in a later year too, and answers the year of its number.
    const auto answer = send(kYear + 1, sending(again), 100, 199, rez);
    ASSERT_EQ(rez, "OK");
    const auto kept = server().receivedOrders();
    if (GetParam().sameOrder) {
        EXPECT_EQ(answer, (std::vector<AnswerRow>{{1, 10, "100", kYear}}));
        EXPECT_EQ(kept.size(), 1u);
    } else {
        EXPECT_EQ(answer, (std::vector<AnswerRow>{{1, 10, "100", kYear + 1}}));
        ASSERT_EQ(kept.size(), 2u);
        EXPECT_EQ(kept[1].lines, again.lines);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Resend,
    testing::Values(ResendCase{"SameContent", [](Content&) {}, true},
                    ResendCase{"NoDateNoOutletNoNoteBothTimes",
                               [](Content& c) {
                                   c.datum = c.prodajalna = QVariant();
                                   c.komercialist = c.besedilo = QString();
                               },
                               true, true},
                    ResendCase{"OtherDate", [](Content& c) { c.datum = QDate(kYear, 3, 5); }, false},
                    ResendCase{"DateNowMissing", [](Content& c) { c.datum = QVariant(); }, false},
                    ResendCase{"OtherOutlet", [](Content& c) { c.prodajalna = 3; }, false},
                    ResendCase{"OtherSalesRepresentative", [](Content& c) { c.komercialist = "CD"; }, false},
                    ResendCase{"OtherNote", [](Content& c) { c.besedilo = "Dostava zjutraj"; }, false},
                    ResendCase{"OtherQuantity", [](Content& c) { c.lines[1].kolicina = 2.5; }, false},
                    ResendCase{"OtherArticle", [](Content& c) { c.lines[0].sifra = demoArticle(3).sifra; }, false},
                    ResendCase{"OtherLineNote", [](Content& c) { c.lines[1].atext = "modre"; }, false},
                    ResendCase{"OtherLineKey", [](Content& c) { c.lines[1].autoId = 12; }, false},
                    ResendCase{"ALineMore", [](Content& c) { c.lines.push_back({12, demoArticle(4).sifra, 1.0, {}}); }, false},
                    ResendCase{"ALineLess", [](Content& c) { c.lines.pop_back(); }, false},
                    ResendCase{"NoLines", [](Content& c) { c.lines.clear(); }, false}),
    CaseName());

TEST_F(ResentOrders, AResendAmongNewOrdersKeepsItsNumberAndTheNewOnesAreNumberedOn) {
    QString rez;
    ASSERT_TRUE(send(kYear, sending(Content{}, 1), 100, 199, rez));
    ASSERT_TRUE(send(kYear, sending(Content{}, 2), 100, 199, rez));
    Orders o = sending(Content{}, 3);
    for (int id : {1, 4}) {
        o.headers.appendRow({id, QVariant(), 3, QVariant(), QDate(kYear, 3, 4), "AB", 2, 1, Content{}.besedilo});
        for (const ReceivedLine& l : Content{}.lines)
            o.lines.appendRow({id, *l.autoId, l.sifra, *l.kolicina, l.atext});
    }
    EXPECT_EQ(send(kYear, o, 100, 199, rez),
              (std::vector<AnswerRow>{{3, 10, "102", kYear}, {1, 10, "100", kYear}, {4, 10, "103", kYear}}));
    EXPECT_EQ(server().receivedOrders().size(), 4u);

    // A resend needs no number of the range: a used-up range still answers it.
    EXPECT_EQ(send(kYear, sending(Content{}, 2), 100, 103, rez), (std::vector<AnswerRow>{{2, 10, "101", kYear}}));
    EXPECT_EQ(rez, "OK");
}

TEST_F(ResentOrders, TheSameKeyFromAnotherPartnerIsAnotherOrder) {
    QString rez;
    ASSERT_TRUE(send(kYear, sending(Content{}), 100, 199, rez));
    EXPECT_EQ(send(kYear, sending(Content{}), 100, 199, rez, 1), (std::vector<AnswerRow>{{1, 10, "100", kYear}}));
    EXPECT_EQ(server().receivedOrders().size(), 2u);
    EXPECT_EQ(send(kYear, sending(Content{}), 100, 199, rez, 1), (std::vector<AnswerRow>{{1, 10, "100", kYear}}));
    EXPECT_EQ(server().receivedOrders().size(), 2u);
}

} // namespace
