/*
 * Flattens a tree of sub-scripts into one list of statements and runs it. collect walks depth
 * first from the root: a sub-script's own statements come first, then each called sub-script in
 * order. path holds the chain being expanded, so a cycle is caught. execute runs the list on one
 * Query, whose text is replaced for each statement. A failure is let pass only when
 * isDropOfMissingObject says the statement merely dropped something absent.
 */
#include "platform/data/Script.h"

#include "platform/data/Query.h"
#include "platform/data/SqlScript.h"

#include <QRegularExpression>
#include <firebird/Interface.h>

namespace data {
namespace {

// "CONSTRAINT ... does not exist.": the engine's public header gives this code no name.
constexpr intptr_t kConstraintNotFound = 336068738;

// The engine's codes for an object to drop that is not there.
constexpr intptr_t kNotFound[] = {
    isc_dsql_table_not_found, isc_dsql_view_not_found,     isc_dyn_column_does_not_exist, kConstraintNotFound,
    isc_dyn_index_not_found,  isc_dyn_proc_not_found,      isc_dyn_trig_not_found,        isc_gennotdef,
    isc_dyn_domain_not_found, isc_dyn_exception_not_found, isc_dyn_func_not_found,
};

// Names compare case-insensitively; for a duplicate name the first sub-script wins.
const SubScript* find(const std::vector<SubScript>& subScripts, const QString& name) {
    for (const SubScript& s : subScripts)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

void collect(const std::vector<SubScript>& subScripts, const SubScript& s, QStringList& path,
             QStringList& out) {
    path << s.name;
    out << splitSqlScript(s.sql);
    for (const QString& name : s.calls) {
        const SubScript* called = find(subScripts, name);
        if (!called)
            throw DbError(QStringLiteral("Skripta %1 kliče skripto %2, ki ne obstaja.").arg(s.name, name));
        // Only the current chain counts. A sub-script called from two places is expanded twice,
        // while A calling B calling A is refused.
        if (path.contains(called->name, Qt::CaseInsensitive))
            throw DbError(QStringLiteral("Skripta %1 kliče sama sebe prek %2.").arg(called->name, s.name));
        collect(subScripts, *called, path, out);
    }
    path.removeLast();
}

} // namespace

bool isDropOfMissingObject(const QString& statement, const DbError& error) {
    static const QString name = QStringLiteral(R"(("[^"]+"|[\w$]+))");
    static const QString drop = QStringLiteral(R"(DROP\s+(CONSTRAINT\s+)?)") + name;
    // The statement must be a single DROP of one name, or ALTER TABLE name followed by
    // comma-separated DROP or DROP CONSTRAINT items. Any other statement is never excused.
    static const QRegularExpression onlyDrops(
        QStringLiteral(R"(^\s*(DROP\s+\w+\s+%1|ALTER\s+TABLE\s+%1\s+%2(\s*,\s*%2)*)\s*$)").arg(name, drop),
        QRegularExpression::CaseInsensitiveOption);
    if (!onlyDrops.match(statement).hasMatch())
        return false;
    for (intptr_t code : kNotFound)
        if (error.hasCode(code))
            return true;
    return false;
}

QStringList Script::validate() const {
    if (subScripts.empty())
        throw DbError(QStringLiteral("Skripta je prazna."));
    QStringList path, out;
    collect(subScripts, subScripts.front(), path, out);
    return out;
}

void Script::execute() {
    const QStringList statements = validate();
    Query q(m_connection);
    for (const QString& s : statements) {
        q.setSQL(s);
        try {
            q.execSQL();
        } catch (const DbError& e) {
            if (!isDropOfMissingObject(s, e))
                throw;
        }
    }
}

} // namespace data
