// The rules docs/protocol.md states beside its byte examples, checked against the code: how a short
// group of scrambled text is read back, the Failure texts of our dispatcher, the names of the
// parameter kinds and how the dataset loader counts memory.

#include "ProtocolDocument.h"
#include "RemoteTestSupport.h"

#include "platform/data/DbError.h"
#include "platform/data/MemTable.h"
#include "platform/remote/Server.h"
#include "platform/remote/ServerThread.h"
#include "platform/remote/Wire.h"
#include "platform/text/Cp1250.h"
#include "serverlink/ScrambleConstants.h"
#include "testserver/Unscramble.h"

#include <gtest/gtest.h>

namespace protocoldoc {

using remote::ParamDirection;
using remote::ParamInfo;
using remote::ParamKind;
using remote::Value;

QString scrambleGroups() {
    QString out = QStringLiteral("characters bits bytes spare-bits\n");
    for (int chars : {4, 3, 2}) {
        const QByteArray zeros(chars, EncodeAlphabet[0]);
        const auto bytes = DecodeText(zeros);
        int spare = 0;
        // Counts down from the highest bit while one set alone is refused.
        for (int bit = 6 * chars - 1; bit >= 0; --bit, ++spare) {
            QByteArray text = zeros;
            text[bit / 6] = EncodeAlphabet[1 << (bit % 6)];
            if (DecodeText(text))
                break;
        }
        out += QStringLiteral("%1 %2 %3 %4\n").arg(chars).arg(6 * chars).arg(bytes ? bytes->size() : -1).arg(spare);
    }
    return out;
}

namespace {

const QString kExecuteFunc = QStringLiteral("TBrimoRemoteMethods.ExecuteFunc");

// Our dispatcher with the one method ExecuteFunc, which does nothing.
class OneMethodServer : public remote::Server {
protected:
    std::optional<std::vector<ParamInfo>> describe(const QString& commandText) override {
        if (commandText == kExecuteFunc)
            return executeFuncParams();
        return std::nullopt;
    }
    void invoke(remote::Call&) override {}
};

std::vector<Value> pingValues() {
    return {Value::int32(17), Value::wideString("u"), Value::wideString("p"), Value::wideString("PING"),
            Value::variant(var::Variant::null()), Value::wideString("OK"), Value::wideString("s"), Value()};
}

struct FaultyRequest {
    const char* situation;
    bool greet;                                // Hello first
    std::vector<remote::Message> messages;     // then these, each answered before the next
};

} // namespace

QString serverFailures() {
    remote::ServerThread thread([] { return std::make_unique<OneMethodServer>(); });
    auto fewer = pingValues();
    fewer.pop_back();
    auto otherKind = pingValues();
    otherKind[0] = Value::wideString("17");
    auto unset = pingValues();
    unset[3] = Value();
    const remote::Prepare prepare{kExecuteFunc};
    const FaultyRequest requests[] = {
        {"not-hello-first", false, {prepare}},
        {"another-version", false, {remote::Hello{2}}},
        {"unknown-method", true, {remote::Prepare{"TBrimoRemoteMethods.X"}}},
        {"unknown-handle", true, {remote::Execute{7, pingValues()}}},
        {"too-few-values", true, {prepare, remote::Execute{1, fewer}}},
        {"value-of-another-kind", true, {prepare, remote::Execute{1, otherKind}}},
        {"sent-value-unset", true, {prepare, remote::Execute{1, unset}}},
        {"a-servers-message-from-the-client", true, {remote::Welcome{}}},
    };
    QString out = QStringLiteral("situation -> Failure\n");
    for (const FaultyRequest& request : requests) {
        remotetest::RawClient client(thread.port());
        std::optional<remote::Message> answer;
        if (request.greet) {
            client.sendMessage(remote::Hello{});
            answer = client.receive();
        }
        for (const remote::Message& m : request.messages) {
            client.sendMessage(m);
            answer = client.receive();
        }
        const auto* failure = answer ? std::get_if<remote::Failure>(&*answer) : nullptr;
        out += QStringLiteral("%1 -> %2\n")
                   .arg(QLatin1String(request.situation),
                        failure ? failure->message : QStringLiteral("(no Failure: %1)").arg(answer ? remote::messageName(*answer) : QString()));
    }
    return out;
}

QString kindNames() {
    QString out = QStringLiteral("kind name\n");
    for (int kind = 1; kind <= 7; ++kind)
        out += QStringLiteral("%1 %2\n").arg(kind).arg(remote::paramKindName(ParamKind(kind)));
    return out;
}

namespace {

// How the loader counts memory, as the document states it.
struct MemoryRule {
    qint64 field = 64, perNameChar = 2;
    qint64 row = 24;
    qint64 rowWithValues = 16, perField = 32;
    qint64 text = 16, perChar = 2;
    qint64 bytes = 16, perByte = 1;
    qint64 perLengthByte = 64, allowance = 1024 * 1024;
};

// A dataset of one text field "T" and fields - 1 integer fields of names of nameChars characters;
// each of its rows holds a text of textChars characters and nothing else.
struct Shape {
    int fields;
    int nameChars;
    int rows;
    int textChars;

    data::MemTable table() const {
        data::MemTable t;
        t.addField(QStringLiteral("T"), data::FieldType::String, textChars);
        for (int i = 1; i < fields; ++i)
            t.addField(QStringLiteral("P%1").arg(i, nameChars - 1, 10, QLatin1Char('0')), data::FieldType::Integer);
        QVariantList row(fields);
        row[0] = QString(textChars, QLatin1Char('x'));
        for (int r = 0; r < rows; ++r)
            t.appendRow(row);
        return t;
    }
    // The bytes it takes in the storage format.
    qint64 length() const {
        const qint64 names = 1 + qint64(fields - 1) * nameChars;
        return 16 + 2 + 9 * qint64(fields) + names + 4 + qint64(rows) * ((fields + 7) / 8 + 4 + textChars);
    }
    // What the loader counts for it by the rule, and the limit.
    qint64 counted(const MemoryRule& m) const {
        const qint64 names = 1 + qint64(fields - 1) * nameChars;
        return m.field * fields + m.perNameChar * names +
               qint64(rows) * (m.row + m.rowWithValues + m.perField * fields + m.text + m.perChar * textChars);
    }
    qint64 limit(const MemoryRule& m) const { return m.perLengthByte * length() + m.allowance; }
};

} // namespace

QString datasetMemory() {
    const MemoryRule m;
    return QStringLiteral("item bytes\n"
                          "field %1 + %2 per character of its name\n"
                          "row %3\n"
                          "row-with-values %4 + %5 per field of the dataset\n"
                          "text-value %6 + %7 per character\n"
                          "bytes-value %8 + %9 per byte\n")
               .arg(m.field).arg(m.perNameChar).arg(m.row).arg(m.rowWithValues).arg(m.perField).arg(m.text)
               .arg(m.perChar).arg(m.bytes).arg(m.perByte) +
           QStringLiteral("limit %1 per byte of the dataset's length + %2\n").arg(m.perLengthByte).arg(m.allowance);
}

namespace {

// Decodes an encoded text by the document's rule alone: groups of four characters from the front,
// six bits each from the lowest, bytes from the lowest; a short group's spare bits, the highest,
// as many as the document's table gives, must be 0. None when the text breaks the rule.
std::optional<QByteArray> decodeByTheDocument(const QString& encoded, const std::map<int, std::pair<int, int>>& groups) {
    const QString alphabet = QString::fromLatin1(EncodeAlphabet);
    QByteArray out;
    for (qsizetype i = 0; i < encoded.size(); i += 4) {
        const QString group = encoded.mid(i, 4);
        const auto rule = groups.find(int(group.size()));
        if (rule == groups.end())
            return std::nullopt;
        quint32 v = 0;
        for (qsizetype k = 0; k < group.size(); ++k) {
            const qsizetype six = alphabet.indexOf(group[k]);
            if (six < 0)
                return std::nullopt;
            v |= quint32(six) << (6 * k);
        }
        const auto [bytes, spare] = rule->second;
        if (spare > 0 && (v >> (6 * group.size() - spare)) != 0)
            return std::nullopt;
        for (int k = 0; k < bytes; ++k)
            out.append(char(v >> (8 * k)));
    }
    return out;
}

// The value after "label:" in a text example of the scrambled texts.
QString line(const Block& block, const QString& label) {
    for (const QString& l : block.body.split(QLatin1Char('\n')))
        if (l.startsWith(label + QLatin1Char(':')))
            return l.mid(label.size() + 1).trimmed();
    return QString();
}

QString readBack(const QByteArray& scrambled) {
    return text::decodeCp1250(UnscrambleText(scrambled, ScrambleKey));
}

TEST(ProtocolRules, EveryScrambledExampleReadsBackUnderTheDocumentsGroupRule) {
    const auto document = documentExamples();
    ASSERT_TRUE(document.count("scramble-groups"));
    std::map<int, std::pair<int, int>> groups; // characters -> bytes, spare bits
    const QStringList rows = document.at("scramble-groups").body.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& row : rows.mid(1)) {
        const QStringList w = wordsOf(row);
        ASSERT_EQ(w.size(), 4) << row.toStdString();
        groups[w[0].toInt()] = {w[2].toInt(), w[3].toInt()};
    }
    ASSERT_EQ(groups.size(), 3u);

    for (const char* name : {"scramble-user", "scramble-password"}) {
        ASSERT_TRUE(document.count(name)) << name;
        const Block& example = document.at(name);
        const auto bytes = decodeByTheDocument(line(example, "encoded"), groups);
        ASSERT_TRUE(bytes) << name;
        EXPECT_EQ(QString::fromLatin1(bytes->toHex(' ')), line(example, "scrambled")) << name;
        EXPECT_EQ(readBack(*bytes), line(example, "plain")) << name;
    }
    ASSERT_TRUE(document.count("scramble-query"));
    const auto query = decodeByTheDocument(line(document.at("scramble-query"), "encoded"), groups);
    ASSERT_TRUE(query);
    EXPECT_EQ(readBack(*query), "select SIFRA, NAZIV from ZJ_GRUPA WHERE SIFRA is not null");

    // The user name and password of the PING call, as its bytes carry them.
    ASSERT_TRUE(document.count("execute-ping"));
    remote::FrameDecoder frames(remote::kMaxRequestFrame);
    frames.feed(bytesOf(document.at("execute-ping").body));
    const auto payload = frames.next();
    ASSERT_TRUE(payload);
    const auto message = remote::decodeMessage(*payload);
    const auto* execute = std::get_if<remote::Execute>(&message);
    ASSERT_NE(execute, nullptr);
    for (const auto& [ordinal, plain] : {std::pair{1, "trgovina"}, std::pair{2, "geslo123"}}) {
        const auto bytes = decodeByTheDocument(execute->values[size_t(ordinal)].asWideString(), groups);
        ASSERT_TRUE(bytes) << ordinal;
        EXPECT_EQ(readBack(*bytes), plain);
    }

    // A spare bit set: the last group of "3WwC9mqFQfH" with bit 16 set, of "rU5JGq3oiD" with bit 8.
    for (const char* bad : {"3WwC9mqFQfX", "rU5JGq3oiH"}) {
        EXPECT_FALSE(decodeByTheDocument(QLatin1String(bad), groups)) << bad;
        EXPECT_FALSE(DecodeText(QByteArray(bad))) << bad;
    }
}

// The loader takes a dataset whose count by the document's rule stays within the limit and refuses
// one whose count passes it: the shapes closest to the limit on either side, and the document's
// example of 1000 fields with one value a row.
TEST(ProtocolRules, TheLoaderCountsMemoryAsTheDocumentSays) {
    const auto document = documentExamples();
    ASSERT_TRUE(document.count("dataset-memory"));
    ASSERT_EQ(wordsOf(document.at("dataset-memory").body), wordsOf(datasetMemory()));

    const MemoryRule m;
    std::optional<Shape> within, beyond;
    for (int fields = 600; fields <= 1100; ++fields)
        for (int rows = 1; rows < 150; ++rows)
            for (int textChars = 0; textChars < 4; ++textChars) {
                const Shape s{fields, 5, rows, textChars};
                const qint64 room = s.limit(m) - s.counted(m);
                if (room >= 0 && (!within || room < within->limit(m) - within->counted(m)))
                    within = s;
                if (room < 0 && (!beyond || room > beyond->limit(m) - beyond->counted(m)))
                    beyond = s;
            }
    ASSERT_TRUE(within && beyond);
    const Shape exampleAt{1000, 4, 76, 0}, exampleOver{1000, 4, 77, 0};
    for (const auto& [shape, loads] : {std::pair{*within, true}, std::pair{*beyond, false}, std::pair{exampleAt, true},
                                       std::pair{exampleOver, false}}) {
        const QByteArray bytes = shape.table().data().bytes();
        ASSERT_EQ(bytes.size(), shape.length());
        EXPECT_EQ(shape.counted(m) <= shape.limit(m), loads);
        data::MemTable t;
        if (loads) {
            EXPECT_NO_THROW(t.setData(var::Variant::byteArray(bytes)))
                << shape.fields << " fields, " << shape.rows << " rows: " << shape.limit(m) - shape.counted(m)
                << " bytes to spare by the rule";
        } else {
            EXPECT_THROW(t.setData(var::Variant::byteArray(bytes)), data::DbError)
                << shape.fields << " fields, " << shape.rows << " rows: " << shape.counted(m) - shape.limit(m)
                << " bytes over by the rule";
        }
    }
}

} // namespace

} // namespace protocoldoc
