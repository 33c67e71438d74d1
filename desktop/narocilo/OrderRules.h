#pragma once
// The rules of the order list that do not need a window: the status texts, the status filter, the
// basket header's text, the read-only rules, the enabling of the status actions and the refusals
// of the status changes the user makes.

#include <QString>
#include <QVariant>

namespace narocilo {

// Order status (ZJ_NAR_KUPCI.STATUS).
enum OrderStatus { VPripravi = 0, ZaPosiljanje = 1, Poslano = 10, Potrjeno = 20, Zakljuceno = 30 };

// The status as the order list shows it ("V pripravi", ...); empty for a value without a text.
QString statusText(int status);
// The resource path of the status's 16 × 16 picture; empty for a value without one.
QString statusPicture(int status);

// The filter of the order list for an item of the status filter: 0 none, 1 " STATUS <= 1",
// 2 " STATUS >= 10"; empty for any other item.
QString orderFilterText(int item);
// The order list's select for the current supplier (parameter SIFRA_DOBAVITELJ), newest first;
// the status filter is applied on the client.
QString orderListSql();

// The basket header: empty without a current order, else "Naročilo št: " + number (without
// trailing blanks) + ":" + year; a NULL number or year gives an empty part.
QString basketHeader(bool hasCurrentOrder, const QVariant& stevilka, const QVariant& leto);

// The supplier is not set up: its record's VSE_NASTAVLJENO is 0, NULL, or there is no record.
bool supplierNotSetUp(const QVariant& vseNastavljeno);
// The order may not be changed: its STATUS is not 0 (NULL counts as 0).
bool statusReadOnly(const QVariant& status);
// An integer column's value, NULL as 0.
int intOrZero(const QVariant& value);

bool canSend(int status);  // "Pošlji naročilo": below 10
bool canClose(int status); // "Zaključi naročilo": 10 and above

// The answer of the window to a status change: go on, or stop with a message of a kind.
struct Refusal {
    enum Kind { None, Plain, Information } kind = None;
    QString text;
    bool refused() const { return kind != None; }
    bool operator==(const Refusal&) const = default;
};

inline const QString kNiAktivirano = QStringLiteral("Podjetje še ni aktivirano!");
inline const QString kStatusaNiMogoce = QStringLiteral("Statusa ni mogoče spremeniti!");
inline const QString kNimaPostavk = QStringLiteral("Naročilo nima postavk! Operacija zavrnjena!");
inline const QString kZePoslano = QStringLiteral("Naročilo je že poslano!\r\nPošiljanje prekinjeno!");
inline const QString kNiSprejeto = QStringLiteral(
    "Dobavitelj naročila ni sprejel: strežnik je odgovoril brez številke zanj.\r\nNaročilo ostaja označeno za pošiljanje.");
inline const QString kLeKoPotrjeno = QStringLiteral("Naročilo lahko zaključiti le, ko je v stanju \"Potrjeno\"!");

// Marking for sending, before the lines are looked at: the list's read-only switch, the supplier
// not set up, and the current order's status.
Refusal refuseMarking(bool listReadOnly, bool accNotActive, int status);
// Marking once the lines are known: an order without lines is refused.
Refusal refuseMarkingLines(int lineCount);
// "V pripravi": the same refusals as the marking.
Refusal refuseBackToPreparation(bool listReadOnly, bool accNotActive, int status);
// "Zaključi naročilo": only from 10 to 20.
Refusal refuseClosing(bool listReadOnly, bool accNotActive, int status);

} // namespace narocilo
