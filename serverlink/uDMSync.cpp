#include "serverlink/uDMSync.h"
#include "platform/text/ResultText.h"

#include "serverlink/SessionGuid.h"
#include "serverlink/q_enkripcija.h"
#include "serverlink/uDSClasses.h"
#include "store/uDMMain.h"

TdmSync* dmSync = nullptr;

namespace {


QString session() {
    return QString::fromUtf16(SessionGuid);
}

// A text up to its first NUL character.
QString upToNul(const QString& text) {
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

const QString kConnectFailure = QStringLiteral("odpri_q: Napaka pri klicu servisa, preverite strežnik ");

QString connectFailure(const QString& host, int port, const QString& message) {
    return upToNul(kConnectFailure + host +
                   QStringLiteral(" na portu: ") + QString::number(port) + QStringLiteral(". Opis napake: ") +
                   message);
}

} // namespace

bool IsConnectFailure(const QString& rez) {
    return rez.startsWith(kConnectFailure);
}

TdmSync::TdmSync(TdmMain* main, QObject* parent) : QObject(parent), FMain(main) {}

TdmMain& TdmSync::main() const {
    return FMain ? *FMain : *dmMain;
}

void TdmSync::setDobavitelj(int value) {
    FDobavitelj = value;
    const bool found = main().readSupplierRow(value, [this](const data::Query& q) {
        FHost = q.fieldByName(QStringLiteral("HOST")).asString();
        FPort = q.fieldByName(QStringLiteral("PORT")).asInteger();
        FPartner = q.fieldByName(QStringLiteral("PARTNER")).asInteger();
        FUsername = ScrambleAndEncode(q.fieldByName(QStringLiteral("AUSERNAME")).asString(), ScrambleKey);
        FPassword = ScrambleAndEncode(q.fieldByName(QStringLiteral("APASSWORD")).asString(), ScrambleKey);
    });
    if (!found) {
        // No call may go to another supplier's server.
        FHost.clear();
        FPort = 0;
        FPartner = 0;
        FUsername.clear();
        FPassword.clear();
    }
}

void TdmSync::CreateRemoteConnection(const QString& AHost, int APort,
                                     std::unique_ptr<remote::Connection>& ASC) {
    ASC = std::make_unique<remote::Connection>();
    ASC->setConnected(false);
    ASC->loginPrompt = false;
    ASC->connectionName = QStringLiteral("DataSnapCONNECTION");
    ASC->driverName = QStringLiteral("DataSnap");
    ASC->params().clear();
    // Our client reads HostName and Port; it needs no driver loader, so that line has no value.
    ASC->setConnectTimeoutMs(FLimits.connectMs);
    ASC->setCallTimeoutMs(FLimits.silenceMs);
    ASC->setDeadline(FDeadline ? *FDeadline : remote::Deadline(FLimits.singleCallMs));
    ASC->params() << QStringLiteral("DriverUnit=Data.DBXDataSnap")
                  << QStringLiteral("CommunicationProtocol=tcp/ip")
                  << QStringLiteral("DatasnapContext=datasnap/") << QStringLiteral("DriverAssemblyLoader=")
                  << QStringLiteral("DriverName=DataSnap") << QStringLiteral("HostName=") + AHost
                  << QStringLiteral("Port=") + QString::number(APort);
}

template <class Call>
void TdmSync::remoteOperation(const QString& host, int port, QString& ARez, Call&& call) {
    ARez = text::kResultOk;
    std::unique_ptr<remote::Connection> connection;
    CreateRemoteConnection(host, port, connection);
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
        var::Variant packet = var::Variant::null();
        QString rez;
        const QString sql = ScrambleAndEncode(ASql, ScrambleKey);
        const QString user = ScrambleAndEncode(AUser, ScrambleKey);
        const QString geslo = ScrambleAndEncode(AGeslo, ScrambleKey);
        proxy.PrenesiDataSet(APartner, user, geslo, sql, packet, rez, session(), false, ARetainServerOrder);
        ARez = upToNul(rez);
        if (!packet.isNull())
            APodatkiOut = packet;
    });
}

var::Variant TdmSync::ExecuteFunc(const QString& Func, const var::Variant& Params, QString& ARez) {
    var::Variant result = var::Variant::null();
    remoteOperation(FHost, FPort, ARez, [&](TBrimoRemoteMethodsClient& proxy) {
        result = proxy.ExecuteFunc(FPartner, FUsername, FPassword, Func, Params, ARez, session());
    });
    return result;
}
