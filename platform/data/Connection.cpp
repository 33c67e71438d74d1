#include "platform/data/Connection.h"

#include "platform/data/EngineRef.h"
#include "platform/data/FbClient.h"
#include "platform/data/Query.h"

#include <QFile>
#include <QStringList>
#include <QtGlobal>
#include <algorithm>
#include <cassert>

using namespace Firebird;

namespace data {
namespace {

// Read committed, record versions, wait on locks: one user, one connection.
const unsigned char kTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                              isc_tpb_wait};
// The same for a select that runs by itself: a read-only read-committed transaction is committed
// when it starts, so its end writes nothing (with forced writes, one synchronous page write less).
const unsigned char kReadTpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                                  isc_tpb_wait};

QByteArray dpbFor(const FbClient& client, ThrowStatusWrapper* st, const ConnectionParams& p,
                  const std::function<void(IXpbBuilder*)>& extra = {}) {
    EngineDisposable<IXpbBuilder> dpb(client.util()->getXpbBuilder(st, IXpbBuilder::DPB, nullptr, 0));
    dpb->insertString(st, isc_dpb_user_name, p.user.toUtf8().constData());
    dpb->insertString(st, isc_dpb_password, p.password.toUtf8().constData());
    dpb->insertString(st, isc_dpb_lc_ctype, p.charset.toLatin1().constData());
    if (extra)
        extra(dpb.get());
    return QByteArray(reinterpret_cast<const char*>(dpb->getBuffer(st)), int(dpb->getBufferLength(st)));
}

TransactionHandle startTransactionOn(IAttachment* att, FbClient& fb, const unsigned char* tpb, unsigned length) {
    return TransactionHandle(fb.master(),
                             fb.call([&](ThrowStatusWrapper* st) { return att->startTransaction(st, length, tpb); }));
}

// Commits or rolls back t by end; t is over when end succeeds, and stays t's owner's when it throws.
void endTransaction(FbClient& fb, TransactionHandle& t, void (ITransaction::*end)(ThrowStatusWrapper*)) {
    fb.call([&](ThrowStatusWrapper* st) { (t.get()->*end)(st); });
    t.consumed();
}

} // namespace

Connection::Connection(ConnectionParams params) : m_params(std::move(params)) {}

Connection::~Connection() {
    close();
    if (m_registrations.empty())
        return;
    // A query outlives its connection: close() has freed its statement; it is cut loose so that
    // its end does not reach back here.
    QStringList texts;
    for (Registration* r : m_registrations) {
        texts << r->m_query.sql();
        r->m_connection = nullptr;
    }
    qCritical("A database connection ended before %d of its queries (a programming error):\n%s", int(texts.size()),
              qUtf8Printable(texts.join(QLatin1Char('\n'))));
    assert(!"a query outlived its connection");
}

Connection::Registration::Registration(Connection& connection, Query& query)
    : m_connection(&connection), m_query(query) {
    connection.m_registrations.push_back(this);
}

Connection::Registration::~Registration() {
    if (!m_connection)
        return;
    auto& all = m_connection->m_registrations;
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void Connection::setParams(const ConnectionParams& params) {
    close();
    m_params = params;
}

FbClient& Connection::client() {
    if (!m_client)
        m_client = &FbClient::load(m_params.libraryPath);
    return *m_client;
}

void Connection::open() {
    if (m_attachment)
        return;
    FbClient& fb = client();
    m_attachment = AttachmentHandle(fb.master(), fb.call([&](ThrowStatusWrapper* st) {
        const QByteArray dpb = dpbFor(fb, st, m_params);
        return fb.provider()->attachDatabase(st, QFile::encodeName(m_params.database).constData(),
                                             unsigned(dpb.size()),
                                             reinterpret_cast<const unsigned char*>(dpb.constData()));
    }));
}

void Connection::close() {
    if (!m_attachment)
        return;
    // Statements and the open transaction belong to the attachment: they go before it.
    for (Registration* r : m_registrations)
        r->m_query.unprepare();
    m_transaction.reset();
    m_attachment.reset();
}

IAttachment* Connection::attachment() {
    open();
    return m_attachment.get();
}

void Connection::startTransaction() {
    if (m_transaction)
        throw DbError(QStringLiteral("Transakcija je že odprta."));
    m_transaction = startTransactionOn(attachment(), client(), kTpb, sizeof kTpb);
}

void Connection::commit() {
    if (!m_transaction)
        throw DbError(QStringLiteral("Ni odprte transakcije."));
    endTransaction(client(), m_transaction, &ITransaction::commit<ThrowStatusWrapper>);
}

void Connection::rollback() {
    if (!m_transaction)
        return;
    // The transaction is over for the connection whatever the engine answers; a failed rollback
    // gives it back through its owner.
    TransactionHandle t = std::move(m_transaction);
    endTransaction(client(), t, &ITransaction::rollback<ThrowStatusWrapper>);
}

void Connection::run(const std::function<void(ThrowStatusWrapper*, ITransaction*)>& work, ITransaction* own,
                     bool readOnly) {
    IAttachment* att = attachment();
    FbClient& fb = client();
    if (own || m_transaction) {
        ITransaction* t = own ? own : m_transaction.get();
        fb.call([&](ThrowStatusWrapper* st) { work(st, t); });
        return;
    }
    // Rolled back by its owner when work or the commit throws.
    TransactionHandle t = readOnly ? startTransactionOn(att, fb, kReadTpb, sizeof kReadTpb)
                                   : startTransactionOn(att, fb, kTpb, sizeof kTpb);
    fb.call([&](ThrowStatusWrapper* st) {
        work(st, t.get());
        t->commit(st);
        t.consumed();
    });
}

SeparateTransaction::SeparateTransaction(Connection& c)
    : m_c(c), m_handle(startTransactionOn(c.attachment(), c.client(), kTpb, sizeof kTpb)) {}

void SeparateTransaction::commit() { endTransaction(m_c.client(), m_handle, &ITransaction::commit<ThrowStatusWrapper>); }

void Connection::createDatabase(const ConnectionParams& p, int pageSize) {
    if (QFile::exists(p.database))
        throw DbError(QStringLiteral("Datoteka baze že obstaja: %1").arg(p.database));
    FbClient& fb = FbClient::load(p.libraryPath);
    fb.call([&](ThrowStatusWrapper* st) {
        const QByteArray dpb = dpbFor(fb, st, p, [&](IXpbBuilder* b) {
            b->insertInt(st, isc_dpb_page_size, pageSize);
            b->insertInt(st, isc_dpb_sql_dialect, 3);
            b->insertString(st, isc_dpb_set_db_charset, p.charset.toLatin1().constData());
        });
        AttachmentHandle att(fb.master(),
                             fb.provider()->createDatabase(st, QFile::encodeName(p.database).constData(),
                                                           unsigned(dpb.size()),
                                                           reinterpret_cast<const unsigned char*>(dpb.constData())));
        att->detach(st);
        att.consumed();
    });
}

} // namespace data
