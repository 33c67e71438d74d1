/*
 * Drives the Firebird engine directly for the benchmarks, with no query or dataset layer. The
 * calls must come in order: EngineTransaction starts a transaction; EngineStatement prepares the
 * text in it, turns named parameters into positional ones and sizes an input buffer; bind() writes
 * each value into that buffer in the engine's own type through writeValue; run() opens a cursor or
 * executes, and keep() copies each output message and reads its BLOB contents into EngineRows.
 * engineMs and engineSelectMs put these steps under a clock, and neither ever calls commit().
 */
#include "bench/EngineReference.h"

#include "platform/data/EngineBlob.h"
#include "platform/data/FbClient.h"
#include "platform/data/SqlParams.h"
#include "platform/text/Cp1250.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <firebird/Interface.h>

using namespace Firebird;

namespace bench {
namespace {

// Dialect passed to every prepare.
constexpr unsigned kDialect = 3;
constexpr unsigned kCharsetOctets = 1;
// Transaction parameter block: writable, read committed with record versions, waiting on locks.
const unsigned char kTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                              isc_tpb_wait};

// Every engine call goes through the connection's client with a throwing status wrapper, so an
// engine error becomes an exception.
template <class F> auto engineCall(data::Connection& c, F&& f) { return c.client().call(std::forward<F>(f)); }

// memcpy writes into the message buffer at any offset, whatever the alignment.
template <class T> void put(unsigned char* p, T x) { std::memcpy(p, &x, sizeof x); }

// value written into p as the engine's type of parameter i of meta.
void writeValue(ThrowStatusWrapper* st, IUtil* util, IMessageMetadata* meta, unsigned i, const QVariant& v,
                unsigned char* buffer) {
    // Null indicator: -1 for NULL, 0 otherwise; for a NULL value the data bytes keep what an
    // earlier bind left there.
    put<short>(buffer + meta->getNullOffset(st, i), v.isNull() ? -1 : 0);
    if (v.isNull())
        return;
    unsigned char* p = buffer + meta->getOffset(st, i);
    const unsigned length = meta->getLength(st, i);
    const int scale = meta->getScale(st, i);
    // Columns in this character set and QByteArray values are copied byte for byte; anything else
    // is encoded as CP1250.
    auto bytes = [&] {
        return meta->getCharSet(st, i) == kCharsetOctets || v.typeId() == QMetaType::QByteArray
                   ? v.toByteArray()
                   : text::encodeCp1250(v.toString());
    };
    // Shifts the value by the column's negative scale and rounds it: scale -2 and 12.345 give
    // 1234.5, which llround makes 1235.
    auto scaled = [&] {
        double x = v.toDouble();
        for (int s = scale; s < 0; ++s)
            x *= 10;
        return qint64(std::llround(x));
    };
    switch (meta->getType(st, i)) {
    // Fixed-length text is cut to length bytes and padded with spaces: length 5 and "ab" give "ab
    // ".
    case SQL_TEXT: {
        const QByteArray b = bytes().left(length);
        std::memset(p, ' ', length);
        std::memcpy(p, b.constData(), size_t(b.size()));
        break;
    }
    // Variable-length text is a two-byte length followed by the bytes, also cut to length.
    case SQL_VARYING: {
        const QByteArray b = bytes().left(length);
        put<unsigned short>(p, static_cast<unsigned short>(b.size()));
        std::memcpy(p + 2, b.constData(), size_t(b.size()));
        break;
    }
    case SQL_SHORT:
        put<short>(p, short(scaled()));
        break;
    case SQL_LONG:
        put<ISC_LONG>(p, ISC_LONG(scaled()));
        break;
    case SQL_INT64:
        put<qint64>(p, scaled());
        break;
    case SQL_FLOAT:
        put<float>(p, float(v.toDouble()));
        break;
    case SQL_DOUBLE:
        put<double>(p, v.toDouble());
        break;
    case SQL_BOOLEAN:
        *p = v.toBool() ? FB_TRUE : FB_FALSE;
        break;
    case SQL_TYPE_DATE: {
        const QDate d = v.toDate();
        put<ISC_DATE>(p, util->encodeDate(unsigned(d.year()), unsigned(d.month()), unsigned(d.day())));
        break;
    }
    // The engine's time counts ten-thousandths of a second, hence milliseconds times 10.
    case SQL_TYPE_TIME: {
        const QTime t = v.toTime();
        put<ISC_TIME>(p, util->encodeTime(unsigned(t.hour()), unsigned(t.minute()), unsigned(t.second()),
                                          unsigned(t.msec()) * 10));
        break;
    }
    case SQL_TIMESTAMP: {
        const QDateTime dt = v.toDateTime();
        const ISC_TIMESTAMP ts{
            util->encodeDate(unsigned(dt.date().year()), unsigned(dt.date().month()), unsigned(dt.date().day())),
            util->encodeTime(unsigned(dt.time().hour()), unsigned(dt.time().minute()), unsigned(dt.time().second()),
                             unsigned(dt.time().msec()) * 10)};
        put<ISC_TIMESTAMP>(p, ts);
        break;
    }
    // Any other type, BLOB parameters among them, makes bind() throw.
    default:
        throw data::DbError(QStringLiteral("The reference does not bind parameters of type %1.")
                                .arg(meta->getType(st, i)));
    }
}

// The rows of a cursor or a returning statement into memory, BLOB contents read as well.
void keep(ThrowStatusWrapper* st, IMaster* master, IAttachment* att, ITransaction* tra, IMessageMetadata* out,
          const unsigned char* message, EngineRows& rows) {
    // The whole message is appended, so row r starts at r * messageLength.
    rows.messages.insert(rows.messages.end(), message, message + rows.messageLength);
    ++rows.count;
    const unsigned n = out->getCount(st);
    for (unsigned i = 0; i < n; ++i) {
        // Skips columns that are not BLOBs and BLOBs whose null indicator is set.
        if (out->getType(st, i) != SQL_BLOB || *reinterpret_cast<const short*>(message + out->getNullOffset(st, i)))
            continue;
        ISC_QUAD id;
        std::memcpy(&id, message + out->getOffset(st, i), sizeof id);
        // BLOB contents go into one list, row by row and column by column, so a reader must count
        // the non-null BLOBs to find a row's own.
        rows.blobs.push_back(data::readBlob(st, master, att, tra, id));
    }
}

// Only the two kinds of select open a cursor; every other statement is executed.
bool isCursor(unsigned type) { return type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd; }

double ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

} // namespace

EngineTransaction::EngineTransaction(data::Connection& c) : m_c(c) {
    IAttachment* att = c.attachment();
    m_handle = data::TransactionHandle(
        c.client().master(),
        engineCall(c, [&](ThrowStatusWrapper* st) { return att->startTransaction(st, sizeof kTpb, kTpb); }));
}

void EngineTransaction::commit() {
    engineCall(m_c, [&](ThrowStatusWrapper* st) { m_handle->commit(st); });
    // Reached only when commit did not throw.
    m_handle.consumed();
}

EngineStatement::EngineStatement(EngineTransaction& t, const QString& sql) : m_t(t) {
    // m_names keeps the placeholders in order, so name i belongs to input parameter i in bind().
    const data::ParsedSql parsed = data::parseNamedParams(sql);
    m_names = parsed.names;
    const QByteArray text = text::encodeCp1250(parsed.sql);
    IAttachment* att = t.connection().attachment();
    engineCall(t.connection(), [&](ThrowStatusWrapper* st) {
        m_statement = data::StatementHandle(t.connection().client().master(),
                                            att->prepare(st, t.handle(), unsigned(text.size()), text.constData(),
                                                         kDialect, IStatement::PREPARE_PREFETCH_METADATA));
        m_in = data::EngineRef<IMessageMetadata>(m_statement->getInputMetadata(st));
        m_out = data::EngineRef<IMessageMetadata>(m_statement->getOutputMetadata(st));
        // The input buffer follows the input layout, zeroed at first.
        m_inBuffer.assign(m_in->getMessageLength(st), 0);
    });
}

void EngineStatement::bind(const QVariantMap& values) {
    IUtil* util = m_t.connection().client().util();
    engineCall(m_t.connection(), [&](ThrowStatusWrapper* st) {
        // A name missing from values gives a null QVariant, so that parameter is bound as NULL.
        for (unsigned i = 0; i < m_in->getCount(st); ++i)
            writeValue(st, util, m_in.get(), i, values.value(m_names.value(int(i))), m_inBuffer.data());
    });
}

void EngineStatement::run(EngineRows* rows) {
    IMaster* master = m_t.connection().client().master();
    IAttachment* att = m_t.connection().attachment();
    ITransaction* tra = m_t.handle();
    EngineRows scratch;
    // Without rows the results still go into scratch, so the fetch work is done and then thrown
    // away.
    EngineRows& into = rows ? *rows : scratch;
    engineCall(m_t.connection(), [&](ThrowStatusWrapper* st) {
        into.messageLength = m_out->getMessageLength(st);
        std::vector<unsigned char> message(into.messageLength);
        if (isCursor(m_statement->getType(st))) {
            data::CursorHandle cursor(master,
                                      m_statement->openCursor(st, tra, m_in.get(), m_inBuffer.data(), m_out.get(), 0));
            // Fetches until fetchNext reports anything but a row, and keeps each row.
            while (cursor->fetchNext(st, message.data()) == IStatus::RESULT_OK)
                keep(st, master, att, tra, m_out.get(), message.data(), into);
            cursor->close(st);
            cursor.consumed();
        } else {
            // A statement that is not a select but has output columns, such as one with RETURNING,
            // yields one message.
            const bool returns = m_out->getCount(st) > 0;
            m_statement->execute(st, tra, m_in.get(), m_inBuffer.data(), returns ? m_out.get() : nullptr,
                                 returns ? message.data() : nullptr);
            if (returns)
                keep(st, master, att, tra, m_out.get(), message.data(), into);
        }
    });
}

void EngineStatement::runForEach(const EngineRows& source, IMessageMetadata* sourceLayout) {
    ITransaction* tra = m_t.handle();
    engineCall(m_t.connection(), [&](ThrowStatusWrapper* st) {
        // The source's messages as they are: unsigned char* const for the engine's non-const parameter.
        auto* message = const_cast<unsigned char*>(source.messages.data());
        // Steps through the source one message at a time, so sourceLayout must describe exactly
        // the layout of those messages.
        for (int r = 0; r < source.count; ++r, message += source.messageLength)
            m_statement->execute(st, tra, sourceLayout, message, nullptr, nullptr);
    });
}

double engineMs(data::Connection& c, const std::vector<std::pair<QString, QVariantMap>>& statements, int runs) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i)
        best = std::min(best, engineMs(c, statements));
    return best;
}

// One transaction for the list, never committed. The clock runs only during prepare and run, so
// bind() and the building of EngineRows are not counted.
double engineMs(data::Connection& c, const std::vector<std::pair<QString, QVariantMap>>& statements) {
    EngineTransaction t(c);
    qint64 ns = 0;
    for (const auto& [sql, params] : statements) {
        QElapsedTimer clock;
        clock.start();
        EngineStatement s(t, sql);
        ns += clock.nsecsElapsed();
        s.bind(params);
        EngineRows rows;
        clock.restart();
        s.run(&rows);
        ns += clock.nsecsElapsed();
    }
    return ns / 1e6;
}

// Prepare and bind happen once, before any timing; each run is timed alone. When rows is given it
// holds the row count of the last run.
double engineSelectMs(data::Connection& c, const QString& sql, const QVariantMap& params, int runs, int* rows) {
    EngineTransaction t(c);
    EngineStatement s(t, sql);
    s.bind(params);
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        EngineRows into;
        QElapsedTimer clock;
        clock.start();
        s.run(&into);
        best = std::min(best, ms(clock));
        if (rows)
            *rows = into.count;
    }
    return best;
}

} // namespace bench
