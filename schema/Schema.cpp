/*
 * Loads the built-in schema script from a Qt resource, splits it into statements, and runs them in
 * order on a connection. createDatabase first creates the database file, then opens a connection
 * to it and runs the script there.
 */
#include "schema/Schema.h"

#include "platform/data/Query.h"
#include "platform/data/SqlScript.h"

#include <QFile>

// The resource lives in a static library: it must be registered by name before first use.
static void initSchemaResource() { Q_INIT_RESOURCE(schema); }

namespace schema {

QStringList builtInStatements(const QString& path, const QString& missing) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw data::DbError(missing);
    // The resource is read whole and decoded as UTF-8 before splitting.
    return data::splitSqlScript(QString::fromUtf8(f.readAll()));
}

QStringList statements() {
    initSchemaResource();
    return builtInStatements(QStringLiteral(":/schema/schema.sql"),
                             QStringLiteral("Shema baze ni vgrajena v program."));
}

void runScript(data::Connection& connection, const QStringList& statements) {
    // One query object is reused, its SQL replaced for each statement.
    data::Query q(connection);
    for (const QString& s : statements) {
        q.setSQL(s);
        try {
            q.execSQL();
        } catch (const data::DbError& e) {
            // The failing statement's text follows the engine's message after a blank line, so the
            // message shows which statement broke.
            throw data::DbError(e.message() + QStringLiteral("\n\n") + s);
        }
    }
}

void createDatabase(const data::ConnectionParams& params) {
    data::Connection::createDatabase(params);
    data::Connection c(params);
    runScript(c, statements());
}

} // namespace schema
