#pragma once
// Named parameters (":SIFRA_DOBAVITELJ") in SQL text, turned into the engine's positional "?".

#include <QString>
#include <QStringList>

namespace data {

struct ParsedSql {
    QString sql;        // the text with every parameter replaced by "?"
    QStringList names;  // the parameter name of each "?", in order (upper case; a name may repeat)
};

// Parameters are recognised outside quoted strings, quoted identifiers and comments.
// Statements that define stored code (CREATE/ALTER/RECREATE ..., EXECUTE BLOCK) are left unchanged,
// because a colon there belongs to the procedure language.
ParsedSql parseNamedParams(const QString& sql);

} // namespace data
