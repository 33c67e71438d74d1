#pragma once
// The test server's named functions about orders: it receives orders, numbers them from the range
// the client was given, keeps them in its database, and answers their state and the open lines.
// These run on the server's thread with its own statements, within its open transaction, which the
// caller commits after DBSYNCDATA (that keeps all of a call's orders or none); reading back what was
// received from another thread goes through an attachment of its own.

#include "testserver/Statements.h"
#include "platform/variant/Variant.h"

#include <QDate>
#include <map>
#include <vector>

namespace testserver {

// What the server answers about one order when asked for its state: the code (2: confirmed), a
// note, the delivered quantities and the expected delivery dates, one item per line separated by
// ";". The texts go out as they are, written the way the client reads them.
struct OrderInfo {
    qint32 code;
    QString note;
    QString quantities;
    QString dates;
};

// An order as the server received and kept it.
struct ReceivedLine {
    std::optional<qint32> autoId; // the client's line key
    QString sifra;                // article code
    std::optional<double> kolicina;
    QString atext;                // line note
    bool operator==(const ReceivedLine&) const = default;
};
struct ReceivedOrder {
    qint32 partner = 0;           // the account that sent it
    QString stevilka;             // the number the server gave it, as decimal text
    qint32 leto = 0;              // the year of that number
    qint32 idZjNarKupci = 0;      // the client's order key
    qint32 skladisce = 0;         // the warehouse sent with it
    QDate datum;                  // invalid when the header had none
    std::optional<qint32> prodajalna;
    QString besedilo;             // the order note
    std::vector<ReceivedLine> lines; // in ascending AUTO_ID order (lines without one last)
};

// An order as DBSYNCDATA reads it from the client's two streams, before it gets its number.
struct SentOrder {
    qint32 id = 0;
    QDate datum;
    std::optional<qint32> prodajalna;
    QString komercialist, besedilo;
    std::vector<ReceivedLine> lines;
    qint64 number = 0; // the number given to it
    int year = 0;      // the year of that number
    bool isNew = true; // false for a resend of an order kept before, which has its number already
};

// The orders of the header and line streams (saved datasets in byte arrays): every header with a
// key, with the lines that carry its key in ascending AUTO_ID order. A key that comes twice counts
// once; lines without a key (an order without lines comes as one empty line) and lines of no header
// here are left out. Throws DbError for a stream that is no dataset or a value that does not convert.
std::vector<SentOrder> readSentOrders(const var::Variant& headerBytes, const var::Variant& lineBytes);

// Infos set by tests, by number and year as texts without surrounding blanks.
using OrderKey = std::pair<QString, QString>;
OrderKey orderKey(const QString& stevilka, const QString& leto);
using OrderInfos = std::map<OrderKey, OrderInfo>;

// The answer of DBSYNCDATA that numbers no order: its columns without rows.
var::Variant unnumberedAnswer();

// "DBSYNCDATA": params is [0] the order headers and [1] the order lines, each a saved dataset in a
// byte array, [2] the warehouse, [3] the first and [4] the last number of the order-number range.
// An order the partner sent before with the same key and content (date, outlet, sales
// representative, note, lines) is a resend after a lost answer: it keeps the number and year it got
// then and is not kept again. Every other header with a key gets the next free number of the range
// in the year, and is kept with its lines. The answer is a saved dataset in a byte array:
// ID_ZJ_NAR_KUPCI, STATUS 10, STEVILKA, LETO per order. On any refusal nothing is kept, the answer
// is Null and rez says why.
var::Variant syncOrders(Statements& db, qint32 partner, int year, const var::Variant& params, QString& rez);

// "DBGETNAROCILOINFO": params is [0] the number and [1] the year as texts. The answer is the info a
// test set for that number and year; else, for an order the partner sent, code 1, the note the order
// was sent with (the customer's rich text, so that the refresh keeps it) and empty lists; else Null
// with a result text.
var::Variant orderState(Statements& db, qint32 partner, const var::Variant& params, const OrderInfos& infos,
                        QString& rez);

// "DBGETODPRTEPOSTAVKE": params is Null. The answer is an array whose element 0 lists the lines of
// the partner's orders, one order line per text line, or is empty when there are none.
var::Variant openLines(Statements& db, qint32 partner, const var::Variant& params, QString& rez);

// Every order kept, in the order received.
std::vector<ReceivedOrder> readReceivedOrders(data::Connection& db);
// Drops every order kept.
void forgetReceivedOrders(data::Connection& db);

} // namespace testserver
