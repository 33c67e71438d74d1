/*
 * Builds older databases by joining statement lists from fixture files, or from the current
 * schema, and making a temporary database from them with the extra statements last.
 */
#include "OldVersions.h"

#include "platform/data/SqlScript.h"

#include <QFile>

namespace testdb {

QStringList fixtureStatements(const QString& fileName) {
    // The folder macro and "/" join as string literals.
    QFile f(QStringLiteral(TESTDB_FIXTURES "/") + fileName);
    // An unreadable file throws DbError naming its full path.
    if (!f.open(QIODevice::ReadOnly))
        throw data::DbError(QStringLiteral("Fixture %1 cannot be read.").arg(f.fileName()));
    return data::splitSqlScript(QString::fromUtf8(f.readAll()));
}

std::unique_ptr<TempDatabase> databaseAtVersion(int version, const QStringList& extraStatements) {
    QStringList s;
    if (version <= 4) {
        s << fixtureStatements(QStringLiteral("v1_schema.sql"));
        // The adds run in rising version order; version 1 takes none.
        for (int v = 2; v <= version; ++v)
            s << fixtureStatements(QStringLiteral("v%1_adds.sql").arg(v));
        s << fixtureStatements(QStringLiteral("orders_v1.sql"));
    } else {
        if (version == 6)
            throw data::DbError(QStringLiteral("There is no fixture of version 6."));
        s << schema::statements();
        // Version 7 undoes the version-8 steps; version 5 also undoes version 7's, which needs the
        // first file applied before it; version 8 is the schema alone.
        if (version <= 7)
            s << fixtureStatements(QStringLiteral("v7_from_v8.sql"));
        if (version == 5)
            s << fixtureStatements(QStringLiteral("v5_from_v7.sql"));
        s << fixtureStatements(QStringLiteral("orders_v5.sql"));
    }
    return std::make_unique<TempDatabase>(s + extraStatements);
}

} // namespace testdb
