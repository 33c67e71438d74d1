/*
 * Serves a client's order synchronisation and reads back what it kept. syncOrders checks its
 * five-element params and decodes the sent header and line tables with readSentOrders. Then, under
 * a savepoint, it runs recogniseResent, numberOrders and keepOrders in that order: resent orders
 * are marked not new first, so numbering and inserting both skip them. The answer lists every
 * received order with the number and year it has. orderState answers for a single order from the
 * supplied infos or from the kept note, and openLines lists a partner's kept lines as one text.
 * readReceivedOrders and forgetReceivedOrders read and clear the two order tables for all
 * partners.
 */
#include "testserver/OrderFunctions.h"

#include "platform/data/MemTable.h"
#include "platform/data/Query.h"

#include <QLocale>
#include <algorithm>
#include <set>

namespace testserver {
namespace {

using var::Kind;
using var::Variant;

// Numbers are kept as text of at most 8 characters.
constexpr qint64 kHighestNumber = 99999999;
// Every answer row carries this status, for new and resent orders alike.
constexpr qint32 kStatusSent = 10;

// The value of a field of the current row, or none when the table has no such field.
std::optional<data::Field> fieldOf(const data::MemTable& t, const char* name) {
    // A negative index means the sent table lacks the column, which lets a client leave out
    // optional columns instead of failing the lookup.
    if (t.fieldIndex(QLatin1String(name)) < 0)
        return std::nullopt;
    return t.fieldByName(QLatin1String(name));
}

std::optional<qint32> integerOf(const data::MemTable& t, const char* name) {
    const auto f = fieldOf(t, name);
    // A missing column and a NULL value both give none.
    if (!f || f->isNull())
        return std::nullopt;
    return f->asInteger();
}

QString textOf(const data::MemTable& t, const char* name) {
    const auto f = fieldOf(t, name);
    // A missing column reads as empty text.
    return f ? f->asString() : QString();
}

// Absent optional values are bound as an empty QVariant instead of a zero.
QVariant orNull(const std::optional<qint32>& v) { return v ? QVariant(*v) : QVariant(); }
QVariant orNull(const std::optional<double>& v) { return v ? QVariant(*v) : QVariant(); }

// The key of the current row; none when it is NULL. A table with rows must have the field.
std::optional<qint32> keyOf(const data::MemTable& t) {
    const data::Field f = t.fieldByName(QStringLiteral("ID_ZJ_NAR_KUPCI"));
    // Rows whose key is NULL get none here and are skipped by readSentOrders.
    return f.isNull() ? std::nullopt : std::optional<qint32>(f.asInteger());
}

// The kept lines of one order, in position order, from a query over NAROCILA_POSTAVKE.
std::vector<ReceivedLine> keptLines(data::Query& q) {
    // Reads from the query's current row to its end, so the caller opens the query just before.
    // NULL AUTO_ID and KOLICINA stay unset, as readSentOrders leaves them, so equality with a
    // received line compares like with like.
    std::vector<ReceivedLine> lines;
    for (; !q.eof(); q.next()) {
        ReceivedLine l;
        if (const data::Field f = q.fieldByName(QStringLiteral("AUTO_ID")); !f.isNull())
            l.autoId = f.asInteger();
        l.sifra = q.fieldByName(QStringLiteral("SIFRA")).asString();
        if (const data::Field f = q.fieldByName(QStringLiteral("KOLICINA")); !f.isNull())
            l.kolicina = f.asFloat();
        l.atext = q.fieldByName(QStringLiteral("ATEXT")).asString();
        lines.push_back(l);
    }
    return lines;
}

} // namespace

// Each setData may throw DbError, which syncOrders catches. Headers keep their received order, and
// a repeated key keeps only its first header. Each line joins the order with its key, or is
// dropped when no order has it.
std::vector<SentOrder> readSentOrders(const Variant& headerBytes, const Variant& lineBytes) {
    data::MemTable headers, lines;
    headers.setData(headerBytes);
    lines.setData(lineBytes);

    std::vector<SentOrder> orders;
    std::set<qint32> seen;
    for (headers.first(); !headers.eof(); headers.next()) {
        const auto id = keyOf(headers);
        if (!id || !seen.insert(*id).second)
            continue;
        SentOrder o;
        o.id = *id;
        if (const auto datum = fieldOf(headers, "DATUM"); datum && !datum->isNull())
            o.datum = datum->asDate();
        o.prodajalna = integerOf(headers, "PRODAJALNA");
        // KOMERCIALIST and later SIFRA are trimmed while BESEDILO keeps its spaces; keepOrders
        // stores them as they are, so recogniseResent can compare them to kept rows directly.
        o.komercialist = textOf(headers, "KOMERCIALIST").trimmed();
        o.besedilo = textOf(headers, "BESEDILO");
        orders.push_back(o);
    }
    for (lines.first(); !lines.eof(); lines.next()) {
        const auto id = keyOf(lines);
        // The lambda checks id first, so a line with a NULL key matches no order.
        const auto order = std::find_if(orders.begin(), orders.end(), [&](const SentOrder& o) { return id && o.id == *id; });
        if (order == orders.end())
            continue;
        ReceivedLine l;
        l.autoId = integerOf(lines, "AUTO_ID");
        l.sifra = textOf(lines, "SIFRA").trimmed();
        if (const auto k = fieldOf(lines, "KOLICINA"); k && !k->isNull())
            l.kolicina = k->asFloat();
        l.atext = textOf(lines, "ATEXT");
        order->lines.push_back(l);
    }
    for (SentOrder& o : orders)
        std::stable_sort(o.lines.begin(), o.lines.end(), [](const ReceivedLine& a, const ReceivedLine& b) {
            // Lines with AUTO_ID come first in ascending order and those without it come last.
            // stable_sort keeps ties in received order, e.g. AUTO_IDs 3, none, 1, none become 1,
            // 3, none, none, with the two unset lines in their original order.
            return a.autoId && (!b.autoId || *a.autoId < *b.autoId);
        });
    return orders;
}

namespace {

// Finds, for each order, an order the partner sent before with the same key and the same content
// (date, outlet, sales representative, note and lines): a resend after a lost answer. Such an order
// gets the number and year it was given then and is no longer new.
void recogniseResent(Statements& db, qint32 partner, std::vector<SentOrder>& orders) {
    // The two queries are reused, and their parameters are set again before every open.
    data::Query& earlier = db(QStringLiteral(
        "SELECT STEVILKA, LETO, DATUM, PRODAJALNA, KOMERCIALIST, BESEDILO FROM NAROCILA WHERE PARTNER = :PARTNER AND "
        "ID_ZJ_NAR_KUPCI = :ID ORDER BY ZAP"));
    data::Query& lines = db(QStringLiteral(
        "SELECT AUTO_ID, SIFRA, KOLICINA, ATEXT FROM NAROCILA_POSTAVKE WHERE PARTNER = :PARTNER AND "
        "STEVILKA = :STEVILKA AND LETO = :LETO ORDER BY VRSTICA"));
    for (SentOrder& o : orders) {
        earlier.setParam(QStringLiteral("PARTNER"), partner);
        earlier.setParam(QStringLiteral("ID"), o.id);
        earlier.open();
        // Candidates come in ZAP order, and the loop stops at the first one whose header and lines
        // all match, so the earliest kept copy gives the number.
        for (; !earlier.eof() && o.isNew; earlier.next()) {
            const data::Field datum = earlier.fieldByName(QStringLiteral("DATUM"));
            const data::Field prodajalna = earlier.fieldByName(QStringLiteral("PRODAJALNA"));
            // A NULL outlet becomes none, as integerOf gives for a NULL sent outlet, and a NULL
            // date becomes an invalid QDate, so absent values on both sides compare equal.
            if ((datum.isNull() ? QDate() : datum.asDate()) != o.datum ||
                (prodajalna.isNull() ? std::nullopt : std::optional<qint32>(prodajalna.asInteger())) != o.prodajalna ||
                earlier.fieldByName(QStringLiteral("KOMERCIALIST")).asString() != o.komercialist ||
                earlier.fieldByName(QStringLiteral("BESEDILO")).asString() != o.besedilo)
                continue;
            const qint64 number = earlier.fieldByName(QStringLiteral("STEVILKA")).asInt64();
            const int year = earlier.fieldByName(QStringLiteral("LETO")).asInteger();
            lines.setParam(QStringLiteral("PARTNER"), partner);
            lines.setParam(QStringLiteral("STEVILKA"), number);
            lines.setParam(QStringLiteral("LETO"), year);
            lines.open();
            // Kept lines come in VRSTICA order, which keepOrders assigned from the sorted received
            // lines, so an identical resend gives an equal vector.
            if (keptLines(lines) == o.lines) {
                o.number = number;
                o.year = year;
                o.isNew = false;
            }
        }
    }
}

// Gives each order not yet numbered the next number of the range first..last in the year, after the
// highest the partner already has there. False when the range has too few numbers left.
bool numberOrders(Statements& db, qint32 partner, int year, qint32 first, qint32 last,
                  std::vector<SentOrder>& orders) {
    data::Query& q = db(QStringLiteral("SELECT MAX(STEVILKA) AS ZADNJA FROM NAROCILA WHERE PARTNER = :PARTNER AND "
                                     "LETO = :LETO AND STEVILKA BETWEEN :OD AND :DO"));
    q.setParam(QStringLiteral("PARTNER"), partner);
    q.setParam(QStringLiteral("LETO"), year);
    q.setParam(QStringLiteral("OD"), first);
    q.setParam(QStringLiteral("DO"), last);
    q.open();
    const data::Field highest = q.fieldByName(QStringLiteral("ZADNJA"));
    // Only numbers inside first..last count, so the partner's numbers outside the range do not
    // move next; with none inside, numbering starts at first.
    qint64 next = highest.isNull() ? qint64(first) : highest.asInt64() + 1;
    for (SentOrder& o : orders) {
        if (!o.isNew)
            continue;
        // E.g. with first 1000, last 1999, highest 1998 and two new orders, the first order gets
        // 1999, then next is 2000 and false comes back; syncOrders then returns before keepOrders
        // writes anything.
        if (next > last)
            return false;
        o.number = next++;
        o.year = year;
    }
    return true;
}

// Keeps the orders numbered in this call (those resent are kept already).
void keepOrders(Statements& db, qint32 partner, qint32 skladisce, const std::vector<SentOrder>& orders) {
    // ZAP takes the next value of NAROCILA_ZAP at insert, giving the order of keeping that
    // recogniseResent, openLines and readReceivedOrders sort by.
    data::Query& header = db(QStringLiteral(
        "INSERT INTO NAROCILA (PARTNER, STEVILKA, LETO, ZAP, ID_ZJ_NAR_KUPCI, SKLADISCE, DATUM, PRODAJALNA, "
        "KOMERCIALIST, BESEDILO) VALUES (:PARTNER, :STEVILKA, :LETO, NEXT VALUE FOR NAROCILA_ZAP, :ID, :SKLADISCE, "
        ":DATUM, :PRODAJALNA, :KOMERCIALIST, :BESEDILO)"));
    data::Query& line = db(QStringLiteral(
        "INSERT INTO NAROCILA_POSTAVKE (PARTNER, STEVILKA, LETO, VRSTICA, AUTO_ID, SIFRA, KOLICINA, ATEXT) "
        "VALUES (:PARTNER, :STEVILKA, :LETO, :VRSTICA, :AUTO_ID, :SIFRA, :KOLICINA, :ATEXT)"));
    for (const SentOrder& o : orders) {
        if (!o.isNew)
            continue;
        header.setParam(QStringLiteral("PARTNER"), partner);
        header.setParam(QStringLiteral("STEVILKA"), o.number);
        header.setParam(QStringLiteral("LETO"), o.year);
        header.setParam(QStringLiteral("ID"), o.id);
        header.setParam(QStringLiteral("SKLADISCE"), skladisce);
        header.setParam(QStringLiteral("DATUM"), o.datum.isValid() ? QVariant(o.datum) : QVariant());
        header.setParam(QStringLiteral("PRODAJALNA"), orNull(o.prodajalna));
        header.setParam(QStringLiteral("KOMERCIALIST"), o.komercialist);
        header.setParam(QStringLiteral("BESEDILO"), o.besedilo);
        header.execSQL();
        int position = 0;
        for (const ReceivedLine& l : o.lines) {
            line.setParam(QStringLiteral("PARTNER"), partner);
            line.setParam(QStringLiteral("STEVILKA"), o.number);
            line.setParam(QStringLiteral("LETO"), o.year);
            // VRSTICA counts 1, 2, 3… within each order, following the sorted line order.
            line.setParam(QStringLiteral("VRSTICA"), ++position);
            line.setParam(QStringLiteral("AUTO_ID"), orNull(l.autoId));
            line.setParam(QStringLiteral("SIFRA"), l.sifra);
            line.setParam(QStringLiteral("KOLICINA"), orNull(l.kolicina));
            line.setParam(QStringLiteral("ATEXT"), l.atext);
            line.execSQL();
        }
    }
}

Variant answerOf(const std::vector<SentOrder>& orders) {
    data::MemTable answer;
    answer.addField(QStringLiteral("ID_ZJ_NAR_KUPCI"), data::FieldType::Integer);
    answer.addField(QStringLiteral("STATUS"), data::FieldType::Integer);
    answer.addField(QStringLiteral("STEVILKA"), data::FieldType::String, 8);
    answer.addField(QStringLiteral("LETO"), data::FieldType::Integer);
    for (const SentOrder& o : orders)
        answer.appendRow({o.id, kStatusSent, QString::number(o.number), o.year});
    return answer.data();
}

// The elements of an array of exactly n values, whatever its lower bound; none for anything else.
std::optional<std::vector<Variant>> elementsOf(const Variant& params, int n) {
    if (params.kind() != Kind::Array || params.count() != n)
        return std::nullopt;
    return params.elements();
}

} // namespace

// Trimming both parts lets keys that differ only in surrounding spaces find the same infos entry.
OrderKey orderKey(const QString& stevilka, const QString& leto) { return {stevilka.trimmed(), leto.trimmed()}; }

// An answer table with the usual columns and no rows.
Variant unnumberedAnswer() { return answerOf({}); }

Variant syncOrders(Statements& db, qint32 partner, int year, const Variant& params, QString& rez) {
    const auto e = elementsOf(params, 5);
    if (!e || (*e)[0].kind() != Kind::ByteArray || (*e)[1].kind() != Kind::ByteArray ||
        !std::all_of(e->begin() + 2, e->end(), [](const Variant& v) { return v.kind() == Kind::Int32; })) {
        rez = QStringLiteral("DBSYNCDATA pričakuje polje petih elementov: glave in postavke naročil kot bajte, "
                             "skladišče ter prvo in zadnjo številko obsega kot cela števila.");
        return Variant::null();
    }
    // Only first ≥ 0 and last ≤ kHighestNumber are checked; with first > last and a new order,
    // numberOrders finds next > last at once and the range counts as exhausted.
    const qint32 skladisce = (*e)[2].toInt32(), first = (*e)[3].toInt32(), last = (*e)[4].toInt32();
    if (first < 0 || last > kHighestNumber) {
        rez = QStringLiteral("Obseg številk naročil od %1 do %2 ni veljaven.").arg(first).arg(last);
        return Variant::null();
    }
    std::vector<SentOrder> orders;
    try {
        orders = readSentOrders((*e)[0], (*e)[1]);
    } catch (const data::DbError& error) {
        rez = QStringLiteral("Napaka pri branju naročil: ") + error.message();
        return Variant::null();
    }
    // The caller's transaction keeps what this call writes; a savepoint takes back a part-kept set.
    db(QStringLiteral("SAVEPOINT KEEP_ORDERS")).execSQL();
    try {
        recogniseResent(db, partner, orders);
        // recogniseResent and numberOrders only read, so this return needs no rollback; only a
        // DbError, possibly after some inserts, goes back to the savepoint.
        if (!numberOrders(db, partner, year, first, last, orders)) {
            rez = QStringLiteral("Obseg številk naročil je izčrpan.");
            return Variant::null();
        }
        keepOrders(db, partner, skladisce, orders);
    } catch (const data::DbError& error) {
        db(QStringLiteral("ROLLBACK TO SAVEPOINT KEEP_ORDERS")).execSQL();
        rez = QStringLiteral("Napaka pri shranjevanju naročil: ") + error.message();
        return Variant::null();
    }
    return answerOf(orders);
}

Variant orderState(Statements& db, qint32 partner, const Variant& params, const OrderInfos& infos, QString& rez) {
    const auto e = elementsOf(params, 2);
    if (!e || (*e)[0].kind() != Kind::Text || (*e)[1].kind() != Kind::Text) {
        rez = QStringLiteral("DBGETNAROCILOINFO pričakuje polje dveh besedil: številko in leto naročila.");
        return Variant::null();
    }
    const OrderKey key = orderKey((*e)[0].toText(), (*e)[1].toText());
    // Supplied infos take precedence over the database, and the answer then holds the info's code,
    // note, quantities and dates.
    if (const auto info = infos.find(key); info != infos.end()) {
        const OrderInfo& i = info->second;
        return Variant::array({Variant(i.code), Variant(i.note), Variant(i.quantities), Variant(i.dates)});
    }
    bool numberOk = false, yearOk = false;
    const qint64 number = key.first.toLongLong(&numberOk);
    const qint64 year = key.second.toLongLong(&yearOk);
    // The note the order was sent with goes back as it came: the client writes the answered note
    // over its own, so an empty one would wipe the customer's.
    std::optional<QString> note;
    // Text that is not a number, or a number or year out of range, skips the lookup and ends in
    // the not-found answer below.
    if (numberOk && yearOk && number >= 0 && number <= kHighestNumber && year >= 0 && year <= 9999) {
        data::Query& q = db(QStringLiteral(
            "SELECT BESEDILO FROM NAROCILA WHERE PARTNER = :PARTNER AND STEVILKA = :STEVILKA AND LETO = :LETO"));
        q.setParam(QStringLiteral("PARTNER"), partner);
        q.setParam(QStringLiteral("STEVILKA"), number);
        q.setParam(QStringLiteral("LETO"), year);
        q.open();
        if (!q.isEmpty())
            note = q.fieldByName(QStringLiteral("BESEDILO")).asString();
    }
    if (!note) {
        rez = QStringLiteral("Naročilo %1/%2 ne obstaja.").arg(key.first, key.second);
        return Variant::null();
    }
    // Without infos, the answer is code 1 with the kept note and empty quantities and dates.
    return Variant::array({Variant(qint32(1)), Variant(*note), Variant(QString()), Variant(QString())});
}

Variant openLines(Statements& db, qint32 partner, const Variant& params, QString& rez) {
    if (!params.isNull() && !params.isEmpty()) {
        rez = QStringLiteral("DBGETODPRTEPOSTAVKE ne sprejme argumenta.");
        return Variant::null();
    }
    // The LEFT JOIN keeps lines whose article is not in ZJ_ARTIKEL; they show the code alone and
    // no unit.
    data::Query& q = db(QStringLiteral(
        "SELECT N.STEVILKA, N.LETO, P.SIFRA, P.KOLICINA, A.NAZIV, A.ENOTA FROM NAROCILA_POSTAVKE P "
        "JOIN NAROCILA N ON N.PARTNER = P.PARTNER AND N.STEVILKA = P.STEVILKA AND N.LETO = P.LETO "
        "LEFT JOIN ZJ_ARTIKEL A ON A.SIFRA = P.SIFRA "
        "WHERE P.PARTNER = :PARTNER ORDER BY N.ZAP, P.VRSTICA"));
    q.setParam(QStringLiteral("PARTNER"), partner);
    q.open();
    const QLocale slovenian(QLocale::Slovenian, QLocale::Slovenia);
    QStringList lines;
    for (; !q.eof(); q.next()) {
        QString article = q.fieldByName(QStringLiteral("SIFRA")).asString();
        if (const QString naziv = q.fieldByName(QStringLiteral("NAZIV")).asString(); !naziv.isEmpty())
            article += QLatin1Char(' ') + naziv;
        // Quantities use the Slovenian decimal comma and up to 12 significant digits with no
        // trailing zeros, e.g. 2.5 gives 2,5 and 3.0 gives 3.
        QString amount = slovenian.toString(q.fieldByName(QStringLiteral("KOLICINA")).asFloat(), 'g', 12);
        if (const QString enota = q.fieldByName(QStringLiteral("ENOTA")).asString(); !enota.isEmpty())
            amount += QLatin1Char(' ') + enota;
        lines << QStringLiteral("Naročilo %1/%2: %3 × %4")
                     .arg(q.fieldByName(QStringLiteral("STEVILKA")).asString(),
                          q.fieldByName(QStringLiteral("LETO")).asString(), article, amount);
    }
    // All lines go back as one newline-joined text in a one-element array; a partner with no kept
    // lines gets an empty text.
    return Variant::array({Variant(lines.join(QLatin1Char('\n')))});
}

std::vector<ReceivedOrder> readReceivedOrders(data::Connection& db) {
    std::vector<ReceivedOrder> orders;
    // Reads every partner's orders in ZAP order, then fills in each order's lines with a second
    // statement on the same query.
    data::Query q(db, QStringLiteral("SELECT * FROM NAROCILA ORDER BY ZAP"));
    q.open();
    for (; !q.eof(); q.next()) {
        ReceivedOrder o;
        o.partner = q.fieldByName(QStringLiteral("PARTNER")).asInteger();
        o.stevilka = q.fieldByName(QStringLiteral("STEVILKA")).asString();
        o.leto = q.fieldByName(QStringLiteral("LETO")).asInteger();
        o.idZjNarKupci = q.fieldByName(QStringLiteral("ID_ZJ_NAR_KUPCI")).asInteger();
        o.skladisce = q.fieldByName(QStringLiteral("SKLADISCE")).asInteger();
        o.datum = q.fieldByName(QStringLiteral("DATUM")).asDate();
        if (const data::Field f = q.fieldByName(QStringLiteral("PRODAJALNA")); !f.isNull())
            o.prodajalna = f.asInteger();
        o.besedilo = q.fieldByName(QStringLiteral("BESEDILO")).asString();
        orders.push_back(o);
    }
    q.setSQL(QStringLiteral("SELECT * FROM NAROCILA_POSTAVKE WHERE PARTNER = :PARTNER AND STEVILKA = :STEVILKA AND "
                            "LETO = :LETO ORDER BY VRSTICA"));
    for (ReceivedOrder& o : orders) {
        q.setParam(QStringLiteral("PARTNER"), o.partner);
        // STEVILKA is held as text and turned back into a number for the parameter.
        q.setParam(QStringLiteral("STEVILKA"), o.stevilka.toInt());
        q.setParam(QStringLiteral("LETO"), o.leto);
        q.open();
        o.lines = keptLines(q);
    }
    return orders;
}

void forgetReceivedOrders(data::Connection& db) {
    // Both deletes commit together, lines before their headers.
    data::Transaction tx(db);
    data::Query q(db, QStringLiteral("DELETE FROM NAROCILA_POSTAVKE"));
    q.execSQL();
    q.setSQL(QStringLiteral("DELETE FROM NAROCILA"));
    q.execSQL();
    tx.commit();
}

} // namespace testserver
