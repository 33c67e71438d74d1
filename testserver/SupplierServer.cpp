/*
 * Answers remote method calls against the server's own database, which is created afresh at
 * construction. describe gives the parameter list for a command text (prefix plus method name),
 * and prepared counts preparations. invoke handles each execution: it records the call, applies
 * the test's Control (delay, dropped connection, raised error), dispatches by method name, then
 * may override Rez or one value's kind. Control, the counters, the last call, the order infos and
 * the kept-orders flag are shared with other threads and guarded by m_mutex. m_db and m_statements
 * belong to the server's thread, so reset and receivedOrders open connections of their own.
 */
#include "testserver/SupplierServer.h"

#include "platform/data/MemTable.h"
#include "platform/data/Query.h"
#include "testserver/ArticlePicture.h"
#include "testserver/SupplierDatabase.h"
#include "testserver/Unscramble.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace testserver {
namespace {

using remote::ParamDirection;
using remote::ParamInfo;
using remote::ParamKind;
using remote::Value;
using var::Variant;

// Command texts are this prefix followed by the method name; invoke strips the prefix by its
// length.
const QString kPrefix = QStringLiteral("TBrimoRemoteMethods.");
const QString kWrongAccount = QStringLiteral("Napačno uporabniško ime ali geslo.");
// Only these names get the wrong-shape answer of Control.answerWrongShape; any other name still
// gets the "not available" text.
const QStringList kNamedFunctions{"PING", "DBGETPARTNERINFO", "DBSYNCDATA", "DBGETNAROCILOINFO", "DBGETODPRTEPOSTAVKE",
                                  "DBGETIMAGE"};

using enum ParamDirection;

struct Method {
    const char* name;
    std::vector<ParamInfo> params;
};

// The ten methods with their parameters in declaration order, a function's return value last.
const std::vector<Method>& methods() {
    // These shared descriptions are copied into each method that uses them; they matter only while
    // the static list below is built on the first call.
    const ParamInfo partner{"APartnerSifra", ParamKind::Int32, In};
    const ParamInfo user{"AUser", ParamKind::WideString, In};
    const ParamInfo password{"APassword", ParamKind::WideString, In};
    const ParamInfo rez{"Rez", ParamKind::WideString, InOut};
    const ParamInfo session{"ASession", ParamKind::WideString, In};
    // The position of each parameter matters: the handlers address values by index, for example
    // v[5] for Rez and v[7] for ExecuteFunc's return value.
    static const std::vector<Method> all{
        {"DataModuleDestroy", {{"Sender", ParamKind::Json, In}}},
        {"DataModuleCreate", {{"Sender", ParamKind::Json, In}}},
        {"memSyncGlavaCalcFields", {{"DataSet", ParamKind::Table, In}}},
        {"memSyncPostavkaCalcFields", {{"DataSet", ParamKind::Table, In}}},
        {"PrenesiDataSet",
         {partner,
          user,
          password,
          {"SQLTekst", ParamKind::WideString, In},
          {"PodatkiData", ParamKind::Variant, InOut},
          rez,
          session,
          {"NoErrorPost", ParamKind::Boolean, In},
          {"RetainServerOrder", ParamKind::Boolean, In}}},
        {"ShraniDataSet",
         {partner,
          user,
          password,
          {"imetabele", ParamKind::WideString, In},
          {"PodatkiData", ParamKind::Stream, In},
          rez,
          session}},
        {"ShraniDataSetVariant",
         {partner,
          user,
          password,
          {"imetabele", ParamKind::WideString, In},
          {"PodatkiData", ParamKind::Variant, In},
          rez,
          session}},
        {"DobiNaslednjoSifro",
         {partner,
          user,
          password,
          {"Sifriranje_od", ParamKind::Int32, In},
          {"Sifriranje_do", ParamKind::Int32, In},
          {"Leto", ParamKind::Int32, In},
          rez,
          session,
          {"ReturnValue", ParamKind::Int32, Return}}},
        {"OdpriLocalPovezavo",
         {{"AConn", ParamKind::Json, InOut},
          partner,
          user,
          {"APass", ParamKind::WideString, In},
          {"ADialect3", ParamKind::Boolean, In},
          {"AFlag", ParamKind::Boolean, In},
          {"ReturnValue", ParamKind::WideString, Return}}},
        {"ExecuteFunc",
         {partner,
          user,
          password,
          {"AFunc", ParamKind::WideString, In},
          {"AParams", ParamKind::Variant, In},
          rez,
          session,
          {"ReturnValue", ParamKind::Variant, Return}}},
    };
    return all;
}

// The article code of the real-price query of one article: the article procedure called with a
// code as its last argument, and no free column. None for any other query.
std::optional<QString> realPriceArticle(const QString& sql) {
    // Captures the last quoted argument after current_timestamp, where a quote may appear doubled.
    // The doubling is undone, so "..., current_timestamp, 'AB''C')" gives AB'C.
    static const QRegularExpression call(
        QStringLiteral("zj_dobi_artikle_zalogo_in_cene\\s*\\(.*,\\s*current_timestamp\\s*,\\s*'((?:[^']|'')+)'\\s*\\)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // A query that mentions PROSTO_C1 never counts as a real-price query, even when the call
    // pattern matches.
    if (sql.contains(QLatin1String("PROSTO_C1"), Qt::CaseInsensitive))
        return std::nullopt;
    const auto m = call.match(sql);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).replace(QStringLiteral("''"), QStringLiteral("'"));
}

// Returns the index of the first parameter with this name, or -1 when the method has none; invoke
// relies on -1 to skip the Rez overrides.
int ordinalOf(const std::vector<ParamInfo>& params, const char* name) {
    for (size_t i = 0; i < params.size(); ++i)
        if (params[i].name == QLatin1String(name))
            return int(i);
    return -1;
}

} // namespace

QString commandText(const char* method) {
    return kPrefix + QString::fromLatin1(method);
}

// With no folder given, the database goes into m_temporary. Otherwise the folder is created when
// missing. An existing file is removed so that every start builds the database from the schema.
// createSupplierDatabase uses a connection of its own, and m_db is opened only after it finishes.
SupplierServer::SupplierServer(const QString& libraryPath, int articles, const QString& dataFolder) {
    QString folder = dataFolder;
    if (folder.isEmpty()) {
        if (!m_temporary.isValid())
            throw data::DbError(QStringLiteral("Začasne mape za bazo strežnika ni mogoče narediti."));
        folder = m_temporary.path();
    } else if (!QDir().mkpath(folder)) {
        throw data::DbError(QStringLiteral("Mape %1 za bazo strežnika ni mogoče narediti.").arg(folder));
    }
    data::ConnectionParams p;
    p.libraryPath = libraryPath;
    p.database = QDir(folder).filePath(QStringLiteral("DOBAVITELJ.FDB"));
    if (QFile::exists(p.database) && !QFile::remove(p.database))
        throw data::DbError(QStringLiteral("Stare baze strežnika %1 ni mogoče odstraniti.").arg(p.database));
    createSupplierDatabase(p, articles);
    m_db.setParams(p);
    m_db.open();
}

SupplierServer::~SupplierServer() = default;

void SupplierServer::setControl(const Control& control) {
    // An absent cutAfterBytes is passed as -1. The output faults are set before the lock is taken.
    setOutputFaults(remote::OutputFaults{control.trickleMs, control.cutAfterBytes.value_or(-1)});
    std::lock_guard lock(m_mutex);
    m_control = control;
}

Control SupplierServer::control() const {
    std::lock_guard lock(m_mutex);
    return m_control;
}

std::map<QString, int> SupplierServer::prepareCounts() const {
    std::lock_guard lock(m_mutex);
    return m_prepares;
}

int SupplierServer::executions() const {
    std::lock_guard lock(m_mutex);
    return m_executions;
}

std::optional<SeenCall> SupplierServer::lastCall() const {
    std::lock_guard lock(m_mutex);
    return m_last;
}

// Clears every test setting, counter and order info. Kept orders are deleted only when DBSYNCDATA
// has kept some since the last reset.
void SupplierServer::reset() {
    setOutputFaults({});
    std::lock_guard lock(m_mutex);
    m_control = Control{};
    m_prepares.clear();
    m_executions = 0;
    m_last.reset();
    m_orderInfos.clear();
    if (m_ordersKept) {
        // An attachment of this thread's own: the server's connection belongs to the server's thread.
        data::Connection side(m_db.params());
        forgetReceivedOrders(side);
        m_ordersKept = false;
    }
}

void SupplierServer::setOrderInfo(const QString& stevilka, const QString& leto, const OrderInfo& info) {
    std::lock_guard lock(m_mutex);
    m_orderInfos[orderKey(stevilka, leto)] = info;
}

// Reads through a separate connection, so it sees the orders that DBSYNCDATA committed before
// answering.
std::vector<ReceivedOrder> SupplierServer::receivedOrders() const {
    data::Connection side(m_db.params());
    return readReceivedOrders(side);
}

std::optional<std::vector<ParamInfo>> SupplierServer::describe(const QString& commandText) {
    for (const Method& m : methods())
        if (commandText == kPrefix + QLatin1String(m.name))
            return m.params;
    return std::nullopt;
}

void SupplierServer::prepared(const QString& commandText) {
    std::lock_guard lock(m_mutex);
    ++m_prepares[commandText];
}

// Control is copied under the lock, so a setControl from another thread cannot change a call that
// is already running. The call is counted and recorded even when it then raises an error.
void SupplierServer::invoke(remote::Call& call) {
    Control c;
    {
        std::lock_guard lock(m_mutex);
        ++m_executions;
        m_last = SeenCall{call.commandText, call.values};
        c = m_control;
    }
    call.delayMs = c.delayMs;
    call.dropConnection = c.dropConnection;
    // The raised error comes before any database work, so the open transaction is left as it was.
    if (c.raiseError)
        throw remote::ServerError(*c.raiseError);

    auto& v = call.values;
    // The values as they came are kept so that leaveRez can restore Rez after a handler has
    // written it.
    const std::vector<Value> sent = v;
    const QString method = call.commandText.mid(kPrefix.size());
    // The server reads in one read-committed transaction that stays open from call to call, so a
    // call that only reads pays for no commit; a call that writes commits it before answering, and
    // an error rolls it back.
    if (!m_db.inTransaction())
        m_db.startTransaction();
    try {
        if (method == QLatin1String("PrenesiDataSet"))
            PrenesiDataSet(v);
        else if (method == QLatin1String("ExecuteFunc"))
            ExecuteFunc(v);
        else if (method == QLatin1String("DobiNaslednjoSifro"))
            v[8] = Value::int32(v[3].asInt32()); // the first number of the range, as it came
        else if (method == QLatin1String("OdpriLocalPovezavo"))
            v[6] = Value::wideString(QStringLiteral("OK"));
        // The other methods answer nothing of their own: in/out values go back as they came.
    } catch (...) {
        // Rolls back the server's open transaction, so nothing a failing handler wrote stays, then
        // passes the exception to the caller.
        m_db.rollback();
        throw;
    }

    // rezText is applied after leaveRez, so when both are set the text wins.
    if (const int rez = ordinalOf(call.params, "Rez"); rez >= 0) {
        if (c.leaveRez)
            v[size_t(rez)] = sent[size_t(rez)];
        if (c.rezText)
            v[size_t(rez)] = Value::wideString(*c.rezText);
    }
    // An index outside the values is ignored. A Boolean parameter gets an int32 1 and any other
    // parameter a boolean true, so the value always arrives with the wrong kind.
    if (c.wrongKindAt && *c.wrongKindAt >= 0 && size_t(*c.wrongKindAt) < v.size()) {
        const bool isBoolean = call.params[size_t(*c.wrongKindAt)].kind == ParamKind::Boolean;
        v[size_t(*c.wrongKindAt)] = isBoolean ? Value::int32(1) : Value::boolean(true);
    }
}

// Fails when the user or password does not unscramble, and when no partner has the code. Otherwise
// both texts must equal the stored ones exactly. The cached statement has its only parameter set
// on every call.
bool SupplierServer::authenticated(qint32 partner, const QString& user, const QString& password) {
    const auto plainUser = DecodeAndUnscramble(user, ScrambleKey);
    const auto plainPassword = DecodeAndUnscramble(password, ScrambleKey);
    if (!plainUser || !plainPassword)
        return false;
    data::Query& q = m_statements(QStringLiteral("SELECT UPORABNIK, GESLO FROM ZJ_PARTNER WHERE SIFRA = :SIFRA"));
    q.setParam(QStringLiteral("SIFRA"), partner);
    q.open();
    return !q.isEmpty() && q.fieldByName(QStringLiteral("UPORABNIK")).asString() == *plainUser &&
           q.fieldByName(QStringLiteral("GESLO")).asString() == *plainPassword;
}

// 0 APartnerSifra, 1 AUser, 2 APassword, 3 SQLTekst, 4 PodatkiData, 5 Rez, 6 ASession,
// 7 NoErrorPost, 8 RetainServerOrder.
void SupplierServer::PrenesiDataSet(std::vector<Value>& v) {
    // Each refusal puts its text in Rez and returns, leaving PodatkiData as it came.
    if (!authenticated(v[0].asInt32(), v[1].asWideString(), v[2].asWideString())) {
        v[5] = Value::wideString(kWrongAccount);
        return;
    }
    const auto sql = DecodeAndUnscramble(v[3].asWideString(), ScrambleKey);
    if (!sql) {
        v[5] = Value::wideString(QStringLiteral("Besedilo poizvedbe ni pravilno zakodirano."));
        return;
    }
    // The remote query reads; it never changes the supplier's data.
    if (!sql->trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive)) {
        v[5] = Value::wideString(QStringLiteral("Strežnik izvaja samo poizvedbe SELECT."));
        return;
    }
    // A refused code is looked for as a quoted SQL literal with its quotes doubled; a code O'K is
    // matched as 'O''K'.
    for (const QString& code : control().refusedArticles)
        if (sql->contains(QLatin1Char('\'') + QString(code).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''))) {
            v[5] = Value::wideString(QStringLiteral("Napaka v poizvedbi: artikel %1 ni na voljo.").arg(code));
            return;
        }
    try {
        // Uses a one-off Query rather than m_statements, because the SQL text changes from call to
        // call.
        data::Query q(m_db, *sql);
        q.open();
        data::MemTable rows;
        rows.loadFromQuery(q);
        // An article it does not know is a refusal, not a price of 0.
        if (const auto article = realPriceArticle(*sql); article && rows.isEmpty() && !control().unknownArticleWithoutRows) {
            v[5] = Value::wideString(QStringLiteral("Artikel %1 ne obstaja.").arg(*article));
            return;
        }
        v[4] = Value::variant(rows.data());
        v[5] = Value::wideString(QStringLiteral("OK"));
    } catch (const data::DbError& e) {
        // A database error becomes Rez text and is not rethrown, so invoke does not roll the
        // transaction back.
        v[5] = Value::wideString(QStringLiteral("Napaka v poizvedbi: ") + e.message());
    }
}

// 0 APartnerSifra, 1 AUser, 2 APassword, 3 AFunc, 4 AParams, 5 Rez, 6 ASession, 7 return value.
void SupplierServer::ExecuteFunc(std::vector<Value>& v) {
    // The cases are checked in order. A wrong account answers Null whatever the function is, and
    // answerWrongShape comes before any real handling.
    Variant answer = Variant::null();
    QString rez = QStringLiteral("OK");
    const QString func = v[3].asWideString();
    const qint32 partner = v[0].asInt32();
    const Variant& params = v[4].asVariant();
    const Control c = control();
    if (!authenticated(partner, v[1].asWideString(), v[2].asWideString()))
        rez = kWrongAccount;
    else if (c.answerWrongShape && kNamedFunctions.contains(func))
        answer = Variant(QStringLiteral("napačna oblika"));
    else if (func == QLatin1String("PING"))
        answer = Variant(QStringLiteral("PONG"));
    else if (func == QLatin1String("DBGETPARTNERINFO"))
        answer = partnerInfo(params, rez);
    else if (func == QLatin1String("DBSYNCDATA") && c.numberNoOrders)
        answer = unnumberedAnswer();
    else if (func == QLatin1String("DBSYNCDATA")) {
        // The year is Control.orderYear when a test sets one, else the current year. The commit
        // runs after every syncOrders call, including a refusal. m_ordersKept stays true once any
        // answer was non-Null.
        answer = syncOrders(m_statements, partner, c.orderYear.value_or(QDate::currentDate().year()), params, rez);
        m_db.commit();
        std::lock_guard lock(m_mutex);
        m_ordersKept = m_ordersKept || !answer.isNull();
    } else if (func == QLatin1String("DBGETNAROCILOINFO"))
        answer = orderState(m_statements, partner, params, [this] { std::lock_guard lock(m_mutex); return m_orderInfos; }(), rez);
    else if (func == QLatin1String("DBGETODPRTEPOSTAVKE"))
        answer = openLines(m_statements, partner, params, rez);
    else if (func == QLatin1String("DBGETIMAGE"))
        answer = c.pictureBytes ? Variant::byteArray(*c.pictureBytes) : articleImage(m_statements, params, rez);
    else
        rez = QStringLiteral("Funkcija %1 na tem strežniku ni na voljo.").arg(func);
    // Rez and the return value are written in every case, so a refusal goes back with a Null
    // answer.
    v[5] = Value::wideString(rez);
    v[7] = Value::variant(answer);
}

// [0] partner code, [1] outlet code -> [0] partner name, [1] partner discount, [2] outlet name
// (empty for an outlet code below 1).
Variant SupplierServer::partnerInfo(const Variant& params, QString& rez) {
    // Any shape problem is thrown as a VariantError, so a wrong shape and a failed conversion get
    // the same message. Elements are read from lowBound, because the array need not start at 0.
    qint32 partner = 0, outlet = 0;
    try {
        if (params.kind() != var::Kind::Array || params.count() != 2)
            throw var::VariantError("shape");
        partner = params.at(params.lowBound()).toInt32();
        outlet = params.at(params.lowBound() + 1).toInt32();
    } catch (const var::VariantError&) {
        rez = QStringLiteral("DBGETPARTNERINFO pričakuje polje dveh celih števil: partner in prodajalna.");
        return Variant::null();
    }
    data::Query& q = m_statements(QStringLiteral("SELECT NAZIV, RABAT FROM ZJ_PARTNER WHERE SIFRA = :SIFRA"));
    q.setParam(QStringLiteral("SIFRA"), partner);
    q.open();
    if (q.isEmpty()) {
        rez = QStringLiteral("Partner %1 ne obstaja.").arg(partner);
        return Variant::null();
    }
    const QString name = q.fieldByName(QStringLiteral("NAZIV")).asString();
    const double rabat = q.fieldByName(QStringLiteral("RABAT")).asFloat();
    QString outletName;
    // With an outlet below 1, no outlet is looked up and the name stays empty. An unknown outlet
    // refuses the whole call. For [17, 2] the answer is partner 17's name, its discount 5.0 from
    // kDemoAccounts, and the name of outlet 2 of partner 17.
    if (outlet >= 1) {
        data::Query& o =
            m_statements(QStringLiteral("SELECT NAZIV FROM ZJ_PRODAJALNA WHERE PARTNER = :PARTNER AND SIFRA = :SIFRA"));
        o.setParam(QStringLiteral("PARTNER"), partner);
        o.setParam(QStringLiteral("SIFRA"), outlet);
        o.open();
        if (o.isEmpty()) {
            rez = QStringLiteral("Prodajalna %1 partnerja %2 ne obstaja.").arg(outlet).arg(partner);
            return Variant::null();
        }
        outletName = o.fieldByName(QStringLiteral("NAZIV")).asString();
    }
    return Variant::array({Variant(name), Variant(rabat), Variant(outletName)});
}

} // namespace testserver
