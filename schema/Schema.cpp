#include "schema/Schema.h"

#include "platform/data/Query.h"
#include "platform/data/SqlScript.h"

#include <QFile>

// The resource lives in a static library: it must be registered by name before first use.
static void initSchemaResource() { Q_INIT_RESOURCE(schema); }

namespace schema {

QStringList statements() {
    initSchemaResource();
    QFile f(QStringLiteral(":/schema/schema.sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw data::DbError(QStringLiteral("Shema baze ni vgrajena v program."));
    return data::splitSqlScript(QString::fromUtf8(f.readAll()));
}

void runScript(data::Connection& connection, const QStringList& statements) {
    data::Query q(connection);
    for (const QString& s : statements) {
        q.setSQL(s);
        try {
            q.execSQL();
        } catch (const data::DbError& e) {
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
