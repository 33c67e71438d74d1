// The local store's code lists from the supplier's server: the refresh of articles, groups and
// merchandise groups, and the real price of single articles.

#include "platform/remote/Wire.h"
#include "platform/text/ResultText.h"
#include "serverlink/uDMSync.h"
#include "store/StoreRules.h"
#include "store/uDMMain.h"

#include "platform/data/Aside.h"

#include <QElapsedTimer>
#include <QRegularExpression>

namespace {


// A free-column name goes into the query text as it is, so it must be a plain column name.
bool isPlainColumnName(const QString& name) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,30}$"));
    return re.match(name).hasMatch();
}

QString articleQuery(int kupec, const QString& skladisceZaloga, const QString& freeColumn, const QString& art) {
    return QStringLiteral(" select dszc.*, a.ENOTA, a.NAZIV2, a.GRUPA, a.STOPNJA_DDV, a.PRODAJNA_CENA, a.KOLICINA, "
                          "a.IDENT, a.BLAGOVNA_SKUPINA ") +
           freeColumn + QStringLiteral(" from zj_dobi_artikle_zalogo_in_cene(") + QString::number(kupec) +
           QStringLiteral(",'") + skladisceZaloga + QStringLiteral("',  current_timestamp, '") + QuoteSqlText(art) +
           QStringLiteral("') dszc ") + QStringLiteral("  left join ZJ_ARTIKEL a on a.SIFRA = dszc.SIFRA");
}

// A packet's column and the insert's parameter of a refresh, found by name at the first row and
// by position in every row after it. A name the packet lacks fails as reading it by name does.
class Binding {
public:
    Binding(const char* column, const char* param) : m_column(QLatin1String(column)), m_param(QLatin1String(param)) {}
    Binding(const char* name) : Binding(name, name) {}

    data::Field read(const data::DataPacket& packet, int row) {
        const int column = columnIn(packet);
        return data::Field(packet.fieldDefs()[size_t(column)].name, packet.value(row, column));
    }
    void set(data::Query& q, const QVariant& value) {
        if (m_paramAt < 0) {
            m_paramAt = q.paramIndex(m_param);
            if (m_paramAt < 0)
                throw data::DbError(QStringLiteral("Parameter '%1' ne obstaja.").arg(m_param));
        }
        q.setParam(m_paramAt, value);
    }
    // The column's value as it comes into the parameter; text goes in the engine's code page at once.
    void copy(data::Query& q, const data::DataPacket& packet, int row) {
        set(q, packet.engineValue(row, columnIn(packet)));
    }
    // The column as text (Field::asString: NULL is empty text), which text already is.
    void copyText(data::Query& q, const data::DataPacket& packet, int row) {
        const int column = columnIn(packet);
        const data::FieldType type = packet.fieldDefs()[size_t(column)].type;
        if (type != data::FieldType::String && type != data::FieldType::Memo)
            return set(q, read(packet, row).asString());
        const QVariant text = packet.engineValue(row, column);
        set(q, text.isNull() ? QVariant(QString()) : text);
    }

private:
    int columnIn(const data::DataPacket& packet) {
        if (m_columnAt < 0) {
            m_columnAt = packet.fieldIndex(m_column);
            if (m_columnAt < 0)
                throw data::DbError(QStringLiteral("Polje '%1' ne obstaja.").arg(m_column));
        }
        return m_columnAt;
    }

    QString m_column, m_param;
    int m_columnAt = -1, m_paramAt = -1;
};

} // namespace

QString QuoteSqlText(const QString& s) {
    QString out = s;
    return out.replace(u'\'', QStringLiteral("''"));
}

TdmSync& TdmMain::sync() const { return FSync ? *FSync : *dmSync; }

QString TdmMain::OperacijaZeTece() {
    return QStringLiteral("Druga operacija s strežnikom dobavitelja še poteka. Počakajte, da se konča, in poskusite "
                          "znova.");
}

TdmMain::Racun TdmMain::trenutniRacun() const {
    return Racun{Dobavitelj(), Partner(), Port(), Host(), Username(), Password(), Prosto_C1()};
}

QString TdmMain::remoteQuery(const Racun& racun, const QString& sql, var::Variant& packet) {
    QString rez;
    packet = var::Variant::null();
    sync().odpri_q(racun.partner, racun.host, racun.port, racun.username, racun.password, sql, packet, rez, false);
    return rez;
}

QString TdmMain::replaceRows(const QString& what, const QString& table, const QString& deleteSql,
                             const QVariantMap& deleteParams, const QString& insertSql, const var::Variant& packet,
                             Progress& progress,
                             const std::function<void(data::Query&, const data::DataPacket&, int row)>& bindRow) {
    // The packet is checked whole here, before anything changes, and its values are decoded as each
    // row is inserted. It is this refresh's own: nothing that another operation loads while the
    // event loop turns can cut the walk short.
    const bool withRows = !packet.isNull() && !packet.isEmpty();
    const data::DataPacket rows(packet);
    const int rowCount = rows.recordCount();
    // Checking a packet of many rows takes a while: the window is served before the work goes on.
    progress.processEvents();

    // The old rows go and the new ones come in one transaction of their own, committed only when
    // the table holds every row of the packet: an error or a shortfall leaves the supplier's rows as
    // they were. Statements that run while the event loop turns are not part of it.
    // The statements over the supplier's whole table (the delete, the counts) and the commit run
    // aside while the event loop turns: each of them alone can take longer than a window may wait.
    const auto turn = [&] { progress.processEvents(); };
    data::SeparateTransaction t(ADConnection);
    data::Query remove(ADConnection, deleteSql);
    for (auto it = deleteParams.cbegin(); it != deleteParams.cend(); ++it)
        remove.setParam(it.key(), it.value());
    data::runAside([&] { remove.execSQL(t); }, turn);
    data::Query count(ADConnection,
                      QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SIFRA_DOBAVITELJ = :SIFRA_DOBAVITELJ").arg(table));
    count.setParam(QStringLiteral("SIFRA_DOBAVITELJ"), deleteParams.value(QStringLiteral("SIFRA_DOBAVITELJ")));
    data::runAside([&] { count.execSQL(t); }, turn);
    const int kept = count.value(0, 0).toInt();

    int inserted = 0;
    if (withRows) {
        progress.setBarRange(0, rowCount);
        data::Query insert(ADConnection, insertSql);
        insert.prepare();
        // The event loop turns at a steady pace in time, not after every row, and the bar
        // advances by the rows inserted since the last turn.
        constexpr qint64 kTurnMs = 50;
        QElapsedTimer sinceTurn;
        sinceTurn.start();
        int shown = 0;
        for (int row = 0; row < rowCount; ++row) {
            bindRow(insert, rows, row);
            insert.execSQL(t);
            ++inserted;
            if (sinceTurn.elapsed() >= kTurnMs) {
                progress.stepBarBy(inserted - shown);
                shown = inserted;
                progress.processEvents();
                sinceTurn.restart();
            }
        }
        progress.stepBarBy(inserted - shown);
    }

    data::runAside([&] { count.execSQL(t); }, turn);
    const int now = count.value(0, 0).toInt();
    if (now != kept + rowCount)
        return QStringLiteral("Prenos %1 ni popoln: dobavitelj bi imel %2 vrstic namesto %3. Ostali so prejšnji "
                              "podatki.")
            .arg(what)
            .arg(now)
            .arg(kept + rowCount);
    data::runAside([&] { t.commit(); }, turn);
    return text::kResultOk;
}

QString TdmMain::PrenosSifrantov(int _dobavitelj, Progress& progress, const QString& force_art) {
    const EnaOperacija operacija(*this);
    if (operacija.refused())
        return OperacijaZeTece();
    const TdmSync::Operation rok(sync(), sync().limits().codeListsMs);
    setDobavitelj(_dobavitelj);
    // The whole refresh works for this supplier, whatever else is chosen while the event loop turns.
    const Racun racun = trenutniRacun();
    const int kupec = Partner();
    const QString skladisceZaloga = Skladisce_zaloga();
    const HideBarAtEnd hideBar(progress);
    progress.setBarVisible(true);
    progress.showLabel(QStringLiteral("Prenos artiklov..."));
    if (Skladisce() < 0)
        return QStringLiteral("Skladišče ni definirano!");

    progress.processEvents();
    QString rez = osveziArtikle(racun, kupec, skladisceZaloga, progress, force_art);
    if (rez != text::kResultOk)
        return rez;
    progress.showLabel(QStringLiteral("Prenos grup..."));
    progress.processEvents();
    rez = refreshCodeList(racun, QStringLiteral("ZJ_GRUPA"), false, progress);
    if (rez != text::kResultOk)
        return rez;
    progress.showLabel(QStringLiteral("Prenos blagovnih skupin..."));
    progress.processEvents();
    rez = refreshCodeList(racun, QStringLiteral("ZJ_BLAGOVNA"), true, progress);
    if (rez != text::kResultOk)
        return rez;
    progress.showLabel(QStringLiteral("Prenos zaloge ..."));
    progress.processEvents();
    progress.showLabel(QStringLiteral("Prenos končan!"));
    progress.processEvents();
    return rez;
}

QString TdmMain::OsveziArtikle(int kupec, const QString& skladisce_zaloga, Progress& progress, const QString& force_art) {
    const EnaOperacija operacija(*this);
    if (operacija.refused())
        return OperacijaZeTece();
    const TdmSync::Operation rok(sync(), sync().limits().codeListsMs);
    return osveziArtikle(trenutniRacun(), kupec, skladisce_zaloga, progress, force_art);
}

QString TdmMain::osveziArtikle(const Racun& racun, int kupec, const QString& skladisce_zaloga, Progress& progress,
                               const QString& force_art) {
    progress.setBarVisible(false);
    if (const QString tooLong = PreveriSifroArtikla(force_art); !tooLong.isEmpty())
        return tooLong;
    const QString freeName = racun.prostoC1;
    if (!freeName.isEmpty() && !isPlainColumnName(freeName))
        return QStringLiteral("Prosta kolona \"%1\" ni veljavno ime stolpca.").arg(freeName);
    const QString freeColumn = freeName.isEmpty() ? QStringLiteral(", cast('' as char(60)) as PROSTO_C1")
                                                  : QStringLiteral(", a.") + freeName + QStringLiteral(" as PROSTO_C1");
    var::Variant packet;
    const QString rez = remoteQuery(racun, articleQuery(kupec, skladisce_zaloga, freeColumn, force_art), packet);
    if (rez != text::kResultOk)
        return rez;
    progress.setBarVisible(true);

    QString deleteSql = QStringLiteral("DELETE FROM ZJ_ARTIKEL WHERE SIFRA_DOBAVITELJ = :SIFRA_DOBAVITELJ");
    QVariantMap deleteParams{{QStringLiteral("SIFRA_DOBAVITELJ"), racun.dobavitelj}};
    if (!force_art.isEmpty()) {
        deleteSql += QStringLiteral("\r\n AND SIFRA = :SIFRA");
        deleteParams.insert(QStringLiteral("SIFRA"), force_art);
    }
    return replaceRows(
        QStringLiteral("artiklov"), QStringLiteral("ZJ_ARTIKEL"), deleteSql, deleteParams,
        QStringLiteral("INSERT INTO ZJ_ARTIKEL  (SIFRA_DOBAVITELJ, SIFRA, NAZIV, NAZIV2, ENOTA, GRUPA, "
                       "BLAGOVNA_SKUPINA, STOPNJA_DDV, KOLICINA,  PRODAJNA_CENA, ZALOGA, RABAT, RABAT_ART_KUP, "
                       "PROSTO_C1) VALUES (:SIFRA_DOBAVITELJ, :SIFRA, :NAZIV, :NAZIV2, :ENOTA, :GRUPA, "
                       ":BLAGOVNA_SKUPINA, :STOPNJA_DDV, :KOLICINA, :PRODAJNA_CENA, :ZALOGA, :RABAT, "
                       ":RABAT_ART_KUP, :PROSTO_C1) "),
        packet, progress, [&, supplier = Binding("SIFRA_DOBAVITELJ"),
                           asTheyCome = std::vector<Binding>{{"SIFRA"}, {"NAZIV"}, {"NAZIV2"}, {"ENOTA"}, {"GRUPA"},
                                                             {"BLAGOVNA_SKUPINA"}, {"STOPNJA_DDV"}, {"KOLICINA"},
                                                             {"RABAT"}, {"RABAT_ART_KUP"}, {"CENA", "PRODAJNA_CENA"}},
                           stock = Binding("TOTAL_ZALOGA", "ZALOGA"),
                           free = Binding("PROSTO_C1")](data::Query& q, const data::DataPacket& rows, int row) mutable {
            supplier.set(q, racun.dobavitelj);
            for (Binding& b : asTheyCome)
                b.copy(q, rows, row);
            stock.set(q, ZaokroziZalogo(stock.read(rows, row).asFloat()));
            free.copyText(q, rows, row);
        });
}

// Groups and merchandise groups: the same steps on another table. The server is asked first, and a
// failed answer leaves the supplier's rows as they were.
QString TdmMain::refreshCodeList(const Racun& racun, const QString& table, bool integerCode, Progress& progress) {
    var::Variant packet;
    const QString rez =
        remoteQuery(racun, QStringLiteral("select SIFRA, NAZIV from %1 WHERE SIFRA is not null").arg(table), packet);
    if (rez != text::kResultOk)
        return rez;
    const bool groups = table == QLatin1String("ZJ_GRUPA");
    const QString gap = groups ? QStringLiteral("  ") : QStringLiteral(" ");
    return replaceRows(
        groups ? QStringLiteral("grup") : QStringLiteral("blagovnih skupin"), table,
        QStringLiteral("DELETE FROM %1 WHERE SIFRA_DOBAVITELJ = :SIFRA_DOBAVITELJ").arg(table),
        {{QStringLiteral("SIFRA_DOBAVITELJ"), racun.dobavitelj}},
        QStringLiteral("INSERT INTO %1%2(SIFRA_DOBAVITELJ, SIFRA, NAZIV) VALUES (:SIFRA_DOBAVITELJ, :SIFRA, :NAZIV)")
            .arg(table, gap),
        packet, progress, [&, supplier = Binding("SIFRA_DOBAVITELJ"), sifra = Binding("SIFRA"),
                           naziv = Binding("NAZIV")](data::Query& q, const data::DataPacket& rows, int row) mutable {
            supplier.set(q, racun.dobavitelj);
            const data::Field code = sifra.read(rows, row);
            sifra.set(q, integerCode ? QVariant(code.asInteger()) : QVariant(code.asString()));
            naziv.copyText(q, rows, row);
        });
}

QString TdmMain::OsveziGrupe(Progress& progress) {
    const EnaOperacija operacija(*this);
    if (operacija.refused())
        return OperacijaZeTece();
    const TdmSync::Operation rok(sync(), sync().limits().codeListsMs);
    return refreshCodeList(trenutniRacun(), QStringLiteral("ZJ_GRUPA"), false, progress);
}

QString TdmMain::OsveziBlagovne(Progress& progress) {
    const EnaOperacija operacija(*this);
    if (operacija.refused())
        return OperacijaZeTece();
    const TdmSync::Operation rok(sync(), sync().limits().codeListsMs);
    return refreshCodeList(trenutniRacun(), QStringLiteral("ZJ_BLAGOVNA"), true, progress);
}

TArtData TdmMain::getArtikelInfo(int _dobavitelj, const QString& art) {
    const EnaOperacija operacija(*this);
    if (operacija.refused())
        return TArtData{0, 0, 0, OperacijaZeTece()};
    const TdmSync::Operation rok(sync(), sync().limits().realPriceMs);
    return artikelInfo(_dobavitelj, art);
}

TArtData TdmMain::artikelInfo(int _dobavitelj, const QString& art) {
    TArtData data;
    data.rez = text::kResultOk;
    setDobavitelj(_dobavitelj);
    if (Skladisce_zaloga().isEmpty()) {
        data.rez = QStringLiteral("Skladišče ni definirano!");
        return data;
    }
    if (const QString tooLong = PreveriSifroArtikla(art); !tooLong.isEmpty()) {
        data.rez = tooLong;
        return data;
    }
    var::Variant packet;
    data.rez = remoteQuery(trenutniRacun(), articleQuery(Partner(), Skladisce_zaloga(), QString(), art), packet);
    if (data.rez != text::kResultOk)
        return data;
    if (packet.isNull() || packet.isEmpty()) {
        data.rez = QStringLiteral("Ni podatkov o tem artiklu!");
        return data;
    }
    try {
        ClientDataSet1.setData(packet);
        // Only the first row counts; an answer without rows reads as zeros.
        auto number = [&](const char* name) {
            if (ClientDataSet1.fieldIndex(QLatin1String(name)) < 0)
                throw data::DbError(QStringLiteral("Polje '%1' ne obstaja.").arg(QLatin1String(name)));
            return ClientDataSet1.isEmpty() ? 0.0 : ClientDataSet1.fieldByName(QLatin1String(name)).asFloat();
        };
        data.cena = number("CENA");
        data.zaloga = ZaokroziZalogo(number("TOTAL_ZALOGA"));
        data.rabat = number("RABAT");
    } catch (const std::exception&) {
        data.rez = QStringLiteral("Ni podatkov o tem artiklu!");
    }
    return data;
}

QString TdmMain::UpdateArtikelSPravimiPodatki(int sifra_dobavitelj, const QString& sifra_art, bool* brezStreznika) {
    if (brezStreznika)
        *brezStreznika = false;
    const EnaOperacija operacija(*this);
    if (operacija.refused())
        return OperacijaZeTece();
    const TdmSync::Operation rok(sync(), sync().limits().realPriceMs);
    QString rez;
    try {
        const TArtData data = artikelInfo(sifra_dobavitelj, sifra_art);
        rez = data.rez;
        if (rez == text::kResultOk) {
            qTemp.close();
            qTemp.setSQL(QStringLiteral("UPDATE ZJ_ARTIKEL  SET PRODAJNA_CENA = :NEW_PRODAJNA_CENA, ZALOGA = :NEW_ZALOGA, "
                                        "RABAT = :NEW_RABAT,  RABAT_ART_KUP = :NEW_RABAT_ART_KUP  WHERE SIFRA = :OLD_SIFRA "
                                        "AND SIFRA_DOBAVITELJ = :OLD_SIFRA_DOBAVITELJ"));
            qTemp.setParam(QStringLiteral("NEW_PRODAJNA_CENA"), data.cena);
            qTemp.setParam(QStringLiteral("NEW_ZALOGA"), data.zaloga);
            qTemp.setParam(QStringLiteral("NEW_RABAT"), data.rabat);
            qTemp.setParam(QStringLiteral("NEW_RABAT_ART_KUP"), 0);
            qTemp.setParam(QStringLiteral("OLD_SIFRA"), sifra_art);
            qTemp.setParam(QStringLiteral("OLD_SIFRA_DOBAVITELJ"), sifra_dobavitelj);
            qTemp.execSQL();
        }
        if (brezStreznika)
            *brezStreznika = IsConnectFailure(rez);
    } catch (const std::exception& e) {
        rez = QStringLiteral("Napaka pri prenosu postavke: ") + data::errorMessage(e);
        // The connection broke or a limit of time ran out: the server did not answer.
        if (brezStreznika)
            *brezStreznika = dynamic_cast<const remote::LinkError*>(&e) != nullptr;
    }
    return rez;
}
