#pragma once
// The XML storage format of datasets: one table, its field definitions and its rows, as UTF-8 XML
// under the root element "ADBS". A NULL value is left out of its row; every other value round-trips
// exactly (text with line ends and blanks, date-times to the millisecond, floating-point numbers).

#include "platform/data/MemTable.h"

#include <QByteArray>

namespace data {

// The table under the given name (a name that loading does not rely on). Throws DbError when a
// field's name is empty, holds characters XML cannot carry, or matches another's regardless of case.
QByteArray saveDataSetXml(const MemTable& table, const QString& name);
// Throws DbError when the bytes are not a table in this format.
MemTable loadDataSetXml(const QByteArray& xml);

} // namespace data
