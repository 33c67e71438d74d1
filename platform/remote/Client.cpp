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
    static QString mib(qsizetype bytes) {
        return QLocale(QLocale::Slovenian).toString(double(bytes) / (1024 * 1024), 'f', 1) + QStringLiteral(" MiB");
    }
};

} // namespace

QString secondsText(qint64 ms) {
    QString text = QLocale(QLocale::Slovenian).toString(double(ms) / 1000.0, 'f', 1);
    if (text.endsWith(QLatin1String(",0")))
        text.chop(2);
    return text;
}

// The open TCP connection: sends one request and waits for its answer.
class Link {
public:
    Link(int callTimeoutMs, const Deadline& deadline) : callTimeoutMs_(callTimeoutMs), deadline_(deadline) {}
    ~Link() { close(); }

    void open(const QString& host, int port, int connectTimeoutMs);
    void close();
    bool isOpen() const { return socket_.state() == QAbstractSocket::ConnectedState && !broken_; }

    // Sends the request and returns the answer, waiting at most idleMs for each byte; a Failure
    // answer becomes ServerError. Any other error leaves the link broken: later calls refuse to
    // run. When an Execute went out whole and its answer is lost, the error is AnswerLost.
    Message call(const Message& request, int idleMs);

    int callTimeoutMs() const { return callTimeoutMs_; }
    void setCallTimeoutMs(int ms) { callTimeoutMs_ = ms; }
    void setDeadline(const Deadline& deadline) { deadline_ = deadline; }

private:
    void send(const QByteArray& payload, int idleMs);
    QByteArray receive(int idleMs);
    // How long the next wait may last: the limit, cut to what is left of the operation.
    int waitLimit(qint64 limitMs) const;
    // A wait of waitedMs that ran out: the operation's deadline, or the limit itself.
    [[noreturn]] void failTimedOut(qint64 waitedMs, const QString& limitText);
    [[noreturn]] void fail(const QString& message);
    QString socketError() const;

    QTcpSocket socket_;
    FrameDecoder decoder_{kMaxReplyFrame};
    int callTimeoutMs_;
    Deadline deadline_;
    bool broken_ = false;
};

int Link::waitLimit(qint64 limitMs) const {
    const qint64 left = deadline_.remainingMs();
    return int(left < 0 ? limitMs : qMin(limitMs, left));
}

QString Link::socketError() const {
    switch (socket_.error()) {
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("Povezava je bila zavrnjena.");
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral("Strežnika ni mogoče najti.");
    case QAbstractSocket::RemoteHostClosedError:
        return QStringLiteral("Strežnik je prekinil povezavo.");
    default:
        return socket_.errorString();
    }
}

void Link::fail(const QString& message) {
    broken_ = true;
    socket_.abort();
    throw LinkError(message);
}

void Link::failTimedOut(qint64 waitedMs, const QString& limitText) {
    if (deadline_.hasExpired())
        fail(QStringLiteral("Strežnik ni končal odgovora v %1 s.").arg(secondsText(deadline_.elapsedMs())));
    fail(limitText.arg(secondsText(waitedMs)));
}

void Link::open(const QString& host, int port, int connectTimeoutMs) {
    if (host.isEmpty())
        throw RemoteError(QStringLiteral("Strežnik ni podan."));
    if (port <= 0 || port > 65535)
        throw RemoteError(QStringLiteral("Vrata %1 niso veljavna.").arg(port));
    if (deadline_.hasExpired())
        failTimedOut(0, QString());
    // The TCP connect and the greeting share the connect limit.
    const Deadline connecting(connectTimeoutMs);
    socket_.connectToHost(host, quint16(port));
    if (!socket_.waitForConnected(waitLimit(connectTimeoutMs))) {
        if (socket_.error() == QAbstractSocket::SocketTimeoutError || socket_.state() != QAbstractSocket::UnconnectedState)
            failTimedOut(connecting.elapsedMs(), QStringLiteral("Strežnik se ni odzval v %1 s."));
        fail(socketError());
    }
    socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    const Message answer = call(Hello{}, int(qMax<qint64>(1, connecting.remainingMs())));
    const auto* welcome = std::get_if<Welcome>(&answer);
    if (!welcome)
        fail(QStringLiteral("Strežnik je na pozdrav odgovoril z: %1.").arg(messageName(answer)));
    if (welcome->version != kProtocolVersion)
        fail(QStringLiteral("Strežnik govori različico protokola %1, odjemalec %2.")
                 .arg(welcome->version)
                 .arg(kProtocolVersion));
}

void Link::close() {
    if (socket_.state() == QAbstractSocket::UnconnectedState)
        return;
    socket_.disconnectFromHost();
    if (socket_.state() != QAbstractSocket::UnconnectedState)
        socket_.waitForDisconnected(1000);
    socket_.abort();
}

void Link::send(const QByteArray& payload, int idleMs) {
    socket_.write(frameHeader(payload.size()));
    socket_.write(payload);
    while (socket_.bytesToWrite() > 0) {
        QElapsedTimer waited;
        waited.start();
        if (!socket_.waitForBytesWritten(waitLimit(idleMs))) {
            if (socket_.error() == QAbstractSocket::SocketTimeoutError)
                failTimedOut(waited.elapsed(), QStringLiteral("Strežnik ni sprejel zahteve v %1 s."));
            fail(socketError());
        }
    }
}

QByteArray Link::receive(int idleMs) {
    for (;;) {
        if (std::optional<QByteArray> payload = decoder_.next())
            return *payload;
        if (socket_.bytesAvailable() == 0) {
            QElapsedTimer waited;
            waited.start();
            if (!socket_.waitForReadyRead(waitLimit(idleMs))) {
                if (socket_.error() == QAbstractSocket::SocketTimeoutError)
                    failTimedOut(waited.elapsed(), QStringLiteral("Strežnik ni odgovoril v %1 s."));
                fail(decoder_.pending() > 0 ? QStringLiteral("Strežnik je prekinil povezavo sredi odgovora.")
                                            : socketError());
            }
        }
        decoder_.feed(socket_.readAll());
    }
}

Message Link::call(const Message& request, int idleMs) {
    if (!isOpen())
        throw LinkError(QStringLiteral("Povezava s strežnikom ni odprta."));
    const QByteArray payload = encodeMessage(request);
    if (payload.size() > kMaxRequestFrame)
        throw RequestTooLarge(payload.size());
    send(payload, idleMs);
    // From here the server has the whole request: an Execute may have run even when its answer
    // does not arrive.
    Message answer;
    try {
        answer = decodeMessage(receive(idleMs));
    } catch (const RemoteError& e) {
        broken_ = true;
        socket_.abort();
        if (std::holds_alternative<Execute>(request))
            throw AnswerLost(e.message());
        throw LinkError(e.message());
    }
    if (const auto* failure = std::get_if<Failure>(&answer))
        throw ServerError(failure->message);
    return answer;
}

// ---- Connection ---------------------------------------------------------------------------

Connection::Connection() = default;

Connection::~Connection() {
    setConnected(false);
}

QString Connection::param(const QString& name) const {
    const QString prefix = name + QLatin1Char('=');
    for (const QString& line : params_)
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            return line.mid(prefix.size());
    return QString();
}

void Connection::setConnected(bool connected) {
    if (!connected) {
        link_.reset();
        return;
    }
    if (this->connected())
        return;
    bool portOk = false;
    const int port = param(QStringLiteral("Port")).trimmed().toInt(&portOk);
    auto link = std::make_shared<Link>(callTimeoutMs_, deadline_);
    link->open(param(QStringLiteral("HostName")), portOk ? port : 0, connectTimeoutMs_);
    link_ = std::move(link);
}

void Connection::setCallTimeoutMs(int ms) {
    callTimeoutMs_ = ms;
    if (link_)
        link_->setCallTimeoutMs(ms);
}

void Connection::setDeadline(const Deadline& deadline) {
    deadline_ = deadline;
    if (link_)
        link_->setDeadline(deadline);
}

bool Connection::connected() const {
    return link_ && link_->isOpen();
}

std::unique_ptr<Command> Connection::createCommand() {
    return std::unique_ptr<Command>(new Command(link_));
}

// ---- Parameter ----------------------------------------------------------------------------

void Parameter::require(ParamKind kind, bool directionFits, const char* notThisWay) const {
    if (!directionFits)
        throw RemoteError(QStringLiteral("Parameter %1 (%2) se ne %3.")
                              .arg(ordinal_)
                              .arg(info_.name, QString::fromUtf8(notThisWay)));
    if (kind != info_.kind)
        throw RemoteError(QStringLiteral("Parameter %1 (%2) je %3, ne %4.")
                              .arg(ordinal_)
                              .arg(info_.name, paramKindName(info_.kind), paramKindName(kind)));
}

void Parameter::set(ParamKind kind, Value v) {
    require(kind, isSent(info_.direction), "pošilja");
    owned_.reset();
    value_ = std::move(v);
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
void Parameter::setNull() {
    set(ParamKind::Json, Value::json(std::nullopt));
}
void Parameter::setTable(const QByteArray& datasetBytes) {
    set(ParamKind::Table, Value::table(datasetBytes));
}

const Value& Parameter::answered(ParamKind kind) const {
    require(kind, isAnswered(info_.direction), "vrača");
    checkKind(value_, info_, ordinal_, QStringLiteral("Strežnik"));
    return value_;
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
QJsonObject Parameter::getJson() const {
    const auto& object = answered(ParamKind::Json).asJson();
    return object ? *object : QJsonObject();
}

// ---- Command ------------------------------------------------------------------------------

Command::~Command() = default;

std::shared_ptr<Link> Command::liveLink() const {
    auto link = link_.lock();
    if (!link || !link->isOpen())
        throw LinkError(QStringLiteral("Povezava s strežnikom ni odprta."));
    return link;
}

void Command::prepare() {
    auto link = liveLink();
    const Message answer = link->call(Prepare{text_}, link->callTimeoutMs());
    const auto* prepared = std::get_if<Prepared>(&answer);
    if (!prepared)
        throw ProtocolError(
            QStringLiteral("Strežnik je na pripravo ukaza odgovoril z: %1.").arg(messageName(answer)));
    std::vector<Parameter> params;
    for (const ParamInfo& info : prepared->params)
        params.push_back(Parameter(info, int(params.size())));
    params_ = std::move(params);
    handle_ = prepared->handle;
    prepared_ = true;
}

Parameter& Command::parameter(int ordinal) {
    if (ordinal < 0 || ordinal >= int(params_.size()))
        throw RemoteError(QStringLiteral("Ukaz %1 nima parametra %2.").arg(text_).arg(ordinal));
    return params_[size_t(ordinal)];
}

void Command::executeUpdate() {
    owned_.clear();
    if (!prepared_)
        throw RemoteError(QStringLiteral("Ukaz %1 ni pripravljen.").arg(text_));
    Execute request;
    request.handle = handle_;
    for (const Parameter& p : params_) {
        if (isSent(p.info().direction) && !p.value().isSet())
            throw RemoteError(QStringLiteral("Parameter %1 (%2) ukaza %3 nima vrednosti.")
                                  .arg(p.ordinal())
                                  .arg(p.info().name, text_));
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
        for (const Parameter& p : params_) {
            const qsizetype size = encodeMessage(Result{{p.value()}}).size();
            if (size > largestSize)
                largest = &p, largestSize = size;
        }
        throw RemoteError(QStringLiteral("Podatki za klic %1 so preveliki za prenos: parameter %2 (%3) ima %4. %5")
                              .arg(text_)
                              .arg(largest->ordinal())
                              .arg(largest->info().name, RequestTooLarge::mib(largestSize), e.message()));
    }
    auto* result = std::get_if<Result>(&answer);
    if (!result)
        throw ProtocolError(
            QStringLiteral("Strežnik je na izvedbo ukaza odgovoril z: %1.").arg(messageName(answer)));
    if (result->values.size() != params_.size())
        throw ProtocolError(QStringLiteral("Strežnik je vrnil %1 vrednosti za %2 parametrov ukaza %3.")
                                .arg(result->values.size())
                                .arg(params_.size())
                                .arg(text_));
    for (Parameter& p : params_)
        if (isAnswered(p.info().direction))
            p.value_ = std::move(result->values[size_t(p.ordinal())]);
}

} // namespace remote
