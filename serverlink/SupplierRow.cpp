/*
 * Copies every column of a query's current row into name and value fields, and finds a field by
 * name ignoring case. The first matching column wins, and an unknown name throws data::DbError.
 */
#include "serverlink/SupplierRow.h"

SupplierRow SupplierRow::fromQuery(const data::Query& query) {
    SupplierRow row;
    const int columns = int(query.columns().size());
    row.m_fields.reserve(size_t(columns));
    for (int i = 0; i < columns; ++i)
        row.m_fields.emplace_back(query.columns()[size_t(i)].name, query.value(query.recNo(), i));
    return row;
}

data::Field SupplierRow::field(const QString& name) const {
    for (const data::Field& f : m_fields)
        if (f.name().compare(name, Qt::CaseInsensitive) == 0)
            return f;
    throw data::DbError(QStringLiteral("Polje '%1' ne obstaja.").arg(name));
}
