/*
 * Client for a framed request/answer protocol over TCP. Connection reads HostName and Port from
 * its parameter lines and opens a Link, which connects and exchanges Hello/Welcome within one
 * connect limit. Commands hold the link weakly. A Command prepares its text on the server, fills
 * the sent Parameters and sends an Execute, then copies the answered values back into its
 * Parameters. Every wait is cut to both a per-call idle limit and the operation's Deadline. Any
 * transport failure marks the Link broken, so later calls fail at once.
 */
#include "platform/remote/Client.h"

#include <QLocale>
#include <QTcpSocket>

namespace remote {

namespace {

// A request over the server's frame limit: refused before anything is sent, the link stays usable.
class RequestTooLarge : public RemoteError {
public:
    explicit RequestTooLarge(qsizetype size)
        : RemoteError(QStringLiteral("Zahteva ima %1, strežnik sprejme največ %2.").arg(mib(size), mib(kMaxRequestFrame))) {}
    // The Slovenian locale uses a decimal comma: 3,145,728 bytes gives "3,0 MiB".
    static QString mib(qsizetype bytes) {
        return QLocale(QLocale::Slovenian).toString(double(bytes) / (1024 * 1024), 'f', 1) + QStringLiteral(" MiB");
    }
};

} // namespace

// With one decimal and a trailing ",0" dropped: 2500 ms gives "2,5" and 3000 ms gives "3".
QString secondsText(qint64 ms) {
    QString text = QLocale(QLocale::Slovenian).toString(double(ms) / 1000.0, 'f', 1);
    if (text.endsWith(QLatin1String(",0")))
        text.chop(2);
    return text;
}

// The open TCP connection: sends one request and waits for its answer.
class Link {
public:
    Link(int callTimeoutMs, const Deadline& deadline)
        : m_callTimeoutMs(callTimeoutMs), m_deadline(deadline) {}
    ~Link() { close(); }

    void open(const QString& host, int port, int connectTimeoutMs);
    void close();
    // After fail() the link counts as closed even before the socket state catches up.
    bool isOpen() const { return m_socket.state() == QAbstractSocket::ConnectedState && !m_broken; }

    // Sends the request and returns the answer, waiting at most idleMs for each byte; a Failure
    // answer becomes ServerError. Any other error leaves the link broken: later calls refuse to
    // run. When an Execute went out whole and its answer is lost, the error is AnswerLost.
    Message call(const Message& request, int idleMs);

    int callTimeoutMs() const { return m_callTimeoutMs; }
    void setCallTimeoutMs(int ms) { m_callTimeoutMs = ms; }
    void setDeadline(const Deadline& deadline) { m_deadline = deadline; }

private:
    void send(const QByteArray& payload, int idleMs);
    QByteArray receive(int idleMs);
    // How long the next wait may last: the limit, cut to what is left of the operation.
    int waitLimit(qint64 limitMs) const;
    // A wait of waitedMs that ran out: the operation's deadline, or the limit itself.
    [[noreturn]] void failTimedOut(qint64 waitedMs, const QString& limitText);
    [[noreturn]] void fail(const QString& message);
    QString socketError() const;

    QTcpSocket m_socket;
    // Holds the bytes of a partly received answer between reads; it is limited to kMaxReplyFrame.
    FrameDecoder m_decoder{kMaxReplyFrame};
    int m_callTimeoutMs;
    Deadline m_deadline;
    bool m_broken = false;
};

// A negative remaining time is treated as no deadline and the limit is used as is. With a 30000 ms
// limit and 4000 ms left, the wait is 4000.
int Link::waitLimit(qint64 limitMs) const {
    const qint64 left = m_deadline.remainingMs();
    return int(left < 0 ? limitMs : qMin(limitMs, left));
}

QString Link::socketError() const {
    switch (m_socket.error()) {
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("Povezava je bila zavrnjena.");
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral("Strežnika ni mogoče najti.");
    case QAbstractSocket::RemoteHostClosedError:
        return QStringLiteral("Strežnik je prekinil povezavo.");
    default:
        return m_socket.errorString();
    }
}

// Aborting drops anything still buffered, so a half-read answer can never be taken for the next
// one.
void Link::fail(const QString& message) {
    m_broken = true;
    m_socket.abort();
    throw LinkError(message);
}

// When the operation's deadline has run out, it is named with the whole time spent, and limitText
// is not used. This is why open() can pass an empty limitText for an already expired deadline.
void Link::failTimedOut(qint64 waitedMs, const QString& limitText) {
    if (m_deadline.hasExpired())
        fail(QStringLiteral("Strežnik ni končal odgovora v %1 s.").arg(secondsText(m_deadline.elapsedMs())));
    fail(limitText.arg(secondsText(waitedMs)));
}

// The checks on host and port throw before anything is connected and do not mark the link broken.
void Link::open(const QString& host, int port, int connectTimeoutMs) {
    if (host.isEmpty())
        throw RemoteError(QStringLiteral("Strežnik ni podan."));
    if (port <= 0 || port > 65535)
        throw RemoteError(QStringLiteral("Vrata %1 niso veljavna.").arg(port));
    if (m_deadline.hasExpired())
        failTimedOut(0, QString());
    // The TCP connect and the greeting share the connect limit.
    const Deadline connecting(connectTimeoutMs);
    m_socket.connectToHost(host, quint16(port));
    if (!m_socket.waitForConnected(waitLimit(connectTimeoutMs))) {
        // A timeout, or a socket still connecting when the wait ends, is reported as slowness.
        // Anything else is reported as the socket's own error.
        if (m_socket.error() == QAbstractSocket::SocketTimeoutError ||
            m_socket.state() != QAbstractSocket::UnconnectedState)
            failTimedOut(connecting.elapsedMs(), QStringLiteral("Strežnik se ni odzval v %1 s."));
        fail(socketError());
    }
    // Disables Nagle's algorithm so that small request frames go out without delay.
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // The greeting gets what is left of the connect limit, but at least 1 ms, so the wait is never
    // zero or negative. A Failure answer has already become ServerError inside call().
    const Message answer = call(Hello{}, int(qMax<qint64>(1, connecting.remainingMs())));
    const auto* welcome = std::get_if<Welcome>(&answer);
    if (!welcome)
        fail(QStringLiteral("Strežnik je na pozdrav odgovoril z: %1.").arg(messageName(answer)));
    if (welcome->version != kProtocolVersion)
        fail(QStringLiteral("Strežnik govori različico protokola %1, odjemalec %2.")
                 .arg(welcome->version)
                 .arg(kProtocolVersion));
}

// Gives the server up to a second to see an orderly close before the socket is aborted.
void Link::close() {
    if (m_socket.state() == QAbstractSocket::UnconnectedState)
        return;
    m_socket.disconnectFromHost();
    if (m_socket.state() != QAbstractSocket::UnconnectedState)
        m_socket.waitForDisconnected(1000);
    m_socket.abort();
}

// The header and payload are queued together and then flushed. Each wait gets a fresh idle limit,
// so a slow but steady upload does not time out.
void Link::send(const QByteArray& payload, int idleMs) {
    m_socket.write(frameHeader(payload.size()));
    m_socket.write(payload);
    while (m_socket.bytesToWrite() > 0) {
        QElapsedTimer waited;
        waited.start();
        if (!m_socket.waitForBytesWritten(waitLimit(idleMs))) {
            if (m_socket.error() == QAbstractSocket::SocketTimeoutError)
                failTimedOut(waited.elapsed(), QStringLiteral("Strežnik ni sprejel zahteve v %1 s."));
            fail(socketError());
        }
    }
}

// A complete frame may already be buffered from an earlier read, so the decoder is asked first.
// The socket is waited on only when it holds no unread bytes.
QByteArray Link::receive(int idleMs) {
    for (;;) {
        if (std::optional<QByteArray> payload = m_decoder.next())
            return *payload;
        if (m_socket.bytesAvailable() == 0) {
            QElapsedTimer waited;
            waited.start();
            if (!m_socket.waitForReadyRead(waitLimit(idleMs))) {
                if (m_socket.error() == QAbstractSocket::SocketTimeoutError)
                    failTimedOut(waited.elapsed(), QStringLiteral("Strežnik ni odgovoril v %1 s."));
                // A close with part of a frame decoded is reported as a cut answer rather than as
                // a plain disconnect.
                fail(m_decoder.pending() > 0 ? QStringLiteral("Strežnik je prekinil povezavo sredi odgovora.")
                                             : socketError());
            }
        }
        m_decoder.feed(m_socket.readAll());
    }
}

Message Link::call(const Message& request, int idleMs) {
    if (!isOpen())
        throw LinkError(QStringLiteral("Povezava s strežnikom ni odprta."));
    const QByteArray payload = encodeMessage(request);
    // The size is checked before anything is sent, so the link stays usable.
    if (payload.size() > kMaxRequestFrame)
        throw RequestTooLarge(payload.size());
    send(payload, idleMs);
    // From here the server has the whole request: an Execute may have run even when its answer
    // does not arrive.
    Message answer;
    try {
        answer = decodeMessage(receive(idleMs));
    } catch (const RemoteError& e) {
        // A reply that fails to decode breaks the link too, since the stream position can no
        // longer be trusted.
        m_broken = true;
        m_socket.abort();
        // An Execute was received whole and may have run, so the caller is told that its answer is
        // lost rather than that the request failed.
        if (std::holds_alternative<Execute>(request))
            throw AnswerLost(e.message());
        throw LinkError(e.message());
    }
    // A server-reported failure leaves the link open for later calls.
    if (const auto* failure = std::get_if<Failure>(&answer))
        throw ServerError(failure->message);
    return answer;
}

// ---- Connection ---------------------------------------------------------------------------

Connection::Connection() = default;

Connection::~Connection() {
    setConnected(false);
}

// The first line whose "name=" prefix matches, ignoring case, wins: "port=5000" answers "Port". A
// missing name gives an empty string.
QString Connection::param(const QString& name) const {
    const QString prefix = name + QLatin1Char('=');
    for (const QString& line : m_params)
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            return line.mid(prefix.size());
    return QString();
}

// Disconnecting drops this object's reference. A command in the middle of a call keeps the Link
// alive through its own copy until the call ends. The new link is stored only after open()
// succeeds, so a failed connect leaves m_link as it was.
void Connection::setConnected(bool connected) {
    if (!connected) {
        m_link.reset();
        return;
    }
    if (this->connected())
        return;
    bool portOk = false;
    // A missing or unparsable Port becomes 0, which open() refuses.
    const int port = param(QStringLiteral("Port")).trimmed().toInt(&portOk);
    auto link = std::make_shared<Link>(m_callTimeoutMs, m_deadline);
    link->open(param(QStringLiteral("HostName")), portOk ? port : 0, m_connectTimeoutMs);
    m_link = std::move(link);
}

void Connection::setCallTimeoutMs(int ms) {
    m_callTimeoutMs = ms;
    if (m_link)
        m_link->setCallTimeoutMs(ms);
}

void Connection::setDeadline(const Deadline& deadline) {
    m_deadline = deadline;
    if (m_link)
        m_link->setDeadline(deadline);
}

bool Connection::connected() const {
    return m_link && m_link->isOpen();
}

// The command holds the link weakly. A command created while disconnected, or before a reconnect,
// never sees the later link and fails with LinkError.
std::unique_ptr<Command> Connection::createCommand() {
    return std::unique_ptr<Command>(new Command(m_link));
}

// ---- Parameter ----------------------------------------------------------------------------

void Parameter::require(ParamKind kind, bool directionFits, const char* notThisWay) const {
    // The direction is checked before the kind. notThisWay names the verb that does not apply
    // ("pošilja" or "vrača").
    if (!directionFits)
        throw RemoteError(QStringLiteral("Parameter %1 (%2) se ne %3.")
                              .arg(m_ordinal)
                              .arg(m_info.name, QString::fromUtf8(notThisWay)));
    if (kind != m_info.kind)
        throw RemoteError(QStringLiteral("Parameter %1 (%2) je %3, ne %4.")
                              .arg(m_ordinal)
                              .arg(m_info.name, paramKindName(m_info.kind), paramKindName(kind)));
}

// Only parameters the server receives may be set, and only with their declared kind.
void Parameter::set(ParamKind kind, Value v) {
    require(kind, isSent(m_info.direction), "pošilja");
    m_owned.reset();
    m_value = std::move(v);
}

void Parameter::setInt32(qint32 v) {
    set(ParamKind::Int32, Value::int32(v));
}
void Parameter::setWideString(const QString& v) {
    set(ParamKind::WideString, Value::wideString(v));
}
void Parameter::setBoolean(bool v) {
    set(ParamKind::Boolean, Value::boolean(v));
}
void Parameter::setVariant(const var::Variant& v) {
    set(ParamKind::Variant, Value::variant(v));
}
void Parameter::setStream(const io::MemoryStream& stream) {
    set(ParamKind::Stream, Value::stream(stream.data()));
}
void Parameter::setJson(const QJsonObject& object) {
    set(ParamKind::Json, Value::json(object));
}
// Null is a Json value with no object, so only Json parameters accept it.
void Parameter::setNull() {
    set(ParamKind::Json, Value::json(std::nullopt));
}
void Parameter::setTable(const QByteArray& datasetBytes) {
    set(ParamKind::Table, Value::table(datasetBytes));
}

// Beyond direction and kind, the held value itself is checked against the parameter's info, so a
// server value of the wrong kind fails here.
const Value& Parameter::answered(ParamKind kind) const {
    require(kind, isAnswered(m_info.direction), "vrača");
    checkKind(m_value, m_info, m_ordinal, QStringLiteral("Strežnik"));
    return m_value;
}

qint32 Parameter::getInt32() const {
    return answered(ParamKind::Int32).asInt32();
}
QString Parameter::getWideString() const {
    return answered(ParamKind::WideString).asWideString();
}
var::Variant Parameter::getVariant() const {
    return answered(ParamKind::Variant).asVariant();
}
bool Parameter::isNull() const {
    return !answered(ParamKind::Json).asJson().has_value();
}
// A null answer reads as an empty object; isNull tells the two apart.
QJsonObject Parameter::getJson() const {
    const auto& object = answered(ParamKind::Json).asJson();
    return object ? *object : QJsonObject();
}

// ---- Command ------------------------------------------------------------------------------

Command::~Command() = default;

// The returned shared copy keeps the Link alive for the whole call even if the Connection
// disconnects meanwhile.
std::shared_ptr<Link> Command::liveLink() const {
    auto link = m_link.lock();
    if (!link || !link->isOpen())
        throw LinkError(QStringLiteral("Povezava s strežnikom ni odprta."));
    return link;
}

// The parameters are numbered by position from 0. If the answer is not Prepared, the previous
// parameters and handle are kept.
void Command::prepare() {
    auto link = liveLink();
    const Message answer = link->call(Prepare{m_text}, link->callTimeoutMs());
    const auto* prepared = std::get_if<Prepared>(&answer);
    if (!prepared)
        throw ProtocolError(
            QStringLiteral("Strežnik je na pripravo ukaza odgovoril z: %1.").arg(messageName(answer)));
    std::vector<Parameter> params;
    for (const ParamInfo& info : prepared->params)
        params.push_back(Parameter(info, int(params.size())));
    m_params = std::move(params);
    m_handle = prepared->handle;
    m_prepared = true;
}

Parameter& Command::parameter(int ordinal) {
    if (ordinal < 0 || ordinal >= int(m_params.size()))
        throw RemoteError(QStringLiteral("Ukaz %1 nima parametra %2.").arg(m_text).arg(ordinal));
    return m_params[size_t(ordinal)];
}

// Every sent parameter must have a value. Parameters the server only answers are sent as empty
// Values so that positions still match ordinals.
void Command::executeUpdate() {
    m_owned.clear();
    if (!m_prepared)
        throw RemoteError(QStringLiteral("Ukaz %1 ni pripravljen.").arg(m_text));
    Execute request;
    request.handle = m_handle;
    for (const Parameter& p : m_params) {
        if (isSent(p.info().direction) && !p.value().isSet())
            throw RemoteError(QStringLiteral("Parameter %1 (%2) ukaza %3 nima vrednosti.")
                                  .arg(p.ordinal())
                                  .arg(p.info().name, m_text));
        request.values.push_back(isSent(p.info().direction) ? p.value() : Value());
    }
    auto link = liveLink();
    Message answer;
    try {
        answer = link->call(request, link->callTimeoutMs());
    } catch (const RequestTooLarge& e) {
        // Name the largest value: that is the one to make smaller.
        const Parameter* largest = nullptr;
        qsizetype largestSize = -1;
        for (const Parameter& p : m_params) {
            // Each value is measured alone by encoding it in a one-value Result, as an estimate of
            // its share of the request.
            const qsizetype size = encodeMessage(Result{{p.value()}}).size();
            if (size > largestSize)
                largest = &p, largestSize = size;
        }
        throw RemoteError(QStringLiteral("Podatki za klic %1 so preveliki za prenos: parameter %2 (%3) ima %4. %5")
                              .arg(m_text)
                              .arg(largest->ordinal())
                              .arg(largest->info().name, RequestTooLarge::mib(largestSize), e.message()));
    }
    auto* result = std::get_if<Result>(&answer);
    if (!result)
        throw ProtocolError(
            QStringLiteral("Strežnik je na izvedbo ukaza odgovoril z: %1.").arg(messageName(answer)));
    // The server must return one value per parameter, in ordinal order.
    if (result->values.size() != m_params.size())
        throw ProtocolError(QStringLiteral("Strežnik je vrnil %1 vrednosti za %2 parametrov ukaza %3.")
                                .arg(result->values.size())
                                .arg(m_params.size())
                                .arg(m_text));
    // Only answered parameters are overwritten. Sent-only values stay as set, so executing again
    // resends them.
    for (Parameter& p : m_params)
        if (isAnswered(p.info().direction))
            p.m_value = std::move(result->values[size_t(p.ordinal())]);
}

} // namespace remote
