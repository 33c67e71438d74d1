// The local store's orders at the supplier's server: sending marked orders, the status refresh of
// sent orders, the open order lines and article pictures.

#include "store/OneOperation.h"
#include "platform/text/ResultText.h"
#include "store/SharedFunc.h"
#include "store/StoreRules.h"
#include "store/uDMMain.h"
#include "platform/remote/Wire.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QThread>

namespace {

// The status answer of an order that the refresh cannot read (wrong shape, a Null or a value that
// does not convert).
const QString kUnreadableAnswer = QStringLiteral("Odgovora strežnika o stanju naročila ni mogoče prebrati.");
// How long the status refresh pauses after each server answer before its next call.
constexpr qint64 kPauseUs = 10'000;

// The selection as a dataset stream packed into a byte array.
var::Variant packSelection(const data::Query& selection) {
    data::MemTable table;
    table.loadFromQuery(selection);
    io::MemoryStream stream;
    table.saveToStream(stream);
    var::Variant bytes;
    StreamToVariant(stream, bytes);
    return bytes;
}

void openSelection(data::Query& q, const QString& sql, int supplier, int forsiraj_id, const QString& idLine) {
    q.close();
    q.setSQL(forsiraj_id > 0 ? sql + QStringLiteral("\r\n") + idLine : sql);
    q.setParam(QStringLiteral("STATUS"), 1);
    q.setParam(QStringLiteral("SIFRA_DOBAVITELJ"), supplier);
    if (forsiraj_id > 0)
        q.setParam(QStringLiteral("ID"), forsiraj_id);
    q.open();
}

// A quantity item written with the user's decimal separator; anything else is an error.
double regionalNumber(const QString& item) {
    return var::Variant(item).toDouble(QLocale());
}

// The result text of a refresh: the last call's, and the delivery dates that did not read, if any.
QString withUnreadDates(const QString& rez, const QStringList& unreadDates) {
    if (unreadDates.isEmpty())
        return rez;
    const QString note = QStringLiteral("Datumov dobave ni bilo mogoče prebrati, vrstice so obdržale svoj datum: %1.")
                             .arg(unreadDates.join(QStringLiteral(", ")));
    return rez == text::kResultOk ? note : rez + QStringLiteral("\r\n") + note;
}

} // namespace

QString TdmMain::SyncData(int _dobavitelj, int forsiraj_id) {
    return asOneOperation(&RemoteLimits::sendingMs, [&] { return sendOrders(_dobavitelj, forsiraj_id); });
}

QString TdmMain::sendOrders(int _dobavitelj, int forsiraj_id) {
    setDobavitelj(_dobavitelj);
    const int supplier = Dobavitelj();
    openSelection(qryTransferGlava,
                  QStringLiteral("select * from ZJ_NAR_KUPCI   where STATUS = :STATUS and SIFRA_DOBAVITELJ = :SIFRA_DOBAVITELJ "),
                  supplier, forsiraj_id, QStringLiteral(" AND ID_ZJ_NAR_KUPCI = :ID"));
    const var::Variant headers = packSelection(qryTransferGlava);
    openSelection(qryTransferPostavka,
                  QStringLiteral("select kk.* from ZJ_NAR_KUPCI k  left join ZJ_NAR_KUPCI_KNJ kk on k.ID_ZJ_NAR_KUPCI = "
                                 "kk.ID_ZJ_NAR_KUPCI  where k.STATUS = :STATUS and k.SIFRA_DOBAVITELJ = :SIFRA_DOBAVITELJ "),
                  supplier, forsiraj_id, QStringLiteral("  and k.ID_ZJ_NAR_KUPCI = :ID"));
    const var::Variant lines = packSelection(qryTransferPostavka);

    const var::Variant args = var::Variant::array(
        {headers, lines, qint32(Skladisce()), qint32(SifriranjeOD()), qint32(SifriranjeDO())});
    sync().setDobavitelj(supplier);
    QString rez;
    var::Variant answer;
    try {
        answer = sync().ExecuteFunc(QStringLiteral("DBSYNCDATA"), args, rez);
    } catch (const remote::AnswerLost& e) {
        // The server has the whole request and may have kept the orders: they stay marked for
        // sending, and sending them again asks first.
        const int id = qryTransferGlava.fieldIndex(QStringLiteral("ID_ZJ_NAR_KUPCI"));
        for (int row = 0; row < qryTransferGlava.recordCount(); ++row)
            m_mayHaveBeenSent.insert(qryTransferGlava.value(row, id).toInt());
        throw OrderMayHaveBeenSent(QStringLiteral("Naročilo je morda že pri dobavitelju: zahteva je prišla do "
                                                  "strežnika, odgovor pa ne: %1\r\nNaročilo ostaja označeno za "
                                                  "pošiljanje. Preden ga pošljete znova, preverite pri dobavitelju, "
                                                  "ali ga je prejel.")
                                       .arg(e.message()));
    } catch (const remote::LinkError& e) {
        // The connection failed before the server had the whole request.
        throw remote::LinkError(QStringLiteral("Naročilo ni bilo poslano: ") + e.message());
    }
    if (rez != text::kResultOk)
        return rez;

    // The server took the orders but its answer is not a dataset: no order can be updated from it.
    const std::unique_ptr<io::MemoryStream> stream = VariantToStream(answer);
    if (!stream)
        return QStringLiteral("Strežnik ni vrnil podatkov o poslanih naročilih.");
    stream->seek(0);
    memTransferResult.loadFromStream(*stream);
    for (memTransferResult.first(); !memTransferResult.eof(); memTransferResult.next()) {
        qTemp.close();
        qTemp.setSQL(QStringLiteral("UPDATE ZJ_NAR_KUPCI SET STATUS = :STATUS, DATUM_POSLANO = :DATUM_POSLANO, "
                                    "STEVILKA = :STEVILKA, LETO = :LETO  WHERE ID_ZJ_NAR_KUPCI = :ID_ZJ_NAR_KUPCI and "
                                    "SIFRA_DOBAVITELJ = :SIFRA_DOBAVITELJ"));
        for (const char* name : {"STEVILKA", "LETO", "ID_ZJ_NAR_KUPCI", "STATUS"})
            qTemp.setParam(QLatin1String(name), memTransferResult.fieldByName(QLatin1String(name)).value());
        qTemp.setParam(QStringLiteral("DATUM_POSLANO"), QDateTime::currentDateTime());
        qTemp.setParam(QStringLiteral("SIFRA_DOBAVITELJ"), supplier);
        qTemp.execSQL();
        m_mayHaveBeenSent.remove(memTransferResult.fieldByName(QStringLiteral("ID_ZJ_NAR_KUPCI")).asInteger());
    }
    return rez;
}

QString TdmMain::getStatusNarocila(int _dobavitelj, Progress& progress, bool* changed) {
    if (changed)
        *changed = false;
    return asOneOperation(&RemoteLimits::statusRefreshMs,
                          [&] { return refreshStatuses(_dobavitelj, progress, changed); });
}

QString TdmMain::refreshStatuses(int _dobavitelj, Progress& progress, bool* changed) {
    setDobavitelj(_dobavitelj);
    sync().setDobavitelj(Dobavitelj());
    QString rez = text::kResultOk;
    const HideBarAtEnd hideBar(progress);

    // The orders are walked in a selection of the refresh's own, and every statement is prepared
    // once: the event loop runs between orders, and nothing started there can disturb them.
    data::Query orders(ADConnection, QStringLiteral(
        "SELECT * FROM ZJ_NAR_KUPCI WHERE STATUS IN (10, 20) and SIFRA_DOBAVITELJ = :SIFRA_DOBAVITELJ"));
    orders.setParam(QStringLiteral("SIFRA_DOBAVITELJ"), Dobavitelj());
    orders.open();
    if (changed)
        *changed = !orders.isEmpty();
    progress.setBarRange(0, orders.recordCount());
    progress.setBarVisible(true);

    data::Query header(ADConnection, QStringLiteral(
        "UPDATE ZJ_NAR_KUPCI SET STATUS = :STATUS, BESEDILO = :BESEDILO WHERE ID_ZJ_NAR_KUPCI = :ID_ZJ_NAR_KUPCI"));
    data::Query lines(ADConnection, QStringLiteral(
        "SELECT * FROM ZJ_NAR_KUPCI_KNJ WHERE ID_ZJ_NAR_KUPCI = :ID_ZJ_NAR_KUPCI ORDER BY AUTO_ID"));
    data::Query quantityOnly(ADConnection, QStringLiteral(
        "UPDATE ZJ_NAR_KUPCI_KNJ SET KOLICINA_DOBAVLJENA = :KOLICINA WHERE AUTO_ID = :AUTO_ID"));
    data::Query quantityAndDate(ADConnection, QStringLiteral(
        "UPDATE ZJ_NAR_KUPCI_KNJ SET KOLICINA_DOBAVLJENA = :KOLICINA, PREDVID_DOBAVA = :DATUM WHERE AUTO_ID = :AUTO_ID"));
    // A date item that does not read leaves its line's date alone and the refresh goes on; the
    // result text names it.
    QStringList unreadDates;
    for (orders.first(); !orders.eof(); orders.next()) {
        const var::Variant args = var::Variant::array(
            {var::Variant(orders.fieldByName(QStringLiteral("STEVILKA")).asString()),
             var::Variant(orders.fieldByName(QStringLiteral("LETO")).isNull()
                              ? QString()
                              : QString::number(orders.fieldByName(QStringLiteral("LETO")).asInteger()))});
        qint32 code = 0;
        QString note, quantities, dates;
        // The pause after each answer: the next call goes out no sooner than 10 ms after it. The
        // order's writes and the turn of the event loop take their share of the pause, so the
        // refresh does not wait for the disk and the clock one after the other.
        QElapsedTimer sinceAnswer;
        try {
            const var::Variant answer = sync().ExecuteFunc(QStringLiteral("DBGETNAROCILOINFO"), args, rez);
            sinceAnswer.start();
            code = answer.at(0).toInt32();
            note = answer.at(1).toText();
            quantities = answer.at(2).toText();
            dates = answer.at(3).toText();
        } catch (const remote::RemoteError& e) {
            // A failed call ends the refresh with that call's result text; a call that failed after
            // connecting left "OK" there, so its own message takes the place.
            if (rez == text::kResultOk)
                rez = e.message();
            return withUnreadDates(rez, unreadDates);
        } catch (const std::exception&) {
            if (rez == text::kResultOk)
                rez = kUnreadableAnswer;
            return withUnreadDates(rez, unreadDates);
        }

        // The header and the lines of one order are written in one transaction: an error on the
        // way leaves that order as it was, and the orders before it keep what they got.
        data::SeparateTransaction t(ADConnection);
        const int id = orders.fieldByName(QStringLiteral("ID_ZJ_NAR_KUPCI")).asInteger();
        header.setParam(QStringLiteral("STATUS"), code == 2 ? 20 : orders.fieldByName(QStringLiteral("STATUS")).value());
        header.setParam(QStringLiteral("BESEDILO"), note);
        header.setParam(QStringLiteral("ID_ZJ_NAR_KUPCI"), id);
        header.execSQL(t);

        lines.setParam(QStringLiteral("ID_ZJ_NAR_KUPCI"), id);
        lines.execSQL(t);
        const QStringList quantityList = splitList(quantities);
        const QStringList dateList = splitList(dates);
        for (int i = 0; i < quantityList.size() && !lines.eof(); ++i, lines.next()) {
            QDate date;
            if (i < dateList.size() && !dateList[i].isEmpty()) {
                date = regionalDate(dateList[i]);
                if (!date.isValid())
                    unreadDates << QStringLiteral("\"%1\" (naročilo %2/%3)")
                                       .arg(dateList[i], orders.fieldByName(QStringLiteral("STEVILKA")).asString(),
                                            orders.fieldByName(QStringLiteral("LETO")).asString());
            }
            const bool withDate = date.isValid();
            data::Query& line = withDate ? quantityAndDate : quantityOnly;
            line.setParam(QStringLiteral("KOLICINA"), regionalNumber(quantityList[i]));
            if (withDate)
                line.setParam(QStringLiteral("DATUM"), date);
            line.setParam(QStringLiteral("AUTO_ID"), lines.fieldByName(QStringLiteral("AUTO_ID")).asInteger());
            line.execSQL(t);
        }
        t.commit();
        // The event loop runs once per order, when no transaction of the refresh is open.
        progress.stepBar();
        progress.processEvents();
        if (const qint64 restUs = kPauseUs - sinceAnswer.nsecsElapsed() / 1000; restUs > 0)
            QThread::usleep(static_cast<unsigned long>(restUs));
    }
    return withUnreadDates(rez, unreadDates);
}

QString TdmMain::GetOdprtePostavke(int sifra_partnerja, QString& Rez) {
    return asOneOperation(
        &RemoteLimits::openLinesMs,
        [&] {
            Rez.clear();
            sync().setDobavitelj(sifra_partnerja);
            const var::Variant answer =
                sync().ExecuteFunc(QStringLiteral("DBGETODPRTEPOSTAVKE"), var::Variant::null(), Rez);
            return Rez == text::kResultOk && answer.kind() == var::Kind::Array ? answer.at(0).toText() : QString();
        },
        [&] {
            Rez = operationRunningText();
            return QString();
        });
}

var::Variant TdmMain::GetImage(int sifra_partnerja, const QString& sifra_artikla, QString& Rez) {
    return asOneOperation(
        &RemoteLimits::pictureMs,
        [&] {
            Rez.clear();
            sync().setDobavitelj(sifra_partnerja);
            return sync().ExecuteFunc(QStringLiteral("DBGETIMAGE"), var::Variant(sifra_artikla), Rez);
        },
        [&] {
            Rez = operationRunningText();
            return var::Variant::null();
        });
}
