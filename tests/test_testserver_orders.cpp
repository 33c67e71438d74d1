// The test server's answers about orders and pictures, through the real wire: sending orders with
// their numbering, the state of an order, the open lines and an article's picture.

#include "OrderFunctionsFixture.h"

#include <QImage>

namespace {

// ---- DBSYNCDATA ----

TEST_F(OrderFunctions, SendingNumbersEachOrderFromTheRangeAndAnswersStatusSent) {
    // Each order in a send takes the next free number of the range, and every row answers status
    // 10. Orders 501 and 502 in range 100..199 become "100" and "101".
    QString rez;
    EXPECT_EQ(send(kYear, Orders({501, 502}), 100, 199, rez),
              (std::vector<AnswerRow>{{501, 10, "100", kYear}, {502, 10, "101", kYear}}));
    EXPECT_EQ(rez, "OK");

    // The answer is a saved dataset of exactly these fields.
    const Variant bytes = call("DBSYNCDATA", syncParams(Orders({503}), 100, 199), rez);
    ASSERT_EQ(bytes.kind(), var::Kind::ByteArray);
    data::MemTable answer;
    answer.setData(bytes);
    // The answer's schema is fixed: three integers and STEVILKA as a string of width 8.
    EXPECT_EQ(answer.fieldDefs(), (std::vector<data::FieldDef>{{"ID_ZJ_NAR_KUPCI", FieldType::Integer, 0},
                                                                {"STATUS", FieldType::Integer, 0},
                                                                {"STEVILKA", FieldType::String, 8},
                                                                {"LETO", FieldType::Integer, 0}}));
    EXPECT_EQ(answer.fieldByName("STEVILKA").asString(), "102");
}

// Counters are kept per year, partner and range. Tracing: 2026 takes 100 and 101, then 2027
// restarts at 100. Back in 2026 the same range continues at 102 and 103, while range 500..599 has
// its own counter. The last argument 1 selects another partner with its own counter. Finally 2026
// resumes at 104.
TEST_F(OrderFunctions, NumbersRunOnPerYearPartnerAndRange) {
    EXPECT_EQ(numbers(2026, {1, 2}, 100, 199), (std::vector<QString>{"100", "101"}));
    EXPECT_EQ(numbers(2027, {3}, 100, 199), (std::vector<QString>{"100"})) << "a new year starts the range again";
    EXPECT_EQ(numbers(2026, {4, 5}, 100, 199), (std::vector<QString>{"102", "103"}));
    EXPECT_EQ(numbers(2026, {6}, 500, 599), (std::vector<QString>{"500"})) << "another range of the same year";
    EXPECT_EQ(numbers(2026, {7}, 100, 199, 1), (std::vector<QString>{"100"})) << "another partner";
    EXPECT_EQ(numbers(2026, {8}, 100, 199), (std::vector<QString>{"104"}));
    EXPECT_EQ(numbers(2026, {}, 100, 199), (std::vector<QString>{})) << "no orders: an empty answer";
}

// Nothing is steered, so the server uses today's year. The year is read before and after the call
// so a New Year's midnight between them cannot fail the test.
TEST_F(OrderFunctions, WithoutASteeredYearOrdersAreNumberedInTheCurrentYear) {
    const int before = QDate::currentDate().year();
    QString rez;
    const Variant bytes = call("DBSYNCDATA", syncParams(Orders({10}), 1, 5), rez);
    const int after = QDate::currentDate().year();
    ASSERT_EQ(rez, "OK");
    data::MemTable answer;
    answer.setData(bytes);
    EXPECT_EQ(answer.fieldByName("STEVILKA").asString(), "1");
    const int year = answer.fieldByName("LETO").asInteger();
    EXPECT_TRUE(year == before || year == after) << year;
}

// Range 100..101 holds two numbers, so a send of three is refused as a whole and no order is kept.
TEST_F(OrderFunctions, AnExhaustedRangeRefusesTheWholeSendAndKeepsNothing) {
    QString rez;
    EXPECT_FALSE(send(kYear, Orders({1, 2, 3}), 100, 101, rez));
    EXPECT_EQ(rez, "Obseg številk naročil je izčrpan.");
    EXPECT_TRUE(server().receivedOrders().empty());

    // Two orders use up the range exactly; one more is then refused. Range 7..6 has a first number
    // above the last and holds no numbers at all.
    EXPECT_EQ(numbers(kYear, {1, 2}, 100, 101), (std::vector<QString>{"100", "101"}));
    EXPECT_FALSE(send(kYear, Orders({3}), 100, 101, rez));
    EXPECT_EQ(rez, "Obseg številk naročil je izčrpan.");
    EXPECT_FALSE(send(kYear, Orders({3}), 7, 6, rez)) << "a range with no numbers at all";
    EXPECT_EQ(rez, "Obseg številk naročil je izčrpan.");
    EXPECT_EQ(server().receivedOrders().size(), 2u);
}

// Lines are matched to headers by order key. Within an order they are sorted by their line key, so
// 71 comes before 75 even though 75 was appended first.
TEST_F(OrderFunctions, TheServerKeepsEachOrderWithItsOwnLinesInLineKeyOrder) {
    Orders o;
    o.headers.appendRow({41, QVariant(), 3, QVariant(), QDate(kYear, 5, 6), "KOM", 2, 1, "Dostava zjutraj"});
    o.headers.appendRow({42, QVariant(), 3, QVariant(), QVariant(), QVariant(), QVariant(), 1, QVariant()});
    o.headers.appendRow({43, QVariant(), 3, QVariant(), QDate(kYear, 5, 7), "KOM", 1, 1, QString()});
    // A header with a NULL key is dropped and takes no number, which is why only three numbers are
    // answered.
    addHeader(o.headers, QVariant()); // a row without a key is no order
    o.lines.appendRow({42, 75, demoArticle(2).sifra, 1.5, "prva"});
    o.lines.appendRow({41, 72, demoArticle(3).sifra, 3.0, QString()});
    o.lines.appendRow({42, 71, demoArticle(4).sifra, 2.0, "čez vikend"});
    // An all-NULL line is ignored; it is what an outer join yields for an order without lines.
    o.lines.appendRow({QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}); // order 43 has no lines
    // A line whose order key matches no sent header is dropped rather than refusing the send.
    o.lines.appendRow({99, 80, demoArticle(5).sifra, 1.0, QString()}); // of no order sent here
    QString rez;
    const auto answer = send(kYear, o, 300, 399, rez);
    ASSERT_EQ(rez, "OK");
    EXPECT_EQ(answer, (std::vector<AnswerRow>{{41, 10, "300", kYear}, {42, 10, "301", kYear}, {43, 10, "302", kYear}}));

    const auto kept = server().receivedOrders();
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].partner, kPartner);
    EXPECT_EQ(kept[0].stevilka, "300");
    EXPECT_EQ(kept[0].leto, kYear);
    EXPECT_EQ(kept[0].idZjNarKupci, 41);
    EXPECT_EQ(kept[0].skladisce, 1);
    EXPECT_EQ(kept[0].datum, QDate(kYear, 5, 6));
    EXPECT_EQ(kept[0].prodajalna, 2);
    EXPECT_EQ(kept[0].besedilo, "Dostava zjutraj");
    EXPECT_EQ(kept[0].lines, (std::vector<ReceivedLine>{{72, demoArticle(3).sifra, 3.0, QString()}}));

    EXPECT_EQ(kept[1].idZjNarKupci, 42);
    // Order 42 was sent with NULL date and outlet, and they are kept as an invalid date and an
    // empty outlet.
    EXPECT_FALSE(kept[1].datum.isValid());
    EXPECT_FALSE(kept[1].prodajalna);
    EXPECT_EQ(kept[1].lines, (std::vector<ReceivedLine>{{71, demoArticle(4).sifra, 2.0, "čez vikend"},
                                                        {75, demoArticle(2).sifra, 1.5, "prva"}}));
    EXPECT_EQ(kept[2].idZjNarKupci, 43);
    EXPECT_TRUE(kept[2].lines.empty());
}

// A dataset stream as the client packs it: the saved selection as a byte array.
Variant packed(const data::Query& selection) {
    data::MemTable t;
    t.loadFromQuery(selection);
    io::MemoryStream stream;
    t.saveToStream(stream);
    Variant bytes;
    StreamToVariant(stream, bytes);
    return bytes;
}

// Builds the datasets from the client's own tables and queries instead of the fixture's Orders, so
// the server is shown to read the client's real format.
TEST_F(OrderFunctions, TheServerReadsWhatTheClientsOwnSelectionsSave) {
    testdb::TempDatabase local;
    data::Connection c(local.params());
    data::Query q(c, QStringLiteral(
        "INSERT INTO ZJ_NAR_KUPCI (ID_ZJ_NAR_KUPCI, SIFRA_DOBAVITELJ, DATUM, KOMERCIALIST, PRODAJALNA, STATUS, BESEDILO) "
        "VALUES (:ID, 1, '2026-02-03', 'K1', 2, 1, :BESEDILO)"));
    for (const auto& [id, note] : {std::pair{7, "Prosim hitro."}, std::pair{8, ""}}) {
        q.setParam("ID", id);
        q.setParam("BESEDILO", QString::fromUtf8(note));
        q.execSQL();
    }
    q.setSQL(QStringLiteral("INSERT INTO ZJ_NAR_KUPCI_KNJ (AUTO_ID, ID_ZJ_NAR_KUPCI, SIFRA, KOLICINA, ATEXT) "
                            "VALUES (:AUTO_ID, 7, :SIFRA, :KOLICINA, :ATEXT)"));
    for (const auto& [autoId, article, kolicina, note] :
         {std::tuple{31, 2, 2.5, "rdeče"}, std::tuple{30, 9, 1.0, ""}}) {
        q.setParam("AUTO_ID", autoId);
        q.setParam("SIFRA", demoArticle(article).sifra);
        q.setParam("KOLICINA", kolicina);
        q.setParam("ATEXT", QString::fromUtf8(note));
        q.execSQL();
    }
    data::Query headers(c, QStringLiteral("select * from ZJ_NAR_KUPCI where STATUS = 1 and SIFRA_DOBAVITELJ = 1"));
    headers.open();
    // Order 8 has no lines: the outer join gives it one line whose fields are all NULL.
    data::Query lines(c, QStringLiteral("select kk.* from ZJ_NAR_KUPCI k left join ZJ_NAR_KUPCI_KNJ kk on "
                                        "k.ID_ZJ_NAR_KUPCI = kk.ID_ZJ_NAR_KUPCI where k.STATUS = 1 and "
                                        "k.SIFRA_DOBAVITELJ = 1"));
    lines.open();

    // Steering fixes the numbering year because this test calls DBSYNCDATA directly.
    steer(inYear(kYear));
    QString rez;
    const Variant answer = call("DBSYNCDATA",
                                Variant::array({packed(headers), packed(lines), Variant(3), Variant(20), Variant(29)}), rez);
    ASSERT_EQ(rez, "OK");
    data::MemTable rows;
    rows.setData(answer);
    EXPECT_EQ(rows.recordCount(), 2);

    const auto kept = server().receivedOrders();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].idZjNarKupci, 7);
    EXPECT_EQ(kept[0].stevilka, "20");
    EXPECT_EQ(kept[0].skladisce, 3);
    EXPECT_EQ(kept[0].datum, QDate(2026, 2, 3));
    EXPECT_EQ(kept[0].prodajalna, 2);
    EXPECT_EQ(kept[0].besedilo, "Prosim hitro.");
    EXPECT_EQ(kept[0].lines, (std::vector<ReceivedLine>{{30, demoArticle(9).sifra, 1.0, QString()},
                                                        {31, demoArticle(2).sifra, 2.5, "rdeče"}}));
    EXPECT_EQ(kept[1].idZjNarKupci, 8);
    EXPECT_EQ(kept[1].stevilka, "21");
    // Order 8 still takes the next number, 21, even though its only line from the outer join is
    // all NULL.
    EXPECT_TRUE(kept[1].lines.empty());
}

TEST_F(OrderFunctions, ResetForgetsTheOrdersReceived) {
    EXPECT_EQ(numbers(kYear, {1}, 100, 199), (std::vector<QString>{"100"}));
    // reset clears the counters as well as the kept orders, so the same send gets "100" again.
    server().reset();
    EXPECT_TRUE(server().receivedOrders().empty());
    EXPECT_EQ(numbers(kYear, {1}, 100, 199), (std::vector<QString>{"100"}));
}

struct RefusedSendCase {
    const char* name;
    // A function, so each case builds its Variant when the test runs rather than when the suite is
    // instantiated.
    std::function<Variant()> params;
    QString rez; // the start of the result text
};

class RefusedSend : public OrderFunctions, public testing::WithParamInterface<RefusedSendCase> {};

// After any refusal the answer is null and nothing is kept, and a following PING still answers. A
// bad send does not take the server down.
TEST_P(RefusedSend, AnswersAResultTextKeepsNothingAndServesOn) {
    steer(inYear(kYear));
    QString rez;
    EXPECT_TRUE(call("DBSYNCDATA", GetParam().params(), rez).isNull());
    EXPECT_TRUE(rez.startsWith(GetParam().rez)) << qPrintable(rez);
    EXPECT_TRUE(server().receivedOrders().empty());
    EXPECT_EQ(call("PING", Variant::null(), rez), Variant(QStringLiteral("PONG")));
}

// The one message for every structural fault: wrong type, wrong count, or an element of the wrong
// kind.
const QString kShape = QStringLiteral("DBSYNCDATA pričakuje polje petih elementov: glave in postavke naročil kot bajte, "
                                      "skladišče ter prvo in zadnjo številko obsega kot cela števila.");

// A valid send with element i replaced.
Variant sendWith(int i, const Variant& element) {
    Variant p = syncParams(Orders({1}), 100, 199);
    p.at(i) = element;
    return p;
}

// A saved table of one text field with one row.
Variant oneTextField(const char* name, const char* value) {
    data::MemTable t;
    t.addField(name, FieldType::String, 8);
    t.appendRow({value});
    return t.data();
}

QByteArray headerBytes() { return Orders({1}).headers.data().bytes(); }

// Shape faults all get kShape. Unreadable or malformed datasets are prefixed "Napaka pri branju
// naročil: ". A bad range quotes both ends; 100000000 is nine characters and so cannot fit an
// eight-character STEVILKA. A 30-character article code is refused only when the orders are saved.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedSend,
    testing::Values(
        RefusedSendCase{"Null", [] { return Variant::null(); }, kShape},
        RefusedSendCase{"Text", [] { return Variant(QStringLiteral("naročila")); }, kShape},
        RefusedSendCase{"ThreeElements",
                        [] { return Variant::array({Orders({1}).headers.data(), Orders({1}).lines.data(), Variant(1)}); },
                        kShape},
        RefusedSendCase{"HeadersAsText", [] { return sendWith(0, Variant(QStringLiteral("glave"))); }, kShape},
        RefusedSendCase{"LinesAsArray", [] { return sendWith(1, Variant::array({Variant(1)})); }, kShape},
        RefusedSendCase{"WarehouseAsText", [] { return sendWith(2, Variant(QStringLiteral("1"))); }, kShape},
        RefusedSendCase{"LastNumberNull", [] { return sendWith(4, Variant::null()); }, kShape},
        RefusedSendCase{"HeadersNotADataset",
                        [] { return sendWith(0, Variant::byteArray("to ni nabor podatkov")); },
                        "Napaka pri branju naročil: "},
        RefusedSendCase{"HeadersDamaged",
                        [] {
                            // XOR-ing a byte three from the end changes the stream without
                            // changing its length, so the reader must report damage rather than
                            // truncation.
                            QByteArray b = headerBytes();
                            b[b.size() - 3] = char(b[b.size() - 3] ^ 0x55);
                            return sendWith(0, Variant::byteArray(b));
                        },
                        "Napaka pri branju naročil: Podatkovni tok je poškodovan"},
        RefusedSendCase{"LinesTruncated",
                        [] { return sendWith(1, Variant::byteArray(Orders({1}).lines.data().bytes().left(30))); },
                        "Napaka pri branju naročil: Podatkovni tok je prikrajšan"},
        RefusedSendCase{"HeadersWithoutKeyField", [] { return sendWith(0, oneTextField("STEVILKA", "1")); },
                        "Napaka pri branju naročil: Polje 'ID_ZJ_NAR_KUPCI' ne obstaja."},
        RefusedSendCase{"KeyNotANumber", [] { return sendWith(0, oneTextField("ID_ZJ_NAR_KUPCI", "ena")); },
                        "Napaka pri branju naročil: 'ena' ni celo število (polje ID_ZJ_NAR_KUPCI)."},
        RefusedSendCase{"NegativeRange", [] { return sendWith(3, Variant(qint32(-5))); },
                        "Obseg številk naročil od -5 do 199 ni veljaven."},
        RefusedSendCase{"NumbersLongerThanEightCharacters", [] { return sendWith(4, Variant(qint32(100000000))); },
                        "Obseg številk naročil od 100 do 100000000 ni veljaven."},
        RefusedSendCase{"ArticleCodeTooLong",
                        [] {
                            Orders o({1});
                            o.lines.appendRow({1, 2, QString(30, 'X'), 1.0, QString()});
                            return syncParams(o, 100, 199);
                        },
                        "Napaka pri shranjevanju naročil: "}),
    CaseName());

// ---- DBGETNAROCILOINFO ----

Variant stateParams(const QString& stevilka, const QString& leto) {
    // Number and year both travel as text; integers are refused (see StateIntegers).
    return Variant::array({Variant(stevilka), Variant(leto)});
}

// The state answer has four elements: an int32 code, the note, the quantities text and the dates
// text.
Variant stateAnswer(qint32 code, const char* note, const char* quantities, const char* dates) {
    return Variant::array({Variant(code), Variant(QString::fromUtf8(note)), Variant(QString::fromUtf8(quantities)),
                           Variant(QString::fromUtf8(dates))});
}

// Order "100" has no info set, so it answers code 1 with three empty texts.
TEST_F(OrderFunctions, AReceivedOrderWithoutInfoAnswersCodeOneAndTheNoteItWasSentWith) {
    ASSERT_EQ(numbers(kYear, {1}, 100, 199), (std::vector<QString>{"100"}));
    QString rez;
    EXPECT_EQ(call("DBGETNAROCILOINFO", stateParams("100", "2026"), rez), stateAnswer(1, "", "", ""));
    EXPECT_EQ(rez, "OK");

    // The customer's rich text goes back as it came, so that a status refresh keeps it.
    ASSERT_TRUE(send(kYear, sending(Content{}, 2), 100, 199, rez));
    // The note comes from sending(Content{}, 2): the order is sent with Content's besedilo, and
    // the state answer returns it unchanged.
    EXPECT_EQ(call("DBGETNAROCILOINFO", stateParams("101", "2026"), rez),
              Variant::array({Variant(qint32(1)), Variant(Content{}.besedilo), Variant(QString()), Variant(QString())}));
    EXPECT_EQ(rez, "OK");
}

TEST_F(OrderFunctions, AnInfoSetForAnOrderIsAnsweredVerbatim) {
    ASSERT_EQ(numbers(kYear, {1, 2}, 100, 199), (std::vector<QString>{"100", "101"}));
    // Info set for "101" is answered as set, and "100" beside it keeps the default. Info for
    // "55"/"2020" is answered even though no such order was received.
    server().setOrderInfo("101", "2026", OrderInfo{2, "Potrjeno, del v četrtek.", "1,5;2", "3.2.2027;"});
    server().setOrderInfo("55", "2020", OrderInfo{7, "", "x", ""}); // an order the server never received
    QString rez;
    EXPECT_EQ(call("DBGETNAROCILOINFO", stateParams("101", "2026"), rez),
              stateAnswer(2, "Potrjeno, del v četrtek.", "1,5;2", "3.2.2027;"));
    EXPECT_EQ(rez, "OK");
    // The number is trimmed before lookup, so " 101 " finds order 101.
    EXPECT_EQ(call("DBGETNAROCILOINFO", stateParams(" 101 ", "2026"), rez),
              stateAnswer(2, "Potrjeno, del v četrtek.", "1,5;2", "3.2.2027;"))
        << "blanks around the number do not count";
    EXPECT_EQ(call("DBGETNAROCILOINFO", stateParams("100", "2026"), rez), stateAnswer(1, "", "", ""));
    EXPECT_EQ(call("DBGETNAROCILOINFO", stateParams("55", "2020"), rez), stateAnswer(7, "", "x", ""));
    EXPECT_EQ(rez, "OK");

    // reset also forgets the set info, so the order that was never received now does not exist.
    server().reset();
    EXPECT_TRUE(call("DBGETNAROCILOINFO", stateParams("55", "2020"), rez).isNull());
    EXPECT_EQ(rez, "Naročilo 55/2020 ne obstaja.");
}

// ---- DBGETODPRTEPOSTAVKE ----

TEST_F(OrderFunctions, OpenLinesListEveryLineOfThePartnersOrders) {
    QString rez;
    // With no orders the answer is still a one-element array, holding an empty text.
    EXPECT_EQ(call("DBGETODPRTEPOSTAVKE", Variant::null(), rez), Variant::array({Variant(QString())}));
    EXPECT_EQ(rez, "OK");

    Orders o;
    addHeader(o.headers, 1);
    addHeader(o.headers, 2);
    o.lines.appendRow({1, 11, demoArticle(3).sifra, 1.5, QString()});
    o.lines.appendRow({2, 21, "NI-V-KATALOGU", 4.0, QString()});
    o.lines.appendRow({1, 12, demoArticle(7).sifra, 3.0, QString()});
    ASSERT_TRUE(send(kYear, o, 100, 199, rez));
    // Order 5 goes to the other partner and takes its own "100", but its line must not appear in
    // this partner's list.
    ASSERT_EQ(numbers(kYear, {5}, 100, 199, 1), (std::vector<QString>{"100"})); // partner 18's line is not listed

    // Expected text for a catalogue article, e.g. order 100, article 3, amount "1,5".
    const auto line = [](int order, int article, const char* amount) {
        const auto a = demoArticle(article);
        return QStringLiteral("Naročilo %1/2026: %2 %3 × %4 %5").arg(order).arg(a.sifra, a.naziv, amount, a.enota);
    };
    // Lines are ordered by order number and then by line key. Amounts use a decimal comma and drop
    // a zero fraction (3.0 shows as "3"). A code not in the catalogue shows only the code and
    // amount, without name or unit.
    EXPECT_EQ(call("DBGETODPRTEPOSTAVKE", Variant::null(), rez),
              Variant::array({Variant(QStringList{line(100, 3, "1,5"), line(100, 7, "3"),
                                                  QStringLiteral("Naročilo 101/2026: NI-V-KATALOGU × 4")}
                                          .join('\n'))}));
    EXPECT_EQ(rez, "OK");
}

// ---- DBGETIMAGE ----

TEST_F(OrderFunctions, AnArticlesPictureIsAJpegFileOfItsOwnPicture) {
    const QString sifra = demoArticle(5).sifra;
    QString rez;
    const Variant answer = call("DBGETIMAGE", Variant(sifra), rez);
    ASSERT_EQ(rez, "OK");
    ASSERT_EQ(answer.kind(), var::Kind::ByteArray);
    const QByteArray file = answer.bytes();
    ASSERT_GT(file.size(), 4);
    // A JPEG file starts with the bytes FF D8 and ends with FF D9.
    EXPECT_EQ(quint8(file[0]), 0xFF);
    EXPECT_EQ(quint8(file[1]), 0xD8);
    EXPECT_EQ(quint8(file[file.size() - 2]), 0xFF);
    EXPECT_EQ(quint8(file[file.size() - 1]), 0xD9);

    // Converting to RGB888 makes each scan line width*3 packed bytes in the same layout as
    // pic.rgb, which the loop below relies on.
    const QImage image = QImage::fromData(file, "JPEG").convertToFormat(QImage::Format_RGB888);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(testserver::kPictureWidth, testserver::kPictureHeight));
    // The decoded picture is the article's picture, up to what JPEG loses.
    const auto pic = testserver::articlePicture(sifra);
    double difference = 0;
    for (int y = 0; y < pic.height; ++y) {
        const uchar* row = image.constScanLine(y);
        for (int i = 0; i < pic.width * 3; ++i)
            difference += std::abs(int(row[i]) - int(quint8(pic.rgb[(qsizetype(y) * pic.width) * 3 + i])));
    }
    // This is the mean absolute error per channel on the 0..255 scale. Below 4 allows JPEG loss
    // but rejects a different picture.
    EXPECT_LT(difference / (pic.width * pic.height * 3), 4.0);

    // The file must be byte-identical on a repeat call, and a different article must give
    // different bytes.
    EXPECT_EQ(call("DBGETIMAGE", Variant(sifra), rez).bytes(), file) << "the same article, the same file";
    EXPECT_NE(call("DBGETIMAGE", Variant(demoArticle(6).sifra), rez).bytes(), file) << "another article, another picture";
}

// ---- Refusals of the state, the open lines and the picture ----

struct RefusedCallCase {
    const char* name;
    const char* func;
    Variant params;
    const char* rez;
};

class RefusedCall : public OrderFunctions, public testing::WithParamInterface<RefusedCallCase> {};

// Both partners get an order first, so the lookups by number, year and partner have something to
// miss.
TEST_P(RefusedCall, AnswersNullAndAResultText) {
    // Partner 17 has 100/2026; partner 18 has 700/2026.
    ASSERT_EQ(numbers(kYear, {1}, 100, 199), (std::vector<QString>{"100"}));
    ASSERT_EQ(numbers(kYear, {2}, 700, 799, 1), (std::vector<QString>{"700"}));
    QString rez;
    EXPECT_TRUE(call(GetParam().func, GetParam().params, rez).isNull());
    EXPECT_EQ(rez, QString::fromUtf8(GetParam().rez));
}

const char* const kState = "DBGETNAROCILOINFO";
const char* const kStateShape = "DBGETNAROCILOINFO pričakuje polje dveh besedil: številko in leto naročila.";
const char* const kImage = "DBGETIMAGE";
const char* const kImageShape = "DBGETIMAGE pričakuje šifro artikla kot besedilo.";

// Lookups need the exact number, year and partner. A non-numeric, empty or oversized number is
// simply not found, with no other error. Wrong shapes get the shape text, DBGETODPRTEPOSTAVKE
// refuses any argument, and any unknown picture code is echoed back, even an empty one.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedCall,
    testing::Values(
        RefusedCallCase{"StateUnknownNumber", kState, stateParams("101", "2026"), "Naročilo 101/2026 ne obstaja."},
        RefusedCallCase{"StateOtherYear", kState, stateParams("100", "2025"), "Naročilo 100/2025 ne obstaja."},
        RefusedCallCase{"StateOtherPartnersOrder", kState, stateParams("700", "2026"), "Naročilo 700/2026 ne obstaja."},
        RefusedCallCase{"StateEmptyNumberAndYear", kState, stateParams("", ""), "Naročilo / ne obstaja."},
        RefusedCallCase{"StateNumberNotANumber", kState, stateParams("1x", "2026"), "Naročilo 1x/2026 ne obstaja."},
        RefusedCallCase{"StateNumberTooLarge", kState, stateParams("99999999999", "2026"),
                        "Naročilo 99999999999/2026 ne obstaja."},
        RefusedCallCase{"StateNull", kState, Variant::null(), kStateShape},
        RefusedCallCase{"StateOneElement", kState, Variant::array({Variant(QStringLiteral("100"))}), kStateShape},
        RefusedCallCase{"StateIntegers", kState, Variant::array({Variant(100), Variant(2026)}), kStateShape},
        RefusedCallCase{"StateNullYear", kState, Variant::array({Variant(QStringLiteral("100")), Variant::null()}),
                        kStateShape},
        RefusedCallCase{"OpenLinesWithAnArgument", "DBGETODPRTEPOSTAVKE", Variant(QStringLiteral("vse")),
                        "DBGETODPRTEPOSTAVKE ne sprejme argumenta."},
        RefusedCallCase{"ImageUnknownCode", kImage, Variant(QStringLiteral("NI-TAKEGA")),
                        "Slika artikla NI-TAKEGA ne obstaja."},
        RefusedCallCase{"ImageEmptyCode", kImage, Variant(QString()), "Slika artikla  ne obstaja."},
        RefusedCallCase{"ImageCodeLongerThanAnyArticle", kImage, Variant(QString(40, '1')),
                        "Slika artikla 1111111111111111111111111111111111111111 ne obstaja."},
        RefusedCallCase{"ImageCodeOutsideTheCodePage", kImage, Variant(QStringLiteral("漢字")),
                        "Slika artikla 漢字 ne obstaja."},
        RefusedCallCase{"ImageNull", kImage, Variant::null(), kImageShape},
        RefusedCallCase{"ImageNumber", kImage, Variant(qint32(5)), kImageShape},
        RefusedCallCase{"ImageArray", kImage, Variant::array({Variant(QStringLiteral("000005"))}), kImageShape}),
    CaseName());

// ---- Steering ----

struct WrongShapeCase {
    const char* name;
    const char* func;
    std::function<Variant()> params;
};

class WrongShape : public OrderFunctions, public testing::WithParamInterface<WrongShapeCase> {};

// With answerWrongShape set, a named function answers the text "napačna oblika" with rez "OK" and,
// for a send, keeps nothing.
TEST_P(WrongShape, EveryNamedFunctionAnswersATextWithOkAndDoesNothing) {
    testserver::Control c = inYear(kYear);
    c.answerWrongShape = true;
    steer(c);
    QString rez;
    EXPECT_EQ(call(GetParam().func, GetParam().params(), rez), Variant(QStringLiteral("napačna oblika")));
    EXPECT_EQ(rez, "OK");
    EXPECT_TRUE(server().receivedOrders().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrongShape,
    testing::Values(
        WrongShapeCase{"Sync", "DBSYNCDATA", [] { return syncParams(Orders({1}), 100, 199); }},
        WrongShapeCase{"State", "DBGETNAROCILOINFO", [] { return stateParams("100", "2026"); }},
        WrongShapeCase{"OpenLines", "DBGETODPRTEPOSTAVKE", [] { return Variant::null(); }},
        WrongShapeCase{"Image", "DBGETIMAGE", [] { return Variant(demoArticle(1).sifra); }},
        WrongShapeCase{"PartnerInfo", "DBGETPARTNERINFO", [] { return Variant::array({Variant(17), Variant(1)}); }},
        WrongShapeCase{"Ping", "PING", [] { return Variant::null(); }}),
    CaseName());

// answerWrongShape is set without a year. An unknown function is still refused, and a wrong
// password still gets the login refusal, so the account check comes before the steered answer.
TEST_F(OrderFunctions, WrongShapeLeavesTheAccountCheckAndUnknownFunctionsAlone) {
    testserver::Control c;
    c.answerWrongShape = true;
    steer(c);
    QString rez;
    EXPECT_TRUE(call("DBNEZNANO", Variant::null(), rez).isNull());
    EXPECT_EQ(rez, "Funkcija DBNEZNANO na tem strežniku ni na voljo.");

    auto connection = connect();
    TBrimoRemoteMethodsClient proxy(connection.get());
    EXPECT_TRUE(proxy.ExecuteFunc(kPartner, user(), ScrambleAndEncode(QStringLiteral("napak"), ScrambleKey), "DBGETIMAGE",
                                  Variant(demoArticle(1).sifra), rez, kSession)
                    .isNull());
    EXPECT_EQ(rez, "Napačno uporabniško ime ali geslo.");
}

// rezText replaces the result text of a send that would otherwise succeed.
TEST_F(OrderFunctions, ARezTextReplacesTheResultOfASend) {
    testserver::Control c = inYear(kYear);
    c.rezText = QStringLiteral("Strežnik je zaseden.");
    steer(c);
    QString rez;
    call("DBSYNCDATA", syncParams(Orders({1}), 100, 199), rez);
    EXPECT_EQ(rez, "Strežnik je zaseden.");
}

TEST_F(OrderFunctions, ARaisedErrorOrADroppedConnectionReachTheCallerAsErrors) {
    testserver::Control c;
    c.raiseError = QStringLiteral("Napaka strežnika.");
    steer(c);
    QString rez;
    // raiseError makes the call throw remote::RemoteError instead of returning a result text.
    EXPECT_THROW(call("DBGETIMAGE", Variant(demoArticle(1).sifra), rez), remote::RemoteError);
    // Control is reset before dropConnection is set, so the earlier raiseError does not also apply
    // to the second call.
    c = {};
    c.dropConnection = true;
    steer(c);
    EXPECT_THROW(call("DBGETNAROCILOINFO", stateParams("1", "2026"), rez), remote::RemoteError);
}

} // namespace
