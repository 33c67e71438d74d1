// One operation of the local store at a time: the long operations let the event loop run, and an
// operation started from there is refused and changes nothing; a refresh commits a table only when
// it holds every row of the server's packet.

#include "CaseName.h"
#include "StoreFixture.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

const QString kOK = QStringLiteral("OK");

// Records like RecordedProgress and lets the real event loop run where the store asks for it.
class TurningProgress : public RecordedProgress {
public:
    void processEvents() override { QCoreApplication::processEvents(); }
};

class OneOperation : public StoreTest {
protected:
    TurningProgress turning;
    QTimer timer;
    std::optional<QString> secondAnswer;

    // Runs second from the event loop once the store lets it run; secondAnswer gets its result text.
    void fromEventLoop(std::function<QString()> second) {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [this, second] { secondAnswer = second(); });
        timer.start(0);
    }
    void addOrder(int id, int supplier, int status) {
        exec(QStringLiteral("INSERT INTO ZJ_NAR_KUPCI (ID_ZJ_NAR_KUPCI, SIFRA_DOBAVITELJ, STATUS) VALUES (%1, %2, %3)")
                 .arg(id)
                 .arg(supplier)
                 .arg(status));
        exec(QStringLiteral("INSERT INTO ZJ_NAR_KUPCI_KNJ (AUTO_ID, ID_ZJ_NAR_KUPCI, SIFRA, KOLICINA) VALUES (%1, %1, "
                            "'000001', 1)")
                 .arg(id));
    }
};

struct SecondOperation {
    std::string name;
    // Starts the operation for supplier 1 and returns its result text.
    std::function<QString(TdmMain&, Progress&)> start;
};

void PrintTo(const SecondOperation& o, std::ostream* os) {
    *os << o.name;
}

class SecondOperationDuringRefresh : public OneOperation, public testing::WithParamInterface<SecondOperation> {};

TEST_P(SecondOperationDuringRefresh, IsRefusedAndTheRefreshLosesNothing) {
    addOrder(1, 1, 1); // an order marked for sending
    RecordedProgress other;
    fromEventLoop([&] { return GetParam().start(dm, other); });

    EXPECT_EQ(dm.PrenosSifrantov(1, turning, QString()), kOK);
    ASSERT_TRUE(secondAnswer) << "the event loop did not run during the refresh";
    EXPECT_EQ(*secondAnswer, TdmMain::operationRunningText());
    // The server saw the refresh's three queries and nothing else; every article came in with the
    // refresh's own values, and the marked order was not sent.
    EXPECT_EQ(server().executions(), 3);
    EXPECT_EQ(count("ZJ_ARTIKEL", 1), kArticles);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZJ_ARTIKEL WHERE SIFRA_DOBAVITELJ = 1 AND RABAT_ART_KUP = 1").toInt(),
              kArticles);
    EXPECT_EQ(scalar("SELECT STATUS FROM ZJ_NAR_KUPCI WHERE ID_ZJ_NAR_KUPCI = 1").toInt(), 1);
    EXPECT_TRUE(other.events.isEmpty()) << qPrintable(other.events.join(u','));

    // Once the refresh is over, the same operation runs.
    EXPECT_NE(GetParam().start(dm, other), TdmMain::operationRunningText());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SecondOperationDuringRefresh,
    testing::Values(
        SecondOperation{"CodeListRefresh", [](TdmMain& dm, Progress& p) { return dm.PrenosSifrantov(1, p, QString()); }},
        SecondOperation{"ArticleStep", [](TdmMain& dm, Progress& p) { return dm.OsveziArtikle(17, "''1''", p, QString()); }},
        SecondOperation{"GroupStep", [](TdmMain& dm, Progress& p) { return dm.OsveziGrupe(p); }},
        SecondOperation{"MerchandiseGroupStep", [](TdmMain& dm, Progress& p) { return dm.OsveziBlagovne(p); }},
        SecondOperation{"RealPrice",
                        [](TdmMain& dm, Progress&) { return dm.UpdateArtikelSPravimiPodatki(1, QStringLiteral("000010")); }},
        SecondOperation{"ArticleInfo", [](TdmMain& dm, Progress&) { return dm.getArtikelInfo(1, QStringLiteral("000010")).rez; }},
        SecondOperation{"Sending", [](TdmMain& dm, Progress&) { return dm.SyncData(1, -1); }},
        SecondOperation{"StatusRefresh", [](TdmMain& dm, Progress& p) { return dm.getStatusNarocila(1, p); }},
        SecondOperation{"OpenLines", [](TdmMain& dm, Progress&) { return openLinesResult(dm, 1); }},
        SecondOperation{"Picture", [](TdmMain& dm, Progress&) { return pictureResult(dm, 1, QStringLiteral("000001")); }}),
    CaseName());

TEST_F(OneOperation, ARefreshStartedDuringTheStatusRefreshIsRefused) {
    addOrder(1, 1, 1);
    ASSERT_EQ(dm.SyncData(1, -1), kOK);
    exec("INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA, NAZIV) VALUES (1, 'STARI', 'ostane')");
    RecordedProgress other;
    fromEventLoop([&] { return dm.PrenosSifrantov(1, other, QString()); });

    EXPECT_EQ(dm.getStatusNarocila(1, turning), kOK);
    ASSERT_TRUE(secondAnswer) << "the event loop did not run during the status refresh";
    EXPECT_EQ(*secondAnswer, TdmMain::operationRunningText());
    EXPECT_EQ(count("ZJ_ARTIKEL", 1), 1);
    EXPECT_TRUE(other.labels.isEmpty());
}

TEST_F(OneOperation, AnOperationThatEndedWithAnErrorLetsTheNextOneRun) {
    exec("CREATE EXCEPTION E_ZAVRNJENO 'zavrnjeno'");
    exec("CREATE TRIGGER ZAVRNI FOR ZJ_GRUPA BEFORE INSERT AS begin exception E_ZAVRNJENO; end");
    EXPECT_THROW(dm.PrenosSifrantov(1, progress, QString()), data::DbError);
    QString rez;
    dm.GetOdprtePostavke(1, rez);
    EXPECT_EQ(rez, kOK);
}

using CodeListShortfall = OneOperation;

TEST_F(CodeListShortfall, ATableWithoutEveryRowOfThePacketKeepsItsOldRows) {
    ASSERT_EQ(dm.PrenosSifrantov(1, progress, QString()), kOK);
    exec("UPDATE ZJ_ARTIKEL SET NAZIV = 'pred osvežitvijo' WHERE SIFRA_DOBAVITELJ = 1");
    // A local rule that takes one incoming row away again: the insert succeeds, the row is not in.
    exec("CREATE TRIGGER ODVZEMI FOR ZJ_ARTIKEL AFTER INSERT AS begin if (new.SIFRA = '000020') then "
         "delete from ZJ_ARTIKEL where SIFRA_DOBAVITELJ = new.SIFRA_DOBAVITELJ and SIFRA = new.SIFRA; end");

    const QString rez = dm.PrenosSifrantov(1, progress, QString());
    EXPECT_EQ(rez, QStringLiteral("Prenos artiklov ni popoln: dobavitelj bi imel %1 vrstic namesto %2. Ostali so "
                                  "prejšnji podatki.")
                       .arg(kArticles - 1)
                       .arg(kArticles));
    EXPECT_FALSE(progress.barVisible);
    EXPECT_EQ(count("ZJ_ARTIKEL", 1), kArticles);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZJ_ARTIKEL WHERE NAZIV <> 'pred osvežitvijo'").toInt(), 0);
    EXPECT_EQ(server().executions(), 3 + 1); // the second refresh stops after its article query
}

} // namespace
