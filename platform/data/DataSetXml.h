#pragma once
// The XML storage format of datasets: one table, its field definitions and its rows, as UTF-8 XML
// under the root element "ADBS". A NULL value is left out of its row; every other value round-trips
// exactly (text with line ends and blanks, date-times to the millisecond, floating-point numbers).

#include "platform/data/FieldDef.h"

#include <QByteArray>
#include <vector>

namespace data {

class Query;

// A table held in memory, as a storage format carries it. Row values are in field order.
struct TableData {
    QString name;
    std::vector<FieldDef> fields;
    std::vector<QVariantList> rows;

    int fieldIndex(const QString& name) const; // case-insensitive; -1 when there is none
};

// The rows of an open query under the given table name.
TableData tableDataOf(const Query& query, const QString& name);

QByteArray saveDataSetXml(const TableData& table);
// Throws DbError when the bytes are not a table in this format.
TableData loadDataSetXml(const QByteArray& xml);

} // namespace data
