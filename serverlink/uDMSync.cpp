/*
 * Runs the server link's remote operations. Each operation builds a fresh connection from fixed
 * driver settings and the current limits, then connects. A connect error of any kind becomes a
 * result text that starts with kConnectFailure, and no call is made. Otherwise exactly one call
 * goes through a new proxy. setDobavitelj fills the stored host, port, partner and scrambled
 * credentials that ExecuteFunc uses; odpri_q takes all of these as arguments instead.
 */
#include "serverlink/uDMSync.h"
#include "platform/text/ResultText.h"

#include "serverlink/SessionGuid.h"
#include "serverlink/q_enkripcija.h"
#include "serverlink/uDSClasses.h"

#include <stdexcept>

namespace {


// The session text sent with every call, read from SessionGuid as UTF-16.
QString session() {
    return QString::fromUtf16(SessionGuid);
}

// A text up to its first NUL character.
QString upToNul(const QString& text) {
    const qsizetype nul = text.indexOf(QChar(0));
    // No NUL gives the text unchanged; "OK", a NUL, then "x" gives "OK".
    return nul < 0 ? text : text.left(nul);
}

// IsConnectFailure recognises a failure only by this prefix, so connectFailure must keep it at the
// very front.
const QString kConnectFailure = QStringLiteral("odpri_q: Napaka pri klicu servisa, preverite strežnik ");

QString connectFailure(const QString& host, int port, const QString& message) {
    // The cut at the first NUL applies to the joined text, so a NUL in the host or the message
    // drops everything after it, but never the prefix.
    return upToNul(kConnectFailure + host +
                   QStringLiteral(" na portu: ") + QString::number(port) + QStringLiteral(". Opis napake: ") +
                   message);
}

} // namespace

bool IsConnectFailure(const QString& rez) {
    // Only the prefix is compared; a server text that began with the same words would count as a
    // connect failure too.
    return rez.startsWith(kConnectFailure);
}

// rows may be null; only setDobavitelj needs it.
TdmSync::TdmSync(SupplierRowReader* rows, QObject* parent) : QObject(parent), m_rows(rows) {}

void TdmSync::setDobavitelj(int value) {
    // The code is stored before the reader is checked or asked, so Dobavitelj() reports the new
    // code even when loading then throws and the previous connection settings remain.
    m_dobavitelj = value;
    if (!m_rows)
        throw std::logic_error("TdmSync: no supplier-row reader to load a supplier from");
    // An error thrown by the reader leaves every connection setting as it was.
    const std::optional<SupplierRow> row = m_rows->supplierRow(value);
    if (!row) {
        // No call may go to another supplier's server.
        m_host.clear();
        m_port = 0;
        m_partner = 0;
        m_username.clear();
        m_password.clear();
        return;
    }
    // Column by column: when one is missing, the settings loaded before it keep their new values.
    m_host = row->text("HOST");
    m_port = row->integer("PORT");
    m_partner = row->integer("PARTNER");
    // Kept scrambled with ScrambleKey so that ExecuteFunc sends them as stored; odpri_q instead
    // scrambles its plain arguments on each call.
    m_username = ScrambleAndEncode(row->text("AUSERNAME"), ScrambleKey);
    m_password = ScrambleAndEncode(row->text("APASSWORD"), ScrambleKey);
}

void TdmSync::CreateRemoteConnection(const QString& AHost, int APort,
                                     std::unique_ptr<remote::Connection>& ASC) {
    // Whatever ASC held before is replaced; the new connection starts unconnected.
    ASC = std::make_unique<remote::Connection>();
    ASC->setConnected(false);
    ASC->loginPrompt = false;
    ASC->connectionName = QStringLiteral("DataSnapCONNECTION");
    ASC->driverName = QStringLiteral("DataSnap");
    ASC->params().clear();
    // Our client reads HostName and Port; it needs no driver loader, so that line has no value.
    ASC->setConnectTimeoutMs(m_limits.connectMs);
    ASC->setCallTimeoutMs(m_limits.silenceMs);
    // Inside a TdmSync::Operation every connection shares that operation's deadline. Otherwise
    // each connection gets singleCallMs counted from now. Example: 200 s into an operation of
    // 300000 ms, a new call has 100 s left.
    ASC->setDeadline(m_deadline ? *m_deadline : remote::Deadline(m_limits.singleCallMs));
    ASC->params() << QStringLiteral("DriverUnit=Data.DBXDataSnap")
                  << QStringLiteral("CommunicationProtocol=tcp/ip")
                  << QStringLiteral("DatasnapContext=datasnap/") << QStringLiteral("DriverAssemblyLoader=")
                  << QStringLiteral("DriverName=DataSnap") << QStringLiteral("HostName=") + AHost
                  << QStringLiteral("Port=") + QString::number(APort);
}

template <class Call>
void TdmSync::remoteOperation(const QString& host, int port, QString& ARez, Call&& call) {
    // Set first, so a call that writes nothing into ARez, or that throws, leaves "OK" there.
    ARez = text::kResultOk;
    std::unique_ptr<remote::Connection> connection;
    CreateRemoteConnection(host, port, connection);
    // Only connecting is guarded; an exception from the call itself propagates, and the unique_ptr
    // still frees the connection.
    try {
        connection->setConnected(true);
    } catch (const remote::RemoteError& e) {
        ARez = connectFailure(host, port, e.message());
        return;
    } catch (const std::exception& e) {
        ARez = connectFailure(host, port, QString::fromStdString(e.what()));
        return;
    } catch (...) {
        ARez = connectFailure(host, port, QStringLiteral("Neznana napaka."));
        return;
    }
    // Released before the connection on every path; it does not need it to go.
    TBrimoRemoteMethodsClient proxy(connection.get());
    call(proxy);
}

void TdmSync::odpri_q(int APartner, const QString& AHost, int APort, const QString& AUser,
                      const QString& AGeslo, const QString& ASql, var::Variant& APodatkiOut, QString& ARez,
                      bool ARetainServerOrder) {
    remoteOperation(AHost, APort, ARez, [&](TBrimoRemoteMethodsClient& proxy) {
        // Starts Null, so APodatkiOut is overwritten only when the server sent a packet back.
        var::Variant packet = var::Variant::null();
        QString rez;
        const QString sql = ScrambleAndEncode(ASql, ScrambleKey);
        const QString user = ScrambleAndEncode(AUser, ScrambleKey);
        const QString geslo = ScrambleAndEncode(AGeslo, ScrambleKey);
        // NoErrorPost always goes as false here.
        proxy.PrenesiDataSet(APartner, user, geslo, sql, packet, rez, session(), false, ARetainServerOrder);
        ARez = upToNul(rez);
        if (!packet.isNull())
            APodatkiOut = packet;
    });
}

var::Variant TdmSync::ExecuteFunc(const QString& Func, const var::Variant& Params, QString& ARez) {
    var::Variant result = var::Variant::null();
    remoteOperation(m_host, m_port, ARez, [&](TBrimoRemoteMethodsClient& proxy) {
        // The server writes straight into ARez, uncut at NUL. result stays Null when connecting
        // fails, because the call is never made.
        result = proxy.ExecuteFunc(m_partner, m_username, m_password, Func, Params, ARez, session());
    });
    return result;
}
