#pragma once
// Test databases at older schema versions, made from the DDL files under tests/fixtures: versions 1
// to 4 from the version-1 schema and what each later version adds, versions 5 to 7 from the
// version-8 schema less what each later version adds. Each holds suppliers and orders in statuses
// 0, 1, 10 and 20 with their lines.

#include "TestDb.h"

namespace testdb {

// The statements of one file under tests/fixtures.
QStringList fixtureStatements(const QString& fileName);

// A database at schema version 1, 2, 3, 4, 5, 7 or 8; extraStatements run after the fixture files.
std::unique_ptr<TempDatabase> databaseAtVersion(int version, const QStringList& extraStatements = {});

} // namespace testdb
