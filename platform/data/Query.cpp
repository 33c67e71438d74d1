#include "platform/data/Query.h"

#include "platform/data/EngineRef.h"
#include "platform/data/FbClient.h"
#include "platform/data/InputMessage.h"
#include "platform/data/OutputMessage.h"
#include "platform/data/SqlParams.h"

#include <QRegularExpression>

using namespace Firebird;

namespace data {
namespace {

constexpr unsigned kDialect = 3;

// Statement types of the engine whose execution produces rows through a cursor.
bool returnsCursor(unsigned type) { return type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd; }

// A statement that the engine calls a select and whose text is one (leading blanks and comments do
// not count): not a block that returns rows, which may write.
bool isPlainSelect(unsigned type, const QString& sql) {
    static const QRegularExpression re(QStringLiteral(R"(^(\s|--[^\n]*(\n|$)|/\*.*?\*/)*SELECT\b)"),
                                       QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::DotMatchesEverythingOption);
    return type == isc_info_sql_stmt_select && re.match(sql).hasMatch();
}

} // namespace

// The prepared statement's messages.
struct Query::Layouts {
    Layouts(ThrowStatusWrapper* st, IStatement* statement) : in(st, statement), out(st, statement) {}
    InputMessage in;
    OutputMessage out;
};

Query::Query(Connection& connection, const QString& sql) : m_connection(connection), m_registration(connection, *this) {
    setSQL(sql);
}

Query::~Query() { unprepare(); }

void Query::setSQL(const QString& sql) {
    close();
    unprepare();
    m_sql = sql;
    const ParsedSql parsed = parseNamedParams(sql);
    m_engineSql = parsed.sql;
    m_paramNames.clear();
    m_paramSlots.clear();
    for (const QString& n : parsed.names) {
        int at = int(m_paramNames.indexOf(n));
        if (at < 0) {
            at = int(m_paramNames.size());
            m_paramNames << n;
        }
        m_paramSlots.push_back(at);
    }
    m_paramValues.assign(size_t(m_paramNames.size()), QVariant());
}

int Query::paramIndex(const QString& name) const { return int(m_paramNames.indexOf(name.toUpper())); }

void Query::setParam(const QString& name, const QVariant& value) {
    const int i = paramIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("Parameter '%1' ne obstaja.").arg(name));
    m_paramValues[size_t(i)] = value;
}

QVariant Query::param(const QString& name) const {
    const int i = paramIndex(name);
    return i < 0 ? QVariant() : m_paramValues[size_t(i)];
}

void Query::unprepare() {
    // The layouts hold the statement's metadata: they go first.
    m_layouts.reset();
    m_statement.reset();
}

void Query::prepare() {
    if (m_statement)
        return;
    // Preparing reads the metadata only. The statement is the query's once its layouts are read too.
    m_connection.run([&](ThrowStatusWrapper* st, ITransaction* tra) {
        const QByteArray sql = encodeText(m_engineSql);
        StatementHandle statement(m_connection.client().master(),
                                  m_connection.attachment()->prepare(st, tra, unsigned(sql.size()), sql.constData(),
                                                                     kDialect, IStatement::PREPARE_PREFETCH_METADATA));
        const unsigned type = statement->getType(st);
        auto layouts = std::make_unique<Layouts>(st, statement.get());
        m_statementType = type;
        m_layouts = std::move(layouts);
        m_statement = std::move(statement);
    }, nullptr, true);
}

void Query::open() {
    close();
    run();
    m_open = true;
}

void Query::execSQL() {
    close();
    run();
    m_open = returnsCursor(m_statementType);
}

void Query::execSQL(SeparateTransaction& t) {
    close();
    run(t.handle());
    m_open = returnsCursor(m_statementType);
}

void Query::close() {
    m_open = false;
    m_rows.reset();
    m_row = 0;
}

QVariant Query::value(int row, int column) const { return m_rows.value(row, column, m_connection.client().util()); }

void Query::run(ITransaction* own) {
    prepare();
    m_rowsAffected = 0;
    IAttachment* att = m_connection.attachment();
    const FbClient& fb = m_connection.client();
    IMaster* master = fb.master();
    Layouts& l = *m_layouts;
    const auto work = [&](ThrowStatusWrapper* st, ITransaction* tra) {
        m_rows.reset(l.out.columns());
        l.in.bind(st, fb, att, tra, m_paramValues, m_paramSlots);
        const bool withOutput = !l.out.columns().empty();
        if (returnsCursor(m_statementType)) {
            CursorHandle cursor(master,
                                m_statement->openCursor(st, tra, l.in.metadata(), l.in.buffer(), l.out.metadata(), 0));
            while (cursor->fetchNext(st, l.out.buffer()) == IStatus::RESULT_OK)
                m_rows.keep(st, master, att, tra, l.out);
            cursor->close(st);
            cursor.consumed();
        } else {
            m_statement->execute(st, tra, l.in.metadata(), l.in.buffer(), withOutput ? l.out.metadata() : nullptr,
                                 withOutput ? l.out.buffer() : nullptr);
            if (withOutput)
                m_rows.keep(st, master, att, tra, l.out);
            m_rowsAffected = int(m_statement->getAffectedRecords(st));
        }
    };
    // A plain select that runs by itself does so in a read-only transaction. A select from a
    // procedure that writes is refused there before anything is written, and runs again in a
    // transaction that may write.
    const bool readOnly = isPlainSelect(m_statementType, m_engineSql);
    try {
        m_connection.run(work, own, readOnly);
    } catch (const DbError& e) {
        if (!readOnly || !e.hasCode(isc_read_only_trans))
            throw;
        m_connection.run(work, own, false);
    }
}

int Query::fieldIndex(const QString& name) const {
    const std::vector<Column>& columns = m_rows.columns();
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

Field Query::fieldByName(const QString& name) const {
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("Polje '%1' ne obstaja.").arg(name));
    if (eof())
        throw DbError(QStringLiteral("Ni tekoče vrstice za polje '%1'.").arg(name));
    return Field(m_rows.columns()[size_t(i)].name, value(m_row, i));
}

} // namespace data
