// Makes a new local database file from the built-in schema.
//   mkdb [--if-missing] FILE
// The engine's client library is taken from bin/ beside this program. With --if-missing an
// existing file is left as it is; without it an existing file is an error.

#include "platform/data/FbClient.h"
#include "schema/Schema.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool ifMissing = args.removeAll(QStringLiteral("--if-missing")) > 0;
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: mkdb [--if-missing] FILE\n");
        return 2;
    }
    if (QFile::exists(args[0])) {
        if (ifMissing)
            return 0;
        std::fprintf(stderr, "mkdb: %s already exists\n", qPrintable(args[0]));
        return 1;
    }
    data::ConnectionParams p;
    p.libraryPath = data::engineLibraryPath(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    p.database = args[0];
    try {
        schema::createDatabase(p);
    } catch (const data::DbError& e) {
        QFile::remove(args[0]);
        std::fprintf(stderr, "mkdb: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
