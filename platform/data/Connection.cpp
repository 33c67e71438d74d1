#include "platform/data/Connection.h"

#include "platform/data/EngineRef.h"
#include "platform/data/FbClient.h"
#include "platform/data/Query.h"

#include <QFile>
#include <algorithm>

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

} // namespace

Connection::Connection(ConnectionParams params) : m_params(std::move(params)) {}

Connection::~Connection() { close(); }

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
    m_attachment = fb.call([&](ThrowStatusWrapper* st) {
        const QByteArray dpb = dpbFor(fb, st, m_params);
        return fb.provider()->attachDatabase(st, QFile::encodeName(m_params.database).constData(),
                                             unsigned(dpb.size()),
                                             reinterpret_cast<const unsigned char*>(dpb.constData()));
    });
}

void Connection::close() {
    if (!m_attachment)
        return;
    for (Query* q : m_queries)
        q->unprepare();
    CheckStatusWrapper st(m_client->master()->getStatus());
    if (m_transaction) {
        m_transaction->rollback(&st);
        if (st.getState() & IStatus::STATE_ERRORS)
            m_transaction->release();
        m_transaction = nullptr;
    }
    st.init();
    m_attachment->detach(&st);
    if (st.getState() & IStatus::STATE_ERRORS)
        m_attachment->release();
    st.dispose();
    m_attachment = nullptr;
}

void Connection::detach(Query* q) { m_queries.erase(std::remove(m_queries.begin(), m_queries.end(), q), m_queries.end()); }

IAttachment* Connection::attachment() {
    open();
    return m_attachment;
}

void Connection::startTransaction() {
    if (m_transaction)
        throw DbError(QStringLiteral("Transakcija je že odprta."));
    IAttachment* att = attachment();
    m_transaction = client().call([&](ThrowStatusWrapper* st) { return att->startTransaction(st, sizeof kTpb, kTpb); });
}

void Connection::commit() {
    if (!m_transaction)
        throw DbError(QStringLiteral("Ni odprte transakcije."));
    ITransaction* t = m_transaction;
    client().call([&](ThrowStatusWrapper* st) { t->commit(st); });
    m_transaction = nullptr;
}

void Connection::rollback() {
    if (!m_transaction)
        return;
    ITransaction* t = m_transaction;
    m_transaction = nullptr;
    client().call([&](ThrowStatusWrapper* st) { t->rollback(st); });
}

void Connection::run(const std::function<void(ThrowStatusWrapper*, ITransaction*)>& work, ITransaction* own,
                     bool readOnly) {
    IAttachment* att = attachment();
    FbClient& fb = client();
    if (own || m_transaction) {
        ITransaction* t = own ? own : m_transaction;
        fb.call([&](ThrowStatusWrapper* st) { work(st, t); });
        return;
    }
    ITransaction* t = fb.call([&](ThrowStatusWrapper* st) {
        return readOnly ? att->startTransaction(st, sizeof kReadTpb, kReadTpb)
                        : att->startTransaction(st, sizeof kTpb, kTpb);
    });
    try {
        fb.call([&](ThrowStatusWrapper* st) {
            work(st, t);
            t->commit(st);
        });
    } catch (...) {
        CheckStatusWrapper st(fb.master()->getStatus());
        t->rollback(&st);
        if (st.getState() & IStatus::STATE_ERRORS)
            t->release();
        st.dispose();
        throw;
    }
}

SeparateTransaction::SeparateTransaction(Connection& c) : m_c(c) {
    IAttachment* att = c.attachment();
    m_handle = c.client().call([&](ThrowStatusWrapper* st) { return att->startTransaction(st, sizeof kTpb, kTpb); });
}

SeparateTransaction::~SeparateTransaction() {
    if (!m_handle)
        return;
    CheckStatusWrapper st(m_c.client().master()->getStatus());
    m_handle->rollback(&st);
    if (st.getState() & IStatus::STATE_ERRORS)
        m_handle->release();
    st.dispose();
}

void SeparateTransaction::commit() {
    ITransaction* t = m_handle;
    m_c.client().call([&](ThrowStatusWrapper* st) { t->commit(st); });
    m_handle = nullptr;
}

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
        EngineRef<IAttachment> att(fb.provider()->createDatabase(st, QFile::encodeName(p.database).constData(),
                                                                 unsigned(dpb.size()),
                                                                 reinterpret_cast<const unsigned char*>(dpb.constData())));
        att->detach(st);
        att.consumed();
    });
}

} // namespace data
