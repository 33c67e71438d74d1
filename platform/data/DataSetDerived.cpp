// The derived fields of a dataset: lookup fields and calculated fields.

#include "platform/data/DataSet.h"

namespace data {
namespace {

bool sameKey(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return false;
    return a.typeId() == b.typeId() ? a == b : a.toString() == b.toString();
}

} // namespace

Field CalcRow::fieldByName(const QString& name) const {
    const int i = m_ds.fieldIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("Polje '%1' ne obstaja.").arg(name));
    return Field(m_ds.m_fields[size_t(i)].name, m_ds.m_rows.value(m_row, i));
}

void CalcRow::setValue(const QString& calculatedField, const QVariant& value) {
    const int i = m_ds.fieldIndex(calculatedField);
    if (i < m_ds.m_dataFieldCount || m_ds.m_derived[size_t(i - m_ds.m_dataFieldCount)].lookup)
        throw DbError(QStringLiteral("Polje '%1' ni izračunano polje.").arg(calculatedField));
    m_ds.m_rows.setDerived(m_row, i, convertTo(m_ds.m_fields[size_t(i)], value));
}

void DataSet::addLookupField(const FieldDef& field, const QString& keyField, DataSet* lookup,
                             const QString& lookupKeyField, const QString& resultField) {
    close();
    m_derived.push_back({field, true, keyField, lookupKeyField, resultField, lookup});
    connect(lookup, &DataSet::rowsReset, this, &DataSet::lookupChanged, Qt::UniqueConnection);
    connect(lookup, &DataSet::rowChanged, this, &DataSet::lookupChanged, Qt::UniqueConnection);
    connect(lookup, &DataSet::rowInserted, this, &DataSet::lookupChanged, Qt::UniqueConnection);
    connect(lookup, &DataSet::rowRemoved, this, &DataSet::lookupChanged, Qt::UniqueConnection);
}

void DataSet::addCalculatedField(const FieldDef& field) {
    close();
    m_derived.push_back({field, false, {}, {}, {}, nullptr});
}

void DataSet::derive(int row) {
    if (row < 0 || m_derived.empty())
        return;
    for (size_t d = 0; d < m_derived.size(); ++d) {
        const Derived& f = m_derived[d];
        if (!f.lookup)
            continue;
        QVariant result;
        const DataSet* source = f.source;
        const int key = fieldIndex(f.keyField);
        const int sourceKey = source ? source->fieldIndex(f.lookupKeyField) : -1;
        const int sourceResult = source ? source->fieldIndex(f.resultField) : -1;
        if (key >= 0 && sourceKey >= 0 && sourceResult >= 0) {
            const QVariant& wanted = m_rows.value(row, key);
            for (int r = 0; r < source->recordCount(); ++r)
                if (sameKey(source->value(r, sourceKey), wanted)) {
                    result = source->value(r, sourceResult);
                    break;
                }
        }
        m_rows.setDerived(row, m_dataFieldCount + int(d), result);
    }
    if (m_calcFields) {
        CalcRow calc(*this, row);
        m_calcFields(calc);
    }
}

void DataSet::deriveAll() {
    for (int r = 0; r < recordCount(); ++r)
        derive(r);
}

void DataSet::lookupChanged() {
    if (!isActive())
        return;
    deriveAll();
    notifyRows();
}

} // namespace data
