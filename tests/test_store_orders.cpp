/*
 * Covers the order path of the store. SyncData sends marked orders (status 1) and stamps them with
 * number, year, send time and status 10. getStatusNarocila reads the server's status, note,
 * quantity list and date list back into headers and lines, and GetOdprtePostavke and GetImage look
 * data up on the server. The Orders fixture switches the default locale to Slovenian for each
 * test, so comma quantities and Slovenian dates from the server parse and size texts use commas,
 * and restores it afterwards. Rows are inserted with addOrder and read back through headerValue
 * and lineValue, while setOrderInfo sets the server's status answer per order number and year.
 */
#include "StoreFixture.h"

#include "store/SharedFunc.h"
#include "testserver/OrderFunctions.h"

#include <QImage>

namespace {

const QString kOK = QStringLiteral("OK");
const QLocale kSlovenian(QLocale::Slovenian, QLocale::Slovenia);

class Orders : public StoreTest {
protected:
    // The current year, which sending writes to LETO and which keys the server's status answers
    // together with the order number.
    int year = QDate::currentDate().year();

    void SetUp() override {
        StoreTest::SetUp();
        QLocale::setDefault(kSlovenian);  // comma decimals, Slovenian short dates
    }
    void TearDown() override {
        // Resetting to the C locale keeps the Slovenian formats from leaking into later tests.
        QLocale::setDefault(QLocale::c());
        StoreTest::TearDown();
    }

    // An order header of the supplier in the status, with one line per quantity.
    void addOrder(int id, int supplier, int status, const QList<double>& quantities) {
        // Each header is dated today with the note 'Opomba', which the sending test expects the
        // server to receive.
        data::Query h(dm.ADConnection, QStringLiteral("INSERT INTO ZJ_NAR_KUPCI (ID_ZJ_NAR_KUPCI, SIFRA_DOBAVITELJ, STATUS, "
                                                      "DATUM, BESEDILO) VALUES (:ID, :D, :S, CURRENT_DATE, 'Opomba')"));
        h.setParam("ID", id);
        h.setParam("D", supplier);
        h.setParam("S", status);
        h.execSQL();
        data::Query l(dm.ADConnection, QStringLiteral("INSERT INTO ZJ_NAR_KUPCI_KNJ (AUTO_ID, ID_ZJ_NAR_KUPCI, SIFRA, "
                                                      "KOLICINA) VALUES (:A, :ID, :S, :K)"));
        for (int i = 0; i < quantities.size(); ++i) {
            // AUTO_ID is id * 100 + i, so order 1's lines are 100, 101, 102 and order 2's are 200,
            // 201, as lineValue reads them back.
            l.setParam("A", id * 100 + i);
            l.setParam("ID", id);
            // The article code is the line position padded to six digits: i = 0 gives '000001'.
            l.setParam("S", QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0')));
            l.setParam("K", quantities[i]);
            l.execSQL();
        }
    }

    // Formats table, key column, id and field into the query and returns the first column of the
    // first row.
    QVariant valueOf(const char* table, const char* key, int id, const char* field) {
        data::Query q(dm.ADConnection, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4")
                                           .arg(QLatin1String(field), QLatin1String(table), QLatin1String(key))
                                           .arg(id));
        q.open();
        return q.value(0, 0);
    }
    QVariant headerValue(int id, const char* field) { return valueOf("ZJ_NAR_KUPCI", "ID_ZJ_NAR_KUPCI", id, field); }
    QVariant lineValue(int autoId, const char* field) { return valueOf("ZJ_NAR_KUPCI_KNJ", "AUTO_ID", autoId, field); }
};

using Sending = Orders;

// Orders 1 and 2 are marked and belong to supplier 1; order 3 is unmarked and order 4 belongs to
// supplier 2, so only the first two must be sent.
TEST_F(Sending, EveryMarkedOrderOfTheSupplierIsNumberedAndTimed) {
    addOrder(1, 1, 1, {2, 3});
    // An order without lines is still sent, with an empty line list.
    addOrder(2, 1, 1, {});  // without lines
    addOrder(3, 1, 0, {1});
    addOrder(4, 2, 1, {1});
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    EXPECT_EQ(dm.SyncData(1, -1), kOK);

    for (int id : {1, 2}) {
        // Sent orders move from status 1 to 10.
        EXPECT_EQ(headerValue(id, "STATUS").toInt(), 10) << id;
        EXPECT_EQ(headerValue(id, "LETO").toInt(), year) << id;
        EXPECT_GE(headerValue(id, "DATUM_POSLANO").toDateTime(), before) << id;
    }
    // The two orders get 100 and 101 in either order, so the numbers are compared as a set.
    EXPECT_EQ(QSet<QString>({headerValue(1, "STEVILKA").toString(), headerValue(2, "STEVILKA").toString()}),
              QSet<QString>({QStringLiteral("100"), QStringLiteral("101")}));
    EXPECT_EQ(headerValue(3, "STATUS").toInt(), 0);
    EXPECT_TRUE(headerValue(3, "STEVILKA").isNull());
    EXPECT_EQ(headerValue(4, "STATUS").toInt(), 1);

    const std::vector<testserver::ReceivedOrder> got = server().receivedOrders();
    ASSERT_EQ(got.size(), 2u);
    for (const auto& o : got) {
        EXPECT_EQ(o.partner, kPartner);
        EXPECT_EQ(o.skladisce, 1);
        EXPECT_EQ(o.besedilo, QStringLiteral("Opomba"));
        EXPECT_EQ(o.lines.size(), o.idZjNarKupci == 1 ? 2u : 0u);
    }
}

TEST_F(Sending, OneOrderOnlyWhenItIsMarkedAndTheSuppliers) {
    addOrder(1, 1, 1, {2});
    addOrder(2, 1, 1, {3});
    addOrder(5, 2, 1, {1});
    EXPECT_EQ(dm.SyncData(1, 5), kOK);  // another supplier's order: empty selections
    EXPECT_EQ(server().receivedOrders().size(), 0u);
    // Only order 2 is sent; order 1 of the same supplier stays marked with status 1.
    EXPECT_EQ(dm.SyncData(1, 2), kOK);
    EXPECT_EQ(headerValue(2, "STATUS").toInt(), 10);
    EXPECT_EQ(headerValue(1, "STATUS").toInt(), 1);
    ASSERT_EQ(server().receivedOrders().size(), 1u);
    EXPECT_EQ(server().receivedOrders()[0].lines.size(), 1u);
}

TEST_F(Sending, RefusalsAndFailuresWriteNothing) {
    addOrder(1, 1, 1, {2});
    testserver::Control c;
    // A refusal text from the server is returned as the result, and the order stays marked.
    c.rezText = QStringLiteral("Partner je blokiran.");
    steer(c);
    EXPECT_EQ(dm.SyncData(1, 1), QStringLiteral("Partner je blokiran."));
    EXPECT_EQ(headerValue(1, "STATUS").toInt(), 1);

    c = {};
    // An answer without the expected shape gives a fixed text, and the order still stays at status
    // 1.
    c.answerWrongShape = true;
    steer(c);
    EXPECT_EQ(dm.SyncData(1, 1), QString::fromUtf8("Strežnik ni vrnil podatkov o poslanih naročilih."));
    EXPECT_EQ(headerValue(1, "STATUS").toInt(), 1);

    addOrder(2, 2, 1, {1});
    // Supplier 2 is on the unreachable server, so the call fails while connecting.
    const QString rez = dm.SyncData(2, 2);
    EXPECT_TRUE(rez.startsWith(QStringLiteral("odpri_q: Napaka pri klicu servisa"))) << qPrintable(rez);
    EXPECT_EQ(headerValue(2, "STATUS").toInt(), 1);
}

// An order too large for one request is refused before anything is sent, naming its size (not as
// a connection the server broke); it
// stays unsent, and once its note is shortened it goes.
TEST_F(Sending, AnOrderLargerThanARequestIsRefusedBeforeSendingAndGoesWhenShortened) {
    addOrder(1, 1, 1, {2});
    data::Query note(dm.ADConnection, QStringLiteral("UPDATE ZJ_NAR_KUPCI SET BESEDILO = :B WHERE ID_ZJ_NAR_KUPCI = 1"));
    // A 70 MiB note pushes the request past the 64 MiB the server accepts.
    note.setParam("B", QString(70 * 1024 * 1024, QLatin1Char('x')));
    note.execSQL();
    // Raised, as every failure of a call after connecting is.
    try {
        dm.SyncData(1, 1);
        ADD_FAILURE() << "sent";
    } catch (const remote::RemoteError& e) {
        // The sizes are written with a decimal comma because the Slovenian locale is in force.
        EXPECT_EQ(e.message(), QStringLiteral("Podatki za klic TBrimoRemoteMethods.ExecuteFunc so preveliki za prenos: "
                                              "parameter 4 (AParams) ima 70,0 MiB. Zahteva ima 70,0 MiB, strežnik "
                                              "sprejme največ 64,0 MiB."));
    }
    EXPECT_EQ(headerValue(1, "STATUS").toInt(), 1);
    EXPECT_TRUE(server().receivedOrders().empty());

    // With the note shortened, the same order goes through and reaches status 10.
    note.setParam("B", QStringLiteral("Kratka opomba"));
    note.execSQL();
    EXPECT_EQ(dm.SyncData(1, 1), kOK);
    EXPECT_EQ(headerValue(1, "STATUS").toInt(), 10);
}

using StatusRefresh = Orders;

// Order 1 is unmarked (status 0), so no sent order exists: the bar is sized 0-0, shown and hidden,
// and no call is made.
TEST_F(StatusRefresh, NoSentOrdersMakesNoCall) {
    addOrder(1, 1, 0, {1});
    EXPECT_EQ(dm.getStatusNarocila(1, progress), kOK);
    EXPECT_EQ(server().executions(), 0);
    EXPECT_EQ(progress.events, (QStringList{QStringLiteral("range 0-0"), QStringLiteral("bar shown"),
                                            QStringLiteral("bar hidden")}));
}

TEST_F(StatusRefresh, ConfirmationNoteQuantitiesAndDatesReachTheRightLines) {
    addOrder(1, 1, 1, {5, 6, 7});
    addOrder(2, 1, 1, {1, 1});
    ASSERT_EQ(dm.SyncData(1, -1), kOK);
    const QString st1 = headerValue(1, "STEVILKA").toString();
    const QString st2 = headerValue(2, "STEVILKA").toString();
    exec("UPDATE ZJ_NAR_KUPCI_KNJ SET PREDVID_DOBAVA = '2027-01-01'");
    const QString d = QStringLiteral("3.2.2027");  // list items hold no blanks
    // Order 1 confirmed: more quantity items than lines, the second date item empty.
    server().setOrderInfo(st1, QString::number(year), {2, QStringLiteral("Potrjeno, dobava v februarju."),
                                                       QStringLiteral("1,5;2;3;99"), d + QStringLiteral(";;") + d});
    // Order 2 not confirmed: fewer items than lines.
    server().setOrderInfo(st2, QString::number(year), {1, QString(), QStringLiteral("0,25"), QString()});

    EXPECT_EQ(dm.getStatusNarocila(1, progress), kOK);
    EXPECT_EQ(headerValue(1, "STATUS").toInt(), 20);
    EXPECT_EQ(headerValue(1, "BESEDILO").toString(), QStringLiteral("Potrjeno, dobava v februarju."));
    EXPECT_DOUBLE_EQ(lineValue(100, "KOLICINA_DOBAVLJENA").toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(lineValue(101, "KOLICINA_DOBAVLJENA").toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(lineValue(102, "KOLICINA_DOBAVLJENA").toDouble(), 3.0);
    EXPECT_EQ(lineValue(100, "PREDVID_DOBAVA").toDate(), QDate(2027, 2, 3));
    EXPECT_EQ(lineValue(101, "PREDVID_DOBAVA").toDate(), QDate(2027, 1, 1));
    EXPECT_EQ(lineValue(102, "PREDVID_DOBAVA").toDate(), QDate(2027, 2, 3));

    EXPECT_EQ(headerValue(2, "STATUS").toInt(), 10);
    EXPECT_EQ(headerValue(2, "BESEDILO").toString(), QString());  // an empty note empties the stored one
    EXPECT_DOUBLE_EQ(lineValue(200, "KOLICINA_DOBAVLJENA").toDouble(), 0.25);
    EXPECT_TRUE(lineValue(201, "KOLICINA_DOBAVLJENA").isNull());
    // One progress step per sent order.
    EXPECT_EQ(progress.steps, 2);
    EXPECT_FALSE(progress.barVisible);

    // Asked again, a confirmed order stays confirmed.
    EXPECT_EQ(dm.getStatusNarocila(1, progress), kOK);
    EXPECT_EQ(headerValue(1, "STATUS").toInt(), 20);
}

// The test server answers the note an order was sent with: the customer's formatted note comes back
// as it was typed, and its plain copy is left alone.
TEST_F(StatusRefresh, TheNoteTheOrderWasSentWithStaysAsTyped) {
    // An RTF note that the status answer must leave exactly as stored, next to its separate plain
    // copy.
    const QString rtf = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Dostava "
                                       "\\b zjutraj\\b0 , \\'e8ebela\\par}");
    addOrder(1, 1, 1, {2});
    data::Query note(dm.ADConnection, QStringLiteral("UPDATE ZJ_NAR_KUPCI SET BESEDILO = :B, BESEDILO_PLAIN = :P "
                                                     "WHERE ID_ZJ_NAR_KUPCI = 1"));
    note.setParam("B", rtf);
    note.setParam("P", QStringLiteral("Dostava zjutraj, čebela"));
    note.execSQL();
    ASSERT_EQ(dm.SyncData(1, -1), kOK);
    ASSERT_EQ(dm.getStatusNarocila(1, progress), kOK);
    // Two calls: the send and one status lookup.
    EXPECT_EQ(server().executions(), 2);
    EXPECT_EQ(headerValue(1, "BESEDILO").toString(), rtf);
    EXPECT_EQ(headerValue(1, "BESEDILO_PLAIN").toString(), QStringLiteral("Dostava zjutraj, čebela"));
    // No order info was set on the server for this order, so it stays at the sent status.
    EXPECT_EQ(headerValue(1, "STATUS").toInt(), 10);
}

TEST_F(StatusRefresh, UnusableAnswersEndTheRefreshWithTheirText) {
    addOrder(1, 1, 1, {5});
    ASSERT_EQ(dm.SyncData(1, -1), kOK);
    // This info would confirm the order, so the unchanged status 10 below shows that the
    // wrong-shaped answer was not used.
    server().setOrderInfo(headerValue(1, "STEVILKA").toString(), QString::number(year),
                          {2, QStringLiteral("x"), QStringLiteral("1"), QString()});
    testserver::Control c;
    c.answerWrongShape = true;
    steer(c);
    // Neither an unusable answer nor an error after connecting is reported as success.
    EXPECT_EQ(dm.getStatusNarocila(1, progress),
              QStringLiteral("Odgovora strežnika o stanju naročila ni mogoče prebrati."));
    EXPECT_EQ(headerValue(1, "STATUS").toInt(), 10);
    EXPECT_FALSE(progress.barVisible);

    c = {};
    c.raiseError = QStringLiteral("Napaka v metodi.");
    steer(c);
    // The raised error's text is returned as the result, and the status stays 10.
    EXPECT_EQ(dm.getStatusNarocila(1, progress), QStringLiteral("Napaka v metodi."));
    EXPECT_EQ(headerValue(1, "STATUS").toInt(), 10);

    // Pointing supplier 1 at deadPort makes the next call fail while connecting.
    exec("UPDATE DOBAVITELJ SET PORT = " + QString::number(deadPort) + " WHERE SIFRA = 1");
    EXPECT_TRUE(dm.getStatusNarocila(1, progress).startsWith(QStringLiteral("odpri_q: Napaka pri klicu servisa")));
}

TEST_F(StatusRefresh, TwoDigitYearsReadAndADateThatDoesNotReadStopsNothing) {
    addOrder(1, 1, 1, {5, 6});
    addOrder(2, 1, 1, {1});
    ASSERT_EQ(dm.SyncData(1, -1), kOK);
    const QString st1 = headerValue(1, "STEVILKA").toString();
    const QString st2 = headerValue(2, "STEVILKA").toString();
    exec("UPDATE ZJ_NAR_KUPCI_KNJ SET PREDVID_DOBAVA = '2027-01-01'");
    // The first order's second date is no date; the orders after it are refreshed all the same.
    server().setOrderInfo(st1, QString::number(year), {2, QString(), QStringLiteral("1;2"), QStringLiteral("3.02.27;32.13.27")});
    server().setOrderInfo(st2, QString::number(year), {2, QString(), QStringLiteral("4"), QStringLiteral("3.2.27")});

    EXPECT_EQ(dm.getStatusNarocila(1, progress),
              QStringLiteral("Datumov dobave ni bilo mogoče prebrati, vrstice so obdržale svoj datum: \"32.13.27\" "
                             "(naročilo %1/%2).")
                  .arg(st1)
                  .arg(year));
    EXPECT_EQ(lineValue(100, "PREDVID_DOBAVA").toDate(), QDate(2027, 2, 3));
    EXPECT_EQ(lineValue(101, "PREDVID_DOBAVA").toDate(), QDate(2027, 1, 1));
    EXPECT_DOUBLE_EQ(lineValue(101, "KOLICINA_DOBAVLJENA").toDouble(), 2.0);
    EXPECT_EQ(headerValue(2, "STATUS").toInt(), 20);
    EXPECT_EQ(lineValue(200, "PREDVID_DOBAVA").toDate(), QDate(2027, 2, 3));
    EXPECT_DOUBLE_EQ(lineValue(200, "KOLICINA_DOBAVLJENA").toDouble(), 4.0);
    EXPECT_FALSE(progress.barVisible);
}

TEST_F(StatusRefresh, AQuantityWithoutTheRegionalSeparatorIsAnErrorThatLeavesItsOrderAsItWas) {
    addOrder(1, 1, 1, {5});
    addOrder(2, 1, 1, {6, 7});
    ASSERT_EQ(dm.SyncData(1, -1), kOK);
    // Order 1's quantity 1,5 reads with the Slovenian comma.
    server().setOrderInfo(headerValue(1, "STEVILKA").toString(), QString::number(year),
                          {2, QStringLiteral("prvo"), QStringLiteral("1,5"), QString()});
    server().setOrderInfo(headerValue(2, "STEVILKA").toString(), QString::number(year),
                          {2, QStringLiteral("drugo"), QStringLiteral("2;1.5"), QString()});
    EXPECT_THROW(dm.getStatusNarocila(1, progress), std::exception);
    EXPECT_FALSE(progress.barVisible);
    // The order before keeps what it got.
    EXPECT_EQ(headerValue(1, "STATUS").toInt(), 20);
    EXPECT_EQ(headerValue(1, "BESEDILO").toString(), QStringLiteral("prvo"));
    EXPECT_DOUBLE_EQ(lineValue(100, "KOLICINA_DOBAVLJENA").toDouble(), 1.5);
    // The failing order: neither its header nor its first line was stored.
    EXPECT_EQ(headerValue(2, "STATUS").toInt(), 10);
    EXPECT_EQ(headerValue(2, "BESEDILO").toString(), QStringLiteral("Opomba"));
    EXPECT_TRUE(lineValue(200, "KOLICINA_DOBAVLJENA").isNull());
    EXPECT_TRUE(lineValue(201, "KOLICINA_DOBAVLJENA").isNull());
}

using ServerLookups = Orders;

TEST_F(ServerLookups, OpenLinesAndPictures) {
    // rez starts as 'x' so the check below shows the call overwrites it.
    QString rez = QStringLiteral("x");
    // Before any order is sent, the open-lines text is empty and the result is OK.
    EXPECT_EQ(dm.GetOdprtePostavke(1, rez), QString());
    EXPECT_EQ(rez, kOK);
    addOrder(1, 1, 1, {5});
    ASSERT_EQ(dm.SyncData(1, -1), kOK);
    EXPECT_FALSE(dm.GetOdprtePostavke(1, rez).isEmpty());

    // The picture comes back as a variant holding a stream that must decode as a JPEG image.
    const var::Variant picture = dm.GetImage(1, QStringLiteral("000001"), rez);
    EXPECT_EQ(rez, kOK);
    const auto stream = VariantToStream(picture);
    ASSERT_TRUE(stream);
    EXPECT_FALSE(QImage::fromData(stream->data(), "JPEG").isNull());

    // An unknown article gives a NULL variant and a result other than OK.
    const var::Variant none = dm.GetImage(1, QStringLiteral("NI"), rez);
    EXPECT_NE(rez, kOK);
    EXPECT_TRUE(none.isNull());

    testserver::Control c;
    c.rezText = QStringLiteral("Ni dostopa.");
    steer(c);
    // A refusal gives an empty text, with the refusal in rez.
    EXPECT_EQ(dm.GetOdprtePostavke(1, rez), QString());
    EXPECT_EQ(rez, QStringLiteral("Ni dostopa."));
}

// One order goes through every stage: catalogue load, local entry, marking, sending and
// confirmation.
TEST_F(Orders, RoadOfAnOrderFromCatalogueToConfirmation) {
    ASSERT_EQ(dm.PrenosSifrantov(1, progress, QString()), kOK);
    const int id = dm.GetNextGenID(QStringLiteral("ZJ_NAR_KUPCI_GEN"));
    addOrder(id, 1, 0, {});
    // Lines are taken from the loaded catalogue, two articles with quantity 2 each, numbered by
    // the line generator.
    data::Query line(dm.ADConnection, QStringLiteral("INSERT INTO ZJ_NAR_KUPCI_KNJ (AUTO_ID, ID_ZJ_NAR_KUPCI, SIFRA, KOLICINA) "
                                                     "SELECT GEN_ID(ZJ_NAR_KUPCI_KNJ_GEN, 1), :ID, SIFRA, 2 FROM ZJ_ARTIKEL "
                                                     "WHERE SIFRA_DOBAVITELJ = 1 AND SIFRA IN ('000003', '000004')"));
    line.setParam("ID", id);
    line.execSQL();
    // Marking the order with status 1 is what lets SyncData send it.
    exec(QStringLiteral("UPDATE ZJ_NAR_KUPCI SET STATUS = 1 WHERE ID_ZJ_NAR_KUPCI = %1").arg(id));

    ASSERT_EQ(dm.SyncData(1, id), kOK);
    EXPECT_EQ(headerValue(id, "STATUS").toInt(), 10);
    const QString stevilka = headerValue(id, "STEVILKA").toString();
    EXPECT_FALSE(stevilka.isEmpty());
    EXPECT_FALSE(headerValue(id, "DATUM_POSLANO").isNull());

    const QString d = QStringLiteral("1.3.2027");
    // The quantities 2 and 1,5 go to the two lines in AUTO_ID order, and 1.3.2027 to both dates.
    server().setOrderInfo(stevilka, QString::number(year),
                          {2, QStringLiteral("Potrjeno."), QStringLiteral("2;1,5"), d + u';' + d});
    ASSERT_EQ(dm.getStatusNarocila(1, progress), kOK);
    EXPECT_EQ(headerValue(id, "STATUS").toInt(), 20);
    EXPECT_EQ(headerValue(id, "BESEDILO").toString(), QStringLiteral("Potrjeno."));
    data::Query lines(dm.ADConnection, QStringLiteral("SELECT KOLICINA_DOBAVLJENA, PREDVID_DOBAVA FROM ZJ_NAR_KUPCI_KNJ "
                                                      "WHERE ID_ZJ_NAR_KUPCI = :ID ORDER BY AUTO_ID"));
    lines.setParam("ID", id);
    lines.open();
    ASSERT_EQ(lines.recordCount(), 2);
    EXPECT_DOUBLE_EQ(lines.value(0, 0).toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(lines.value(1, 0).toDouble(), 1.5);
    EXPECT_EQ(lines.value(1, 1).toDate(), QDate(2027, 3, 1));
}

} // namespace
