#pragma once
// A fresh version-8 database in a temporary folder for each test, removed with the folder.

#include "platform/data/FbClient.h"
#include "platform/data/Query.h"
#include "schema/Schema.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

namespace testdb {

// The folder of the running test program, with its trailing separator; bin/ beside it holds the
// engine's client library.
inline QString programFolder() {
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + QLatin1Char('/');
}

inline data::ConnectionParams paramsFor(const QString& database) {
    data::ConnectionParams p;
    p.libraryPath = data::engineLibraryPath(programFolder());
    p.database = database;
    p.password = QStringLiteral("quillbark");
    return p;
}

struct TempDatabase {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("TEST.FDB"));

    // Makes the file from the schema, or from the given statements when there are some.
    explicit TempDatabase(const QStringList& statements = {}) {
        if (statements.isEmpty()) {
            schema::createDatabase(paramsFor(path));
        } else {
            data::Connection::createDatabase(paramsFor(path));
            data::Connection c(paramsFor(path));
            schema::runScript(c, statements);
        }
    }
    data::ConnectionParams params() const { return paramsFor(path); }
};

} // namespace testdb
