#pragma once
// A benchmark's client database: a new file made from the schema in a temporary folder.

#include "platform/data/FbClient.h"
#include "schema/Schema.h"

#include <QCoreApplication>
#include <QTemporaryDir>

// Makes BENCH.FDB in dir and returns its connection parameters, with the engine library beside the
// benchmark program.
inline data::ConnectionParams newBenchDatabase(const QTemporaryDir& dir) {
    data::ConnectionParams p;
    p.libraryPath = data::engineLibraryPath(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    p.database = dir.filePath(QStringLiteral("BENCH.FDB"));
    p.password = QStringLiteral("quillbark");
    schema::createDatabase(p);
    return p;
}
