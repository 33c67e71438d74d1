#pragma once
// The test server's named functions about orders, called through the real wire: orders as the
// client saves them (headers and lines), the sending of them and the rows of the answer.

#include "SupplierServerFixture.h"

#include "serverlink/SessionGuid.h"
#include "serverlink/uDSClasses.h"
#include "store/SharedFunc.h"
#include "testserver/ArticlePicture.h"
#include "tests/CaseName.h"

namespace testserver {
inline void PrintTo(const ReceivedLine& l, std::ostream* os) {
    *os << "{" << (l.autoId ? std::to_string(*l.autoId) : "NULL") << ", " << l.sifra.toStdString() << ", "
        << (l.kolicina ? std::to_string(*l.kolicina) : "NULL") << ", " << l.atext.toStdString() << "}";
}
} // namespace testserver

using testserver::demoArticle;
using testserver::OrderInfo;
using testserver::ReceivedLine;
using var::Variant;

namespace {

using data::FieldType;

const QString kSession = QString::fromUtf16(SessionGuid);
constexpr int kYear = 2026;

// Order headers and lines as the client saves them (the fields the server reads, and a few others).
data::MemTable headerTable() {
    data::MemTable t;
    t.addField("ID_ZJ_NAR_KUPCI", FieldType::Integer);
    t.addField("STEVILKA", FieldType::String, 8);
    t.addField("SIFRA_DOBAVITELJ", FieldType::Integer);
    t.addField("LETO", FieldType::Integer);
    t.addField("DATUM", FieldType::Date);
    t.addField("KOMERCIALIST", FieldType::String, 5);
    t.addField("PRODAJALNA", FieldType::Integer);
    t.addField("STATUS", FieldType::Integer);
    t.addField("BESEDILO", FieldType::Memo);
    return t;
}

void addHeader(data::MemTable& t, QVariant id, const QString& besedilo = {}) {
    t.appendRow({id, QVariant(), 3, QVariant(), QDate(kYear, 3, 4), "AB", 2, 1, besedilo});
}

data::MemTable lineTable() {
    data::MemTable t;
    t.addField("ID_ZJ_NAR_KUPCI", FieldType::Integer);
    t.addField("AUTO_ID", FieldType::Integer);
    t.addField("SIFRA", FieldType::String, 18);
    t.addField("KOLICINA", FieldType::Float);
    t.addField("ATEXT", FieldType::Memo);
    return t;
}

// Headers with these keys, each with one line of article 000001.
struct Orders {
    data::MemTable headers = headerTable();
    data::MemTable lines = lineTable();
    explicit Orders(std::initializer_list<int> ids = {}) {
        for (int id : ids) {
            addHeader(headers, id);
            lines.appendRow({id, id * 10, demoArticle(1).sifra, 1.0, QString()});
        }
    }
};

Variant syncParams(const Orders& o, qint32 first, qint32 last, qint32 skladisce = 1) {
    return Variant::array({o.headers.data(), o.lines.data(), Variant(skladisce), Variant(first), Variant(last)});
}

struct AnswerRow {
    int id;
    int status;
    QString stevilka;
    int leto;
    bool operator==(const AnswerRow&) const = default;
};
void PrintTo(const AnswerRow& r, std::ostream* os) {
    *os << r.id << "/" << r.status << "/" << r.stevilka.toStdString() << "/" << r.leto;
}

testserver::Control inYear(int year) {
    testserver::Control c;
    c.orderYear = year;
    return c;
}

class OrderFunctions : public SupplierServerTest {
protected:
    // A named function with the account of demo partner `account` (0: partner 17, 1: partner 18).
    Variant call(const QString& func, const Variant& params, QString& rez, int account = 0) {
        const auto& a = testserver::kDemoAccounts[account];
        auto c = connect();
        TBrimoRemoteMethodsClient proxy(c.get());
        return proxy.ExecuteFunc(a.partner, ScrambleAndEncode(QString::fromUtf8(a.user), ScrambleKey),
                                 ScrambleAndEncode(QString::fromUtf8(a.password), ScrambleKey), func, params, rez,
                                 kSession);
    }
    // Sends orders in a year; the rows of the answer, or none with the result text in rez.
    std::optional<std::vector<AnswerRow>> send(int year, const Orders& o, qint32 first, qint32 last, QString& rez,
                                               int account = 0) {
        steer(inYear(year));
        const Variant answer = call("DBSYNCDATA", syncParams(o, first, last), rez, account);
        if (answer.isNull())
            return std::nullopt;
        data::MemTable t;
        t.setData(answer);
        std::vector<AnswerRow> rows;
        for (; !t.eof(); t.next())
            rows.push_back({t.fieldByName("ID_ZJ_NAR_KUPCI").asInteger(), t.fieldByName("STATUS").asInteger(),
                            t.fieldByName("STEVILKA").asString(), t.fieldByName("LETO").asInteger()});
        return rows;
    }
    // The numbers given to orders sent in a year; empty after a refusal.
    std::vector<QString> numbers(int year, std::initializer_list<int> ids, qint32 first, qint32 last, int account = 0) {
        QString rez;
        std::vector<QString> out;
        for (const AnswerRow& r : send(year, Orders(ids), first, last, rez, account).value_or(std::vector<AnswerRow>{}))
            out.push_back(r.stevilka);
        return out;
    }
};

// The content of one order as a sending carries it: the fields of its header and its lines.
struct Content {
    QVariant datum = QDate(kYear, 3, 4);
    QVariant prodajalna = 2;
    QString komercialist = "AB";
    QString besedilo = "{\\rtf1 Dostava \\b zjutraj\\b0\\par}";
    std::vector<ReceivedLine> lines{{10, demoArticle(1).sifra, 1.5, QString()}, {11, demoArticle(2).sifra, 2.0, "rdeče"}};
};

Orders sending(const Content& c, int id = 1) {
    Orders o;
    o.headers.appendRow({id, QVariant(), 3, QVariant(), c.datum, c.komercialist, c.prodajalna, 1, c.besedilo});
    for (const ReceivedLine& l : c.lines)
        o.lines.appendRow({id, l.autoId ? QVariant(*l.autoId) : QVariant(), l.sifra,
                           l.kolicina ? QVariant(*l.kolicina) : QVariant(), l.atext});
    return o;
}

} // namespace
