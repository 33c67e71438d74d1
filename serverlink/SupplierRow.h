#pragma once
// One row of the supplier table DOBAVITELJ as it was fetched: every column by name. The local store
// reads it once per step and hands it to whatever loads that supplier's settings; a loader reads its
// columns in its own order, and a column the row lacks fails there as a query's field does.

#include "platform/data/Query.h"

#include <vector>

class SupplierRow {
public:
    // The current row of an open query, every column of it.
    static SupplierRow fromQuery(const data::Query& query);

    // The column's value; data::DbError naming the column when the row has none of that name.
    data::Field field(const QString& name) const;
    QString text(const char* name) const { return field(QLatin1String(name)).asString(); }
    int integer(const char* name) const { return field(QLatin1String(name)).asInteger(); }

private:
    std::vector<data::Field> m_fields;
};
