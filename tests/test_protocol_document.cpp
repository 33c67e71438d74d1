// The worked examples of docs/protocol.md are the bytes our own codec makes: each example in the
// document, marked "<!-- worked example: NAME -->" before its code block, is made here again with
// the client's and the server's code and compared, so the document cannot drift from the code. A
// "hex" block holds bytes as pairs of hex digits ("#" starts a note to the end of the line); a
// "text" block holds lines compared word by word.

#include "ProtocolDocument.h"
#include "StoreFixture.h"

#include "platform/data/MemTable.h"
#include "platform/remote/Wire.h"
#include "platform/text/Cp1250.h"
#include "serverlink/SessionGuid.h"
#include "serverlink/q_enkripcija.h"
#include "store/StoreRules.h"
#include "testserver/Unscramble.h"

#include <QFile>
#include <QRegularExpression>

#include <functional>
#include <map>

#include <gtest/gtest.h>

namespace {

using namespace protocoldoc;
using remote::ParamDirection;
using remote::ParamInfo;
using remote::ParamKind;
using remote::Value;
using var::Variant;

QString hexLines(const QByteArray& bytes) {
    QString out;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out += QStringLiteral("%1").arg(quint8(bytes[i]), 2, 16, QLatin1Char('0')) +
               ((i % 16 == 15 || i + 1 == bytes.size()) ? QStringLiteral("\n") : QStringLiteral(" "));
    return out;
}

QString hex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex(' '));
}

QString hex16(quint16 v) {
    return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0'));
}

// The columns of every table marked "<!-- columns: NAME -->": per row of the markdown table after the
// marker, the column's name, its field type's number and its size, as "NAME TYPE SIZE".
std::map<QString, QStringList> documentColumns() {
    const QStringList lines = documentText().split(QLatin1Char('\n'));
    static const QRegularExpression marker(QStringLiteral("^<!-- columns: ([a-z0-9-]+) -->$"));
    static const QRegularExpression row(QStringLiteral("^\\|\\s*\\d+\\s*\\|\\s*`?(\\w+)`?\\s*\\|\\s*(\\d+)[^|]*\\|\\s*(\\d+)"));
    std::map<QString, QStringList> out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto m = marker.match(lines[i].trimmed());
        if (!m.hasMatch())
            continue;
        QStringList& columns = out[m.captured(1)];
        for (qsizetype k = i + 1; k < lines.size() && (lines[k].trimmed().isEmpty() || lines[k].startsWith(u'|')); ++k)
            if (const auto r = row.match(lines[k]); r.hasMatch())
                columns << r.captured(1) + QLatin1Char(' ') + r.captured(2) + QLatin1Char(' ') + r.captured(3);
    }
    return out;
}

// The parameter lists of the tables marked "<!-- parameters: NAME -->", by method, each parameter
// as "ORDINAL NAME KIND DIRECTION": a table of one method (NAME is the method; its rows begin with
// the ordinal, the name, the kind and the direction's number), or a table of several (one row per
// method: its name, then "ORDINAL `NAME` KIND DIRECTION" separated by commas).
std::map<QString, QStringList> documentParameters() {
    const QStringList lines = documentText().split(QLatin1Char('\n'));
    static const QRegularExpression marker(QStringLiteral("^<!-- parameters: ([A-Za-z0-9-]+) -->$"));
    static const QRegularExpression single(
        QStringLiteral("^\\|\\s*(\\d+)\\s*\\|\\s*`(\\w+)`\\s*\\|\\s*(\\d)\\s*\\|\\s*(\\d)"));
    static const QRegularExpression method(QStringLiteral("^\\|\\s*`(\\w+)`\\s*\\|(.*)\\|\\s*$"));
    static const QRegularExpression parameter(QStringLiteral("^(\\d+) `(\\w+)` (\\d) (\\d)$"));
    std::map<QString, QStringList> out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto m = marker.match(lines[i].trimmed());
        if (!m.hasMatch())
            continue;
        for (qsizetype k = i + 1; k < lines.size() && lines[k].startsWith(u'|'); ++k) {
            if (const auto r = single.match(lines[k]); r.hasMatch()) {
                out[m.captured(1)] << QStringList{r.captured(1), r.captured(2), r.captured(3), r.captured(4)}.join(u' ');
            } else if (const auto r = method.match(lines[k]); r.hasMatch()) {
                for (const QString& item : r.captured(2).split(QLatin1Char(','))) {
                    const auto p = parameter.match(item.trimmed());
                    EXPECT_TRUE(p.hasMatch()) << "not a parameter: " << item.toStdString();
                    out[r.captured(1)] << QStringList{p.captured(1), p.captured(2), p.captured(3), p.captured(4)}.join(u' ');
                }
            }
        }
    }
    return out;
}

QStringList columnsOf(const data::MemTable& t) {
    QStringList out;
    for (const data::FieldDef& f : t.fieldDefs())
        out << QStringLiteral("%1 %2 %3").arg(f.name).arg(int(f.type)).arg(f.size);
    return out;
}

// ---- the examples, made with the project's code

const QString kUser = QStringLiteral("trgovina");
const QString kPassword = QStringLiteral("čebela7");
const QString kGroupQuery = QStringLiteral("select SIFRA, NAZIV from ZJ_GRUPA WHERE SIFRA is not null");

QString scrambled(const QString& plain) {
    return ScrambleAndEncode(plain, ScrambleKey);
}

// Byte by byte: the running value, the mask, the scrambled byte and the next running value.
QString scrambleTrace(const QString& plain) {
    const QByteArray bytes = text::encodeCp1250BestFit(plain);
    QString out = QStringLiteral("byte plain R mask scrambled next-R\n");
    quint16 r = ScrambleKey;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const quint8 mask = ScrambleMask(r);
        const quint8 out8 = quint8(bytes[i]) ^ mask;
        const quint16 next = NextScrambleValue(r, out8);
        out += QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                   .arg(i)
                   .arg(hex(bytes.mid(i, 1)), hex16(r), hex(QByteArray(1, char(mask))), hex(QByteArray(1, char(out8))),
                        hex16(next));
        r = next;
    }
    return out;
}

QString scrambleSummary(const QString& plain) {
    const QByteArray bytes = text::encodeCp1250BestFit(plain);
    return QStringLiteral("plain: %1\nCP1250: %2\nscrambled: %3\nencoded: %4\n")
        .arg(plain, hex(bytes), hex(ScrambleText(bytes, ScrambleKey)), scrambled(plain));
}

QByteArray framed(const remote::Message& m) {
    return remote::frame(remote::encodeMessage(m));
}

remote::Execute pingExecute() {
    return remote::Execute{1,
                           {Value::int32(17), Value::wideString(scrambled(kUser)),
                            Value::wideString(scrambled(QStringLiteral("geslo123"))), Value::wideString("PING"),
                            Value::variant(Variant::null()), Value::wideString("OK"),
                            Value::wideString(QString::fromUtf16(SessionGuid)), Value()}};
}

remote::Result pingResult() {
    return remote::Result{{Value(), Value(), Value(), Value(), Value(), Value::wideString("OK"), Value(),
                           Value::variant(Variant(QStringLiteral("PONG")))}};
}

QByteArray groupsDataset() {
    data::MemTable t;
    t.addField(QStringLiteral("SIFRA"), data::FieldType::String, 18);
    t.addField(QStringLiteral("NAZIV"), data::FieldType::String, 40);
    t.appendRow({QStringLiteral("01"), QStringLiteral("Pijače")});
    t.appendRow({QStringLiteral("02"), QVariant()});
    return t.data().bytes();
}

QByteArray syncAnswerDataset() {
    data::MemTable t;
    t.addField(QStringLiteral("ID_ZJ_NAR_KUPCI"), data::FieldType::Integer);
    t.addField(QStringLiteral("STATUS"), data::FieldType::Integer);
    t.addField(QStringLiteral("STEVILKA"), data::FieldType::String, 8);
    t.addField(QStringLiteral("LETO"), data::FieldType::Integer);
    t.appendRow({7, 10, QStringLiteral("1001"), 2027});
    return t.data().bytes();
}

QString julianDays() {
    QString out = QStringLiteral("date Julian-day\n");
    for (const QDate& d : {QDate(1899, 12, 30), QDate(1970, 1, 1), QDate(2000, 1, 1), QDate(2027, 2, 3)})
        out += d.toString(Qt::ISODate) + QLatin1Char(' ') + QString::number(d.toJulianDay()) + QLatin1Char('\n');
    return out;
}

// How the client reads the lists of the status answer on a few regional settings: per item, the
// number or the date, "empty" for an empty date item (the line keeps its date), "none" for one that
// does not read.
QString regionalReadings() {
    struct Case {
        const char* locale;
        bool date;
        const char* list;
    };
    const Case cases[] = {{"sl_SI", false, "1,5;2;-0,25"}, {"sl_SI", false, "1.5;1.234;"},
                          {"en_US", false, "1.5;2"},       {"de_DE", false, "2,5"},
                          {"sl_SI", true, "3.2.2027;03.02.27;3.2.27"}, {"sl_SI", true, "\"3. 2. 2027\";;2027-02-03"},
                          {"sl_SI", true, "3. 2. 2027"},   {"en_US", true, "2/3/2027;3.2.2027"},
                          {"de_DE", true, "3.2.2027"},     {"C", false, "2.5;2,5;2"},
                          {"C", true, "\"3 Feb 2027\";3Feb2027;3.2.2027"}};
    QString out = QStringLiteral("settings kind list -> items\n");
    for (const Case& c : cases) {
        const QLocale locale{QLatin1String(c.locale)};
        QStringList read;
        for (const QString& item : splitList(QString::fromUtf8(c.list))) {
            if (item.isEmpty() && c.date) {
                read << QStringLiteral("empty");
            } else if (c.date) {
                const QDate d = regionalDate(item, locale);
                read << (d.isValid() ? d.toString(Qt::ISODate) : QStringLiteral("none"));
            } else {
                try {
                    read << QString::number(Variant(item).toDouble(locale));
                } catch (const var::VariantError&) {
                    read << QStringLiteral("none");
                }
            }
        }
        out += QStringLiteral("%1 %2 %3 -> %4\n")
                   .arg(QLatin1String(c.locale), c.date ? QStringLiteral("date") : QStringLiteral("quantity"),
                        QString::fromUtf8(c.list), read.join(u' '));
    }
    return out;
}

struct Example {
    QString kind;
    std::function<QString()> text;     // for "text"
    std::function<QByteArray()> bytes; // for "hex"
};

const std::map<QString, Example>& examples() {
    static const std::map<QString, Example> all{
        {"scramble-trace", {"text", [] { return scrambleTrace(kUser); }, {}}},
        {"scramble-user", {"text", [] { return scrambleSummary(kUser); }, {}}},
        {"scramble-password", {"text", [] { return scrambleSummary(kPassword); }, {}}},
        {"scramble-query", {"text", [] { return QStringLiteral("encoded: ") + scrambled(kGroupQuery); }, {}}},
        {"julian-days", {"text", julianDays, {}}},
        {"regional-lists", {"text", regionalReadings, {}}},
        {"scramble-groups", {"text", scrambleGroups, {}}},
        {"server-failures", {"text", serverFailures, {}}},
        {"kind-names", {"text", kindNames, {}}},
        {"dataset-memory", {"text", datasetMemory, {}}},
        {"hello", {"hex", {}, [] { return framed(remote::Hello{}); }}},
        {"welcome", {"hex", {}, [] { return framed(remote::Welcome{}); }}},
        {"prepare", {"hex", {}, [] { return framed(remote::Prepare{"TBrimoRemoteMethods.ExecuteFunc"}); }}},
        {"prepared", {"hex", {}, [] { return framed(remote::Prepared{1, executeFuncParams()}); }}},
        {"execute-ping", {"hex", {}, [] { return framed(pingExecute()); }}},
        {"result-ping", {"hex", {}, [] { return framed(pingResult()); }}},
        {"failure", {"hex", {}, [] { return framed(remote::Failure{"Strežnik ne pozna metode X."}); }}},
        {"variant-partner-args",
         {"hex", {}, [] { return remote::encodeMessage(remote::Result{{Value::variant(Variant::array({qint32(17), qint32(1)}))}}).mid(4); }}},
        {"variant-date-time",
         {"hex", {}, [] {
              return remote::encodeMessage(remote::Result{{Value::variant(Variant(QDateTime(QDate(2027, 2, 3), QTime(10, 30))))}}).mid(4);
          }}},
        {"dataset-groups", {"hex", {}, groupsDataset}},
        {"dataset-sync-answer", {"hex", {}, syncAnswerDataset}},
    };
    return all;
}

TEST(ProtocolDocument, EveryWorkedExampleIsWhatTheCodeMakes) {
    const auto document = documentExamples();
    for (const auto& [name, example] : examples()) {
        const QString expected =
            example.kind == QLatin1String("hex") ? hexLines(example.bytes()) : example.text();
        const auto found = document.find(name);
        if (found == document.end()) {
            ADD_FAILURE() << "docs/protocol.md lacks the worked example " << name.toStdString() << ":\n"
                          << expected.toStdString();
            continue;
        }
        ASSERT_EQ(found->second.kind, example.kind) << name.toStdString();
        if (example.kind == QLatin1String("hex"))
            EXPECT_EQ(bytesOf(found->second.body), example.bytes())
                << name.toStdString() << " should read:\n" << expected.toStdString();
        else
            EXPECT_EQ(wordsOf(found->second.body), wordsOf(expected))
                << name.toStdString() << " should read:\n" << expected.toStdString();
    }
    for (const auto& [name, block] : document)
        EXPECT_TRUE(examples().count(name) || name.startsWith(QLatin1String("query-")))
            << "no check for the worked example " << name.toStdString();
}

// The server's side reads the document's bytes back into what the client meant.
TEST(ProtocolDocument, TheServersSideReadsTheExamplesBack) {
    const auto document = documentExamples();
    ASSERT_TRUE(document.count("execute-ping") && document.count("scramble-password"));

    const QByteArray executeBytes = bytesOf(document.at("execute-ping").body);
    remote::FrameDecoder frames(remote::kMaxRequestFrame);
    frames.feed(executeBytes);
    const auto payload = frames.next();
    ASSERT_TRUE(payload.has_value());
    const remote::Message message = remote::decodeMessage(*payload);
    const auto* execute = std::get_if<remote::Execute>(&message);
    ASSERT_NE(execute, nullptr);
    for (size_t i = 0; i < execute->values.size(); ++i)
        if (execute->values[i].isSet())
            remote::checkKind(execute->values[i], executeFuncParams()[i], int(i), QStringLiteral("Odjemalec"));
    EXPECT_EQ(DecodeAndUnscramble(execute->values[1].asWideString(), ScrambleKey), kUser);
    EXPECT_EQ(DecodeAndUnscramble(execute->values[2].asWideString(), ScrambleKey), QStringLiteral("geslo123"));

    const QStringList words = wordsOf(document.at("scramble-password").body);
    ASSERT_EQ(words.indexOf("encoded:") + 2, words.size());
    EXPECT_EQ(DecodeAndUnscramble(words.last(), ScrambleKey), kPassword);

    data::MemTable groups;
    groups.setData(Variant::byteArray(bytesOf(document.at("dataset-groups").body)));
    ASSERT_EQ(groups.recordCount(), 2);
    EXPECT_EQ(groups.fieldByName(QStringLiteral("NAZIV")).asString(), QStringLiteral("Pijače"));
}

// The test server answers every method's prepare with the list the document gives.
class ProtocolDocumentMethods : public SupplierServerTest {};

TEST_F(ProtocolDocumentMethods, ParameterListsAreWhatTheServerPrepares) {
    const auto document = documentParameters();
    EXPECT_EQ(document.size(), 10u);
    const auto connection = connect();
    for (const char* name : {"DataModuleDestroy", "DataModuleCreate", "memSyncGlavaCalcFields", "memSyncPostavkaCalcFields",
                             "PrenesiDataSet", "ShraniDataSet", "ShraniDataSetVariant", "DobiNaslednjoSifro",
                             "OdpriLocalPovezavo", "ExecuteFunc"}) {
        auto command = connection->createCommand();
        command->setText(testserver::commandText(name));
        command->prepare();
        QStringList prepared;
        for (const remote::Parameter& p : command->parameters())
            prepared << QStringLiteral("%1 %2 %3 %4")
                            .arg(p.ordinal())
                            .arg(p.info().name)
                            .arg(int(p.info().kind))
                            .arg(int(p.info().direction));
        const auto found = document.find(QLatin1String(name));
        EXPECT_TRUE(found != document.end() && found->second == prepared)
            << "docs/protocol.md should give " << name << " the parameters:\n"
            << prepared.join(QLatin1Char('\n')).toStdString();
    }
}

// The local store against the test server: what the client sends is what the document says.
class ProtocolDocumentOrders : public StoreTest {};

// The query texts of the remote query are the document's, to the character.
TEST_F(ProtocolDocumentOrders, TheRemoteQueriesAreTheDocumentsTexts) {
    dm.setDobavitelj(1);
    const auto sentQuery = [&] {
        const auto call = server().lastCall();
        return call ? DecodeAndUnscramble(call->values[3].asWideString(), ScrambleKey).value_or(QString()) : QString();
    };
    std::map<QString, QString> sent;
    ASSERT_EQ(dm.OsveziArtikle(dm.Partner(), dm.Skladisce_zaloga(), progress, QString()), QStringLiteral("OK"));
    sent["query-articles"] = sentQuery();
    ASSERT_EQ(dm.OsveziGrupe(progress), QStringLiteral("OK"));
    sent["query-groups"] = sentQuery();
    ASSERT_EQ(dm.OsveziBlagovne(progress), QStringLiteral("OK"));
    sent["query-merchandise-groups"] = sentQuery();
    // One article goes without the free column, even when the settings name one.
    exec("UPDATE DOBAVITELJ SET PROSTO_C1 = 'OPOMBA' WHERE SIFRA = 1");
    ASSERT_EQ(dm.UpdateArtikelSPravimiPodatki(1, QStringLiteral("000017")), QStringLiteral("OK"));
    sent["query-one-article"] = sentQuery();

    const auto document = documentExamples();
    for (const auto& [name, text] : sent) {
        const auto found = document.find(name);
        EXPECT_TRUE(found != document.end() && found->second.kind == QLatin1String("sql") &&
                    found->second.body == text + QLatin1Char('\n'))
            << "docs/protocol.md should have the query " << name.toStdString() << ":\n" << text.toStdString();
    }
}


// The order streams that sending hands to the server have the columns the document lists.
TEST_F(ProtocolDocumentOrders, TheOrderStreamsHaveTheDocumentedColumns) {
    exec("INSERT INTO ZJ_NAR_KUPCI (ID_ZJ_NAR_KUPCI, SIFRA_DOBAVITELJ, STATUS, DATUM) VALUES (1, 1, 1, CURRENT_DATE)");
    exec("INSERT INTO ZJ_NAR_KUPCI_KNJ (AUTO_ID, ID_ZJ_NAR_KUPCI, SIFRA, KOLICINA) VALUES (1, 1, '000001', 2)");
    ASSERT_EQ(dm.SyncData(1, -1), QStringLiteral("OK"));
    const auto call = server().lastCall();
    ASSERT_TRUE(call.has_value());
    const Variant& params = call->values[4].asVariant();
    data::MemTable headers, lines;
    headers.setData(params.at(0));
    lines.setData(params.at(1));

    const auto document = documentColumns();
    for (const auto& [name, table] : {std::pair{"order-headers", &headers}, std::pair{"order-lines", &lines}}) {
        const auto found = document.find(QLatin1String(name));
        EXPECT_TRUE(found != document.end() && found->second == columnsOf(*table))
            << "docs/protocol.md should list the columns " << name << ":\n"
            << columnsOf(*table).join(QLatin1Char('\n')).toStdString();
    }
}

// An answer lost after the server kept the orders: the client shows them unsent, and the next
// sending delivers them again with the same keys; the server recognises the resend, keeps the order
// once and answers the number it gave it the first time.
TEST_F(ProtocolDocumentOrders, AnOrderWhoseAnswerIsLostIsKeptOnceAndKeepsItsFirstNumber) {
    exec("INSERT INTO ZJ_NAR_KUPCI (ID_ZJ_NAR_KUPCI, SIFRA_DOBAVITELJ, STATUS, DATUM, BESEDILO) "
         "VALUES (7, 1, 1, CURRENT_DATE, 'Dostava zjutraj')");
    exec("INSERT INTO ZJ_NAR_KUPCI_KNJ (AUTO_ID, ID_ZJ_NAR_KUPCI, SIFRA, KOLICINA) VALUES (70, 7, '000001', 2)");
    testserver::Control lost;
    lost.dropConnection = true;
    steer(lost);
    EXPECT_THROW(dm.SyncData(1, -1), remote::RemoteError);
    EXPECT_EQ(scalar("SELECT STATUS FROM ZJ_NAR_KUPCI WHERE ID_ZJ_NAR_KUPCI = 7").toInt(), 1);
    const auto first = server().receivedOrders();
    ASSERT_EQ(first.size(), 1u);

    steer({});
    ASSERT_EQ(dm.SyncData(1, -1), QStringLiteral("OK"));
    EXPECT_EQ(scalar("SELECT STATUS FROM ZJ_NAR_KUPCI WHERE ID_ZJ_NAR_KUPCI = 7").toInt(), 10);
    EXPECT_EQ(scalar("SELECT TRIM(STEVILKA) FROM ZJ_NAR_KUPCI WHERE ID_ZJ_NAR_KUPCI = 7").toString(), first[0].stevilka);
    EXPECT_EQ(scalar("SELECT LETO FROM ZJ_NAR_KUPCI WHERE ID_ZJ_NAR_KUPCI = 7").toInt(), first[0].leto);
    const auto received = server().receivedOrders();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].idZjNarKupci, 7);

    // The same key with other content is another order (another computer of the partner).
    exec("UPDATE ZJ_NAR_KUPCI_KNJ SET KOLICINA = 3 WHERE AUTO_ID = 70");
    exec("UPDATE ZJ_NAR_KUPCI SET STATUS = 1 WHERE ID_ZJ_NAR_KUPCI = 7");
    ASSERT_EQ(dm.SyncData(1, -1), QStringLiteral("OK"));
    EXPECT_NE(scalar("SELECT TRIM(STEVILKA) FROM ZJ_NAR_KUPCI WHERE ID_ZJ_NAR_KUPCI = 7").toString(), first[0].stevilka);
    EXPECT_EQ(server().receivedOrders().size(), 2u);
}

} // namespace
