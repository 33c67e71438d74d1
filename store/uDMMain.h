#pragma once
// The local-store module: the one connection to the local database, the shared scratch queries,
// and the settings of the current supplier.

#include "platform/data/MemTable.h"
#include "platform/data/Query.h"
#include "platform/remote/Wire.h"
#include "platform/variant/Variant.h"
#include "serverlink/SupplierRowReader.h"
#include "store/Progress.h"
#include "store/UpgradeScript.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <functional>

class TdmSync;
struct RemoteLimits;

// The answer about one article: customer price, total stock, discount in percent and result text.
// The three numbers count only when rez is "OK".
struct TArtData {
    double cena = 0;
    double zaloga = 0;
    double rabat = 0;
    QString rez;
};

// Sending whose request reached the supplier's server whole but whose answer was lost: the server
// may have kept the orders. The message tells the user so; the orders stay as they were.
class OrderMayHaveBeenSent : public remote::AnswerLost {
public:
    using remote::AnswerLost::AnswerLost;
};

class TdmMain : public QObject, public SupplierRowReader {
    Q_OBJECT
public:
    explicit TdmMain(QObject* parent = nullptr);

    // Opens the local database: the first argument when there is one (as given, so a relative
    // path is relative to the current directory), otherwise DERIDU2D.FDB in programFolder (which
    // ends with a separator). The engine's library is loaded from bin/ under programFolder only.
    // Throws data::DbError when opening fails; the connection keeps its settings and reopens on
    // demand, so the next user of the database tries again.
    void DataModuleCreate(const QString& programFolder, const QStringList& arguments);

    data::Connection ADConnection;
    // Shared scratch queries: every user sets its SQL afresh and relies on nothing left in them.
    data::Query qTemp{ADConnection};
    data::Query qTemp2{ADConnection};
    // Receives each remote query's data packet.
    data::MemTable ClientDataSet1;
    // The orders being sent, and the server's answer to sending.
    data::Query qryTransferGlava{ADConnection};
    data::Query qryTransferPostavka{ADConnection};
    data::MemTable memTransferResult;

    // The server link the operations below call. The program makes it after this module, so it is
    // set once both exist; an operation that talks to a server fails while none is set.
    void setSync(TdmSync* sync) { m_sync = sync; }
    // The schema step to version 5, run by the upgrade window.
    data::Script scriptUpgrade{ADConnection, UpgradeScriptTo5()};

    // Current supplier settings. Writing Dobavitelj loads the others from its DOBAVITELJ row.
    int Dobavitelj() const { return FDobavitelj; }
    void setDobavitelj(int value);
    const QString& Username() const { return FUsername; }
    void setUsername(const QString& v) { FUsername = v; }
    const QString& Password() const { return FPassword; }
    void setPassword(const QString& v) { FPassword = v; }
    int Partner() const { return FPartner; }
    void setPartner(int v) { FPartner = v; }
    const QString& Host() const { return FHost; }
    void setHost(const QString& v) { FHost = v; }
    int Port() const { return FPort; }
    void setPort(int v) { FPort = v; }
    int Skladisce() const { return FSkladisce; }
    void setSkladisce(int v) { FSkladisce = v; }
    const QString& Skladisce_zaloga() const { return FSkladisce_zaloga; }
    void setSkladisce_zaloga(const QString& v) { FSkladisce_zaloga = v; }
    int SifriranjeOD() const { return FSifriranjeOD; }
    void setSifriranjeOD(int v) { FSifriranjeOD = v; }
    int SifriranjeDO() const { return FSifriranjeDO; }
    void setSifriranjeDO(int v) { FSifriranjeDO = v; }
    const QString& Prosto_C1() const { return FProsto_C1; }
    void setProsto_C1(const QString& v) { FProsto_C1 = v; }
    const QString& Prosto_C1_Color() const { return FProsto_C1_Color; }
    void setProsto_C1_Color(const QString& v) { FProsto_C1_Color = v; }

    // The DOBAVITELJ row of code, read on qTemp, which is closed afterwards, also after an error;
    // none when no row has the code. Within a SupplierStep the row of a code is read once.
    std::optional<SupplierRow> supplierRow(int code) override;

    // One step of work for the current supplier: an opening or a switch of the order window, or one
    // operation below. While one lives, the DOBAVITELJ row of each code is read once and served again
    // to every loader of that code (writing Dobavitelj here and in the server link). The outermost
    // one forgets the rows at its end, so the next step reads what the settings window wrote.
    class SupplierStep;

    // The next value of the generator GenName, or -1 on any error.
    int GetNextGenID(const QString& GenName);

    // The operations below talk to the supplier's server; the long ones let the event loop run.
    // One runs at a time: an operation started while another runs (from that event loop) is
    // refused with operationRunningText() as its result text, and changes nothing.

    // Code-list refresh: replaces the supplier's articles, groups and merchandise groups with the
    // server's. Each table is replaced whole or not at all. Returns the result text.
    QString PrenosSifrantov(int _dobavitelj, Progress& progress, const QString& force_art);
    QString OsveziArtikle(int kupec, const QString& skladisce_zaloga, Progress& progress, const QString& force_art);
    QString OsveziGrupe(Progress& progress);
    QString OsveziBlagovne(Progress& progress);

    // The customer's real price, stock and discount of one article.
    TArtData getArtikelInfo(int _dobavitelj, const QString& art);
    // unreachable, when given, tells whether the server could not be reached or did not answer in
    // time (the result is then not about this article alone).
    QString UpdateArtikelSPravimiPodatki(int sifra_dobavitelj, const QString& sifra_art,
                                         bool* unreachable = nullptr);

    // Sends the supplier's orders in status 1 (only forsiraj_id when it is above 0). When the
    // request went out whole and the answer was lost, raises OrderMayHaveBeenSent and remembers
    // the orders it carried until an answer numbers them.
    QString SyncData(int _dobavitelj, int forsiraj_id);
    // Whether the order went with a sending whose answer was lost, and no answer has numbered it since.
    bool mayHaveBeenSent(int id) const { return m_mayHaveBeenSent.contains(id); }
    // Brings confirmations, notes, delivered quantities and dates into sent orders, each order in a
    // transaction of its own. changed, when given, tells whether the refresh had any order to
    // bring (false: it wrote nothing, so nothing need be read again).
    QString getStatusNarocila(int _dobavitelj, Progress& progress, bool* changed = nullptr);
    QString GetOdprtePostavke(int sifra_partnerja, QString& Rez);
    var::Variant GetImage(int sifra_partnerja, const QString& sifra_artikla, QString& Rez);

    // The result text of an operation refused because another one runs.
    static QString operationRunningText();

private:
    // The supplier whose server a refresh asks and whose rows it replaces, taken when it starts.
    struct Account {
        int dobavitelj = 0, partner = 0, port = 0;
        QString host, username, password, prostoC1;
    };
    Account currentAccount() const;
    // Holds the one running operation for a scope; refused() when another one already runs.
    class OneOperation;
    // Runs work as the one operation of the store, with the server link's deadline limit over all
    // its calls; while another operation runs, gives refused() instead, and work does not run.
    // Defined in store/OneOperation.h.
    template <class Work, class Refused> auto asOneOperation(int RemoteLimits::*limit, Work&& work, Refused&& refused);
    // The same for an operation whose result is its result text.
    template <class Work> QString asOneOperation(int RemoteLimits::*limit, Work&& work) {
        return asOneOperation(limit, std::forward<Work>(work), [] { return operationRunningText(); });
    }

    TdmSync& sync() const;
    std::optional<SupplierRow> readSupplierRow(int code);
    // Runs a remote query for the supplier; the packet (or Null) lands in packet.
    QString remoteQuery(const Account& account, const QString& sql, var::Variant& packet);
    QString refreshArticles(const Account& account, int kupec, const QString& skladisce_zaloga, Progress& progress,
                          const QString& force_art);
    QString refreshCodeList(const Account& account, const QString& table, bool integerCode, Progress& progress);
    // Replaces the supplier's rows of a code list with a packet's rows, in one transaction that is
    // committed only when the table then holds every row of the packet. Returns the result text.
    QString replaceRows(const QString& what, const QString& table, const QString& deleteSql,
                        const QVariantMap& deleteParams, const QString& insertSql, const var::Variant& packet,
                        Progress& progress,
                        const std::function<void(data::Query&, const data::DataPacket&, int row)>& bindRow);
    TArtData articleInfo(int _dobavitelj, const QString& art);
    // The bodies of the operations above, run within their frame.
    QString refreshCodeLists(int _dobavitelj, Progress& progress, const QString& force_art);
    QString updateArticle(int sifra_dobavitelj, const QString& sifra_art, bool* unreachable);
    QString sendOrders(int _dobavitelj, int forsiraj_id);
    QString refreshStatuses(int _dobavitelj, Progress& progress, bool* changed);

    TdmSync* m_sync = nullptr;
    int m_supplierSteps = 0;
    QHash<int, std::optional<SupplierRow>> m_supplierRows;
    bool m_operationRunning = false;
    QSet<int> m_mayHaveBeenSent;
    QString FUsername, FPassword, FHost, FSkladisce_zaloga, FProsto_C1, FProsto_C1_Color;
    int FPartner = 0, FPort = 0, FSkladisce = 0, FSifriranjeOD = 0, FSifriranjeDO = 0, FDobavitelj = 0;
};

class TdmMain::SupplierStep {
public:
    explicit SupplierStep(TdmMain& dm) : m_dm(&dm) { ++dm.m_supplierSteps; }
    ~SupplierStep() {
        if (m_dm && --m_dm->m_supplierSteps == 0)
            m_dm->m_supplierRows.clear();
    }
    SupplierStep(const SupplierStep&) = delete;
    SupplierStep& operator=(const SupplierStep&) = delete;

private:
    // A step the window keeps for a queued part of its opening may end after the module.
    QPointer<TdmMain> m_dm;
};

// The warehouse literal: the list of warehouse codes as it stands between the quotes of a string
// literal in the remote article query (''1'',''2''), or the single warehouse when the list is empty.
QString warehouseLiteral(const QString& skladisceZaloga, int skladisce);

// Doubles every apostrophe, so that a value can stand between the quotes of an SQL string literal.
QString quoteSqlText(const QString& s);

// Trims every character at or below the blank from both ends.
QString trimBlanks(const QString& s);
