/*
 * Maps order status codes to labels, pictures and list filters, and builds the order list query
 * and the basket header. It also decides whether marking, returning to preparation and closing an
 * order are refused. These refuse functions share notActivated, so the activation check comes
 * before any status check.
 */
#include "desktop/narocilo/OrderRules.h"

namespace narocilo {

QString statusText(int status) {
    switch (status) {
    case VPripravi: return QStringLiteral("V pripravi");
    case ZaPosiljanje: return QStringLiteral("Za pošiljanje");
    case Poslano: return QStringLiteral("Poslano");
    case Potrjeno: return QStringLiteral("Potrjeno");
    case Zakljuceno: return QStringLiteral("Zaključeno");
    }
    // A status that no case names gives an empty label.
    return {};
}

QString statusPicture(int status) {
    switch (status) {
    case VPripravi: return QStringLiteral(":/narocilo/status-0.svg");
    case ZaPosiljanje: return QStringLiteral(":/narocilo/status-1.svg");
    case Poslano: return QStringLiteral(":/narocilo/status-10.svg");
    case Potrjeno: return QStringLiteral(":/narocilo/status-20.svg");
    case Zakljuceno: return QStringLiteral(":/narocilo/status-30.svg");
    }
    return {};
}

QString orderFilterText(int item) {
    switch (item) {
    case 1: return QStringLiteral(" STATUS <= 1");
    case 2: return QStringLiteral(" STATUS >= 10");
    }
    // Any other item, 0 included, gives no condition.
    return {};
}

QString orderListSql() {
    return QStringLiteral("select * from ZJ_NAR_KUPCI\nWHERE SIFRA_DOBAVITELJ = :SIFRA_DOBAVITELJ\norder by ID_ZJ_NAR_KUPCI desc");
}

QString basketHeader(bool hasCurrentOrder, const QVariant& stevilka, const QVariant& leto) {
    if (!hasCurrentOrder)
        return {};
    QString number = stevilka.isNull() ? QString() : stevilka.toString();
    // Only trailing spaces are cut and leading ones stay. For example, STEVILKA "15  " with LETO 9
    // gives "Naročilo št: 15:9".
    while (number.endsWith(QLatin1Char(' ')))
        number.chop(1);
    // A NULL year leaves the part after the colon empty.
    const QString year = leto.isNull() ? QString() : QString::number(leto.toInt());
    return QStringLiteral("Naročilo št: ") + number + QLatin1Char(':') + year;
}

int intOrZero(const QVariant& value) {
    return value.isNull() ? 0 : value.toInt();
}

bool supplierNotSetUp(const QVariant& vseNastavljeno) {
    // A NULL value counts as 0, that is, not set up.
    return intOrZero(vseNastavljeno) == 0;
}

bool statusReadOnly(const QVariant& status) {
    return intOrZero(status) != 0;
}

bool canSend(int status) {
    return status < Poslano;
}

bool canClose(int status) {
    return status > 9;
}

namespace {
Refusal notActivated(bool listReadOnly, bool accNotActive) {
    // Both must hold: a read-only list alone, or accNotActive alone, refuses nothing here.
    if (listReadOnly && accNotActive)
        return {Refusal::Plain, kNiAktivirano};
    return {};
}
} // namespace

Refusal refuseMarking(bool listReadOnly, bool accNotActive, int status) {
    if (Refusal r = notActivated(listReadOnly, accNotActive); r.refused())
        return r;
    // Only statuses up to ZaPosiljanje can be marked.
    if (status > ZaPosiljanje)
        return {Refusal::Plain, kStatusaNiMogoce};
    return {};
}

Refusal refuseMarkingLines(int lineCount) {
    if (lineCount == 0)
        return {Refusal::Information, kNimaPostavk};
    return {};
}

Refusal refuseBackToPreparation(bool listReadOnly, bool accNotActive, int status) {
    // Returning to preparation follows the marking rules exactly, so a change to refuseMarking
    // changes both.
    return refuseMarking(listReadOnly, accNotActive, status);
}

Refusal refuseClosing(bool listReadOnly, bool accNotActive, int status) {
    if (Refusal r = notActivated(listReadOnly, accNotActive); r.refused())
        return r;
    // Only statuses from Poslano to Potrjeno inclusive can be closed. This refusal is an
    // Information message, unlike the Plain activation refusal.
    if (status < Poslano || status > Potrjeno)
        return {Refusal::Information, kLeKoPotrjeno};
    return {};
}

} // namespace narocilo
