// How long the local store's operations wait for a supplier's server, and what sending tells when
// the connection breaks: every operation ends by one deadline of its own with a message that names
// the time waited; a sending whose answer is lost says that the order may already be at the
// supplier, and one whose request never went says it was not sent.

#include "CaseName.h"
#include "StoreFixture.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {

const QString kOK = QStringLiteral("OK");
const char* const kDeadlineText = "Strežnik ni končal odgovora v";
const QString kMordaPoslano = QStringLiteral("Naročilo je morda že pri dobavitelju: ");
const QString kNiPoslano = QStringLiteral("Naročilo ni bilo poslano: ");

class RemoteWaits : public StoreTest {
protected:
    // Short limits, so that a test waits seconds, not minutes.
    static RemoteLimits shortLimits(int operationMs, int silenceMs) {
        RemoteLimits l;
        l.silenceMs = silenceMs;
        l.codeListsMs = l.realPriceMs = l.sendingMs = l.statusRefreshMs = l.openLinesMs = l.pictureMs =
            l.singleCallMs = operationMs;
        return l;
    }
    // An order of supplier 1 in the status with one line; a sent one has a number and a year.
    void addOrder(int id, int status) {
        exec(QStringLiteral("INSERT INTO ZJ_NAR_KUPCI (ID_ZJ_NAR_KUPCI, SIFRA_DOBAVITELJ, STATUS, DATUM, STEVILKA, LETO, "
                            "BESEDILO) VALUES (%1, 1, %2, CURRENT_DATE, %3, %4, 'Opomba')")
                 .arg(id)
                 .arg(status)
                 .arg(status >= 10 ? QStringLiteral("'%1'").arg(id) : QStringLiteral("NULL"))
                 .arg(status >= 10 ? QStringLiteral("2027") : QStringLiteral("NULL")));
        exec(QStringLiteral("INSERT INTO ZJ_NAR_KUPCI_KNJ (AUTO_ID, ID_ZJ_NAR_KUPCI, SIFRA, KOLICINA) VALUES (%1, %1, "
                            "'000001', 2)")
                 .arg(id));
    }
    int status(int id) {
        return scalar(QStringLiteral("SELECT STATUS FROM ZJ_NAR_KUPCI WHERE ID_ZJ_NAR_KUPCI = %1").arg(id)).toInt();
    }
    // A deadline's message names the time waited: not less than the deadline, not more than passed
    // (within the rounding to a tenth of a second).
    static void expectNamesTheTimeWaited(const QString& text, double deadlineSeconds, const QElapsedTimer& took) {
        const double named = remotetest::secondsIn(text, kDeadlineText);
        EXPECT_GE(named, deadlineSeconds) << qPrintable(text);
        EXPECT_LE(named, took.elapsed() / 1000.0 + 0.05) << qPrintable(text);
    }
    bool serverHas(int id) {
        for (const auto& o : server().receivedOrders())
            if (o.idZjNarKupci == id)
                return true;
        return false;
    }
};

// One operation of the store, started for supplier 1; its outcome as the user would read it: the
// result text, or the message of the error it raised.
struct StoreOperation {
    const char* name;
    std::function<QString(TdmMain&, Progress&)> run;
};

void PrintTo(const StoreOperation& o, std::ostream* os) {
    *os << o.name;
}

QString outcome(const std::function<QString()>& run) {
    try {
        return run();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

class TricklingServer : public RemoteWaits, public testing::WithParamInterface<StoreOperation> {};

// A server that writes one byte a second stays within the limit of silence at every byte, and
// would take minutes over one answer: the operation ends at its deadline, naming the time it took.
TEST_P(TricklingServer, EndsTheOperationAtItsDeadlineNamingTheTimeWaited) {
    addOrder(1, 1);  // to send
    addOrder(2, 10); // to ask about
    sync.setLimits(shortLimits(2500, 1500));
    testserver::Control c;
    c.trickleMs = 1000;
    steer(c);

    QElapsedTimer took;
    took.start();
    const QString text = outcome([&] { return GetParam().run(dm, progress); });
    expectNamesTheTimeWaited(text, 2.5, took);
    EXPECT_EQ(status(1), 1);
    EXPECT_FALSE(serverHas(1));
}

INSTANTIATE_TEST_SUITE_P(
    Operations, TricklingServer,
    testing::Values(
        StoreOperation{"CodeLists", [](TdmMain& dm, Progress& p) { return dm.PrenosSifrantov(1, p, QString()); }},
        StoreOperation{"RealPrice",
                       [](TdmMain& dm, Progress&) { return dm.UpdateArtikelSPravimiPodatki(1, QStringLiteral("000001")); }},
        StoreOperation{"Sending", [](TdmMain& dm, Progress&) { return dm.SyncData(1, 1); }},
        StoreOperation{"StatusRefresh", [](TdmMain& dm, Progress& p) { return dm.getStatusNarocila(1, p); }},
        StoreOperation{"OpenLines", [](TdmMain& dm, Progress&) { return openLinesResult(dm, 1); }},
        StoreOperation{"Picture", [](TdmMain& dm, Progress&) { return pictureResult(dm, 1, QStringLiteral("000001")); }}),
    CaseName());

// Each answer comes within the limit of silence, but the orders together take longer than the
// refresh may: it ends at its deadline, and the orders asked about before keep what they got.
TEST_F(RemoteWaits, TheStatusRefreshsDeadlineCoversAllItsOrders) {
    constexpr int kOrders = 8;
    for (int id = 1; id <= kOrders; ++id) {
        addOrder(id, 10);
        server().setOrderInfo(QString::number(id), QStringLiteral("2027"), {1, QStringLiteral("Osveženo"), {}, {}});
    }
    sync.setLimits(shortLimits(1500, 1000));
    testserver::Control c;
    c.delayMs = 400;
    steer(c);

    QElapsedTimer took;
    took.start();
    const QString rez = dm.getStatusNarocila(1, progress);
    expectNamesTheTimeWaited(rez, 1.5, took);
    const int refreshed =
        scalar(QString::fromUtf8("SELECT COUNT(*) FROM ZJ_NAR_KUPCI WHERE BESEDILO = 'Osveženo'")).toInt();
    EXPECT_LT(refreshed, kOrders);
    EXPECT_FALSE(progress.barVisible);
}

// The server's connection is cut after each number of bytes it writes (the greeting, the answer to
// the prepare, the answer to the call). Where the cut falls decides what the user is told: before
// the server had the whole request, that the order was not sent; after it, that the order may
// already be at the supplier; only the whole answer is a sending.
TEST_F(RemoteWaits, SendingCutAtEachByteTellsWhetherTheServerMayHaveTheOrder) {
    exec(QStringLiteral("UPDATE DOBAVITELJ SET SIFRIRANJE_DO = 999 WHERE SIFRA = 1"));
    const qint64 greeting = remote::frame(remote::encodeMessage(remote::Welcome{})).size();
    enum Outcome { ConnectFailure, NotSent, MaybeSent, Sent };
    std::vector<Outcome> seen;
    for (qint64 cut = 0; cut < 2000 && (seen.empty() || seen.back() != Sent); ++cut) {
        SCOPED_TRACE(cut);
        const int id = int(cut) + 1;
        addOrder(id, 1);
        testserver::Control c;
        c.cutAfterBytes = cut;
        steer(c);
        try {
            const QString rez = dm.SyncData(1, id);
            if (rez == kOK) {
                seen.push_back(Sent);
                EXPECT_EQ(status(id), 10);
            } else {
                seen.push_back(ConnectFailure);
                EXPECT_TRUE(IsConnectFailure(rez)) << qPrintable(rez);
                EXPECT_EQ(status(id), 1);
            }
        } catch (const OrderMayHaveBeenSent& e) {
            seen.push_back(MaybeSent);
            EXPECT_TRUE(e.message().startsWith(kMordaPoslano)) << qPrintable(e.message());
            EXPECT_EQ(status(id), 1);
            EXPECT_TRUE(dm.mayHaveBeenSent(id));
        } catch (const remote::RemoteError& e) {
            seen.push_back(NotSent);
            EXPECT_TRUE(e.message().startsWith(kNiPoslano)) << qPrintable(e.message());
            EXPECT_EQ(status(id), 1);
        }
        // The truth of each message: the server has the order exactly when it got the whole request.
        // One cut is the exception: a server that closes right after its answer to the prepare may
        // never read the call the client wrote whole, and the client cannot tell that from a lost
        // answer, so there "may" is the truth either way. Past that byte the server has the order.
        const bool firstMaybe = seen.back() == MaybeSent && std::count(seen.begin(), seen.end(), MaybeSent) == 1;
        if (!firstMaybe) {
            EXPECT_EQ(serverHas(id), seen.back() == MaybeSent || seen.back() == Sent);
        }
    }
    ASSERT_FALSE(seen.empty());
    ASSERT_EQ(seen.back(), Sent);
    // In order: cuts in the greeting, then in the answer to the prepare, then in the call's answer.
    const auto first = [&](Outcome o) { return std::find(seen.begin(), seen.end(), o) - seen.begin(); };
    EXPECT_EQ(first(NotSent), greeting);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_LT(first(NotSent), first(MaybeSent));
    EXPECT_LT(first(MaybeSent), first(Sent));
}

TEST_F(RemoteWaits, AnOrderWhoseAnswerWasLostGoesAgainAndIsNumberedOnce) {
    addOrder(1, 1);
    sync.setLimits(shortLimits(60000, 300));
    testserver::Control c;
    c.delayMs = 2000;
    steer(c);
    try {
        dm.SyncData(1, 1);
        ADD_FAILURE() << "the late answer was taken";
    } catch (const OrderMayHaveBeenSent& e) {
        EXPECT_GE(remotetest::secondsIn(e.message(), "Strežnik ni odgovoril v"), 0.3) << qPrintable(e.message());
    }
    EXPECT_EQ(status(1), 1);
    EXPECT_TRUE(serverHas(1));
    EXPECT_TRUE(dm.mayHaveBeenSent(1));

    server().setControl({});
    sync.setLimits(RemoteLimits{});
    EXPECT_EQ(dm.SyncData(1, 1), kOK);
    EXPECT_EQ(status(1), 10);
    EXPECT_FALSE(dm.mayHaveBeenSent(1));
}

// What the order's price refresh learns from one article's answer: whether the server could be
// reached at all.
struct PriceCase {
    const char* name;
    int supplier;
    testserver::Control control;
    bool withoutServer;
};

void PrintTo(const PriceCase& c, std::ostream* os) {
    *os << c.name;
}

class PriceAnswer : public RemoteWaits, public testing::WithParamInterface<PriceCase> {};

TEST_P(PriceAnswer, TellsWhetherTheServerWasThere) {
    sync.setLimits(shortLimits(3000, 300));
    steer(GetParam().control);
    bool withoutServer = !GetParam().withoutServer;
    const QString rez = dm.UpdateArtikelSPravimiPodatki(GetParam().supplier, QStringLiteral("000001"), &withoutServer);
    EXPECT_NE(rez, kOK);
    EXPECT_EQ(withoutServer, GetParam().withoutServer) << qPrintable(rez);
}

testserver::Control refused() {
    testserver::Control c;
    c.refusedArticles = {QStringLiteral("000001")};
    return c;
}
testserver::Control raising() {
    testserver::Control c;
    c.raiseError = QStringLiteral("Napaka strežnika.");
    return c;
}
testserver::Control dropping() {
    testserver::Control c;
    c.dropConnection = true;
    return c;
}
testserver::Control silent() {
    testserver::Control c;
    c.delayMs = 2000;
    return c;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PriceAnswer,
    testing::Values(PriceCase{"ServerRefusesTheArticle", 1, refused(), false},
                    PriceCase{"ServerRaisesAnError", 1, raising(), false},
                    PriceCase{"ConnectionDropped", 1, dropping(), true},
                    PriceCase{"ServerSilentPastTheLimit", 1, silent(), true},
                    PriceCase{"NothingListens", 2, {}, true}),
    CaseName());

} // namespace
