/*
 * Describes a database's user-made schema as one sorted list of one-line texts, each opening with
 * its kind: DOMAIN, COLUMN, POSITION, INDEX or constraint type, GENERATOR, PROCEDURE, TRIGGER.
 * schemaSnapshot runs one system-table query per kind on a single Query, setting new SQL each
 * time. typeText spells type codes, and squeeze evens out whitespace in default and trigger
 * sources. The closing sort makes the list independent of the order rows come back.
 */
#include "SchemaSnapshot.h"

#include <QRegularExpression>

namespace testdb {
namespace {

// Unknown codes come out as TYPE and the number, so they still show. CHAR and VARCHAR use the
// character length, falling back to the byte length when it reads 0; type 37 with character length
// 40 gives VARCHAR(40).
QString typeText(int type, int subType, int charLength, int length) {
    switch (type) {
    case 7: return QStringLiteral("SMALLINT");
    case 8: return QStringLiteral("INTEGER");
    case 16: return QStringLiteral("BIGINT");
    case 10: return QStringLiteral("FLOAT");
    case 27: return QStringLiteral("DOUBLE PRECISION");
    case 12: return QStringLiteral("DATE");
    case 13: return QStringLiteral("TIME");
    case 35: return QStringLiteral("TIMESTAMP");
    case 14: return QStringLiteral("CHAR(%1)").arg(charLength ? charLength : length);
    case 37: return QStringLiteral("VARCHAR(%1)").arg(charLength ? charLength : length);
    case 261: return QStringLiteral("BLOB SUB_TYPE %1").arg(subType);
    default: return QStringLiteral("TYPE%1").arg(type);
    }
}

// Layout differences vanish: "DEFAULT  0\n" gives "DEFAULT 0".
QString squeeze(QString s) { return s.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" ")).trimmed(); }

} // namespace

QStringList schemaSnapshot(data::Connection& c) {
    QStringList out;
    data::Query q(c);

    // Names starting with RDB$ are skipped here; the same prefix test keeps such domains off the
    // column lines.
    q.setSQL(QStringLiteral(
        "SELECT RDB$FIELD_NAME, RDB$FIELD_TYPE, RDB$FIELD_SUB_TYPE, RDB$CHARACTER_LENGTH, RDB$FIELD_LENGTH "
        "FROM RDB$FIELDS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$FIELD_NAME NOT STARTING WITH 'RDB$'"));
    for (q.open(); !q.eof(); q.next())
        out << QStringLiteral("DOMAIN %1 %2").arg(q.fieldByName("RDB$FIELD_NAME").asString(),
                                                  typeText(q.fieldByName("RDB$FIELD_TYPE").asInteger(),
                                                           q.fieldByName("RDB$FIELD_SUB_TYPE").asInteger(),
                                                           q.fieldByName("RDB$CHARACTER_LENGTH").asInteger(),
                                                           q.fieldByName("RDB$FIELD_LENGTH").asInteger()));

    // Nullness and default come from the column first and its domain second. Rows are ordered by
    // table, then field position, so the POSITION numbers follow column order.
    q.setSQL(QStringLiteral(
        "SELECT RF.RDB$RELATION_NAME AS TBL, RF.RDB$FIELD_NAME AS COL, RF.RDB$FIELD_POSITION AS POS, "
        "RF.RDB$FIELD_SOURCE AS SRC, F.RDB$FIELD_TYPE AS FT, F.RDB$FIELD_SUB_TYPE AS ST, "
        "F.RDB$CHARACTER_LENGTH AS CL, F.RDB$FIELD_LENGTH AS FL, "
        "COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0) AS NN, "
        "COALESCE(RF.RDB$DEFAULT_SOURCE, F.RDB$DEFAULT_SOURCE) AS DEF "
        "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
        "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1, 3"));
    // Per-table column counter; only ZJ_NAR_KUPCI uses it.
    QHash<QString, int> position;
    for (q.open(); !q.eof(); q.next()) {
        const QString table = q.fieldByName("TBL").asString();
        const QString source = q.fieldByName("SRC").asString();
        QString line = QStringLiteral("COLUMN %1.%2 %3").arg(table, q.fieldByName("COL").asString(),
                                                             typeText(q.fieldByName("FT").asInteger(),
                                                                      q.fieldByName("ST").asInteger(),
                                                                      q.fieldByName("CL").asInteger(),
                                                                      q.fieldByName("FL").asInteger()));
        // Only a domain whose name lacks the RDB$ prefix is named on the column's line.
        if (!source.startsWith(QStringLiteral("RDB$")))
            line += QStringLiteral(" DOMAIN ") + source;
        if (q.fieldByName("NN").asInteger() == 1)
            line += QStringLiteral(" NOT NULL");
        const QString def = squeeze(q.fieldByName("DEF").asString());
        // The whole default is upper-cased, literals too, so "default 'x'" reads "DEFAULT 'X'".
        if (!def.isEmpty())
            line += u' ' + def.toUpper();
        out << line;
        // COLUMN lines hold no position, and the final sort would lose column order. This table
        // alone gets numbered lines from 1, such as "POSITION ZJ_NAR_KUPCI 3 NAME".
        if (table == QStringLiteral("ZJ_NAR_KUPCI"))
            out << QStringLiteral("POSITION ZJ_NAR_KUPCI %1 %2").arg(++position[table]).arg(q.fieldByName("COL").asString());
    }

    // One row per index segment, in segment order. The left join leaves the constraint type empty
    // for a plain index.
    q.setSQL(QStringLiteral(
        "SELECT I.RDB$RELATION_NAME AS TBL, I.RDB$INDEX_NAME AS IDX, RC.RDB$CONSTRAINT_TYPE AS CT, "
        "RC.RDB$CONSTRAINT_NAME AS CN, COALESCE(I.RDB$INDEX_TYPE, 0) AS DSC, COALESCE(I.RDB$UNIQUE_FLAG, 0) AS UQ, "
        "S.RDB$FIELD_NAME AS FLD "
        "FROM RDB$INDICES I JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
        "LEFT JOIN RDB$RELATION_CONSTRAINTS RC ON RC.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
        "WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY I.RDB$INDEX_NAME, S.RDB$FIELD_POSITION"));
    QString current, fields;
    // Emits the collected head and field list as "HEAD (A, B)", then resets both. Before the first
    // index, current is empty and nothing is written.
    auto flush = [&] {
        if (!current.isEmpty())
            out << current + QStringLiteral(" (") + fields + u')';
        current.clear();
        fields.clear();
    };
    QString lastIndex;
    for (q.open(); !q.eof(); q.next()) {
        const QString idx = q.fieldByName("IDX").asString();
        if (idx != lastIndex) {
            flush();
            lastIndex = idx;
            const QString ct = q.fieldByName("CT").asString();
            // A plain index shows its name, its table, DESC when the index type is non-zero, and
            // UNIQUE. An index behind a constraint shows the constraint type and name instead of
            // the index name.
            if (ct.isEmpty())
                current = QStringLiteral("INDEX %1 ON %2 %3%4")
                              .arg(idx, q.fieldByName("TBL").asString(),
                                   q.fieldByName("DSC").asInteger() ? QStringLiteral("DESC") : QStringLiteral("ASC"),
                                   q.fieldByName("UQ").asInteger() ? QStringLiteral(" UNIQUE") : QString());
            else
                current = QStringLiteral("%1 %2 ON %3").arg(ct, q.fieldByName("CN").asString(), q.fieldByName("TBL").asString());
        }
        // Segments join in position order, giving for example "PRIMARY KEY PK_T ON T (A, B)".
        fields += (fields.isEmpty() ? QString() : QStringLiteral(", ")) + q.fieldByName("FLD").asString();
    }
    // No name change follows the last index, so it is written here.
    flush();

    q.setSQL(QStringLiteral("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    for (q.open(); !q.eof(); q.next())
        out << QStringLiteral("GENERATOR ") + q.value(q.recNo(), 0).toString();

    q.setSQL(QStringLiteral("SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    for (q.open(); !q.eof(); q.next())
        out << QStringLiteral("PROCEDURE ") + q.value(q.recNo(), 0).toString();

    q.setSQL(QStringLiteral(
        "SELECT RDB$TRIGGER_NAME AS N, RDB$RELATION_NAME AS R, RDB$TRIGGER_TYPE AS T, RDB$TRIGGER_SEQUENCE AS S, "
        "RDB$TRIGGER_INACTIVE AS I, RDB$TRIGGER_SOURCE AS SRC FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    // The type and sequence appear as numbers, and the squeezed source is included, so a changed
    // trigger body changes its line.
    for (q.open(); !q.eof(); q.next())
        out << QStringLiteral("TRIGGER %1 FOR %2 TYPE %3 POSITION %4 %5 %6")
                   .arg(q.fieldByName("N").asString(), q.fieldByName("R").asString())
                   .arg(q.fieldByName("T").asInteger())
                   .arg(q.fieldByName("S").asInteger())
                   .arg(q.fieldByName("I").asInteger() ? QStringLiteral("INACTIVE") : QStringLiteral("ACTIVE"),
                        squeeze(q.fieldByName("SRC").asString()));

    // Lines of every kind interleave by their text. Only the POSITION lines keep an order of their
    // own, through their numbers.
    out.sort();
    return out;
}

} // namespace testdb
