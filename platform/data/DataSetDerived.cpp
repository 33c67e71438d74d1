// The derived fields of a dataset: lookup fields and calculated fields.
//
// A lookup field finds its row of the source through an index from key to row (LookupIndex), one
// per source and key field, shared by the lookup fields that use them. A changed source row
// recomputes only the rows of this dataset whose key is the row's old or new key.

#include "platform/data/DataSet.h"
#include "platform/data/LookupIndex.h"

#include <QVarLengthArray>
#include <algorithm>

namespace data {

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

void CalcRow::setValue(int calculatedField, const QVariant& value) {
    const int i = calculatedField;
    if (i < m_ds.m_dataFieldCount || i >= m_ds.fieldCount() || m_ds.m_derived[size_t(i - m_ds.m_dataFieldCount)].lookup)
        throw DbError(QStringLiteral("Polje %1 ni izračunano polje.").arg(i));
    m_ds.m_rows.setDerived(m_row, i, convertTo(m_ds.m_fields[size_t(i)], value));
}

void DataSet::addLookupField(const FieldDef& field, const QString& keyField, DataSet* lookup,
                             const QString& lookupKeyField, const QString& resultField) {
    close();
    int index = -1;
    bool knownSource = false;
    for (size_t i = 0; i < m_lookupIndexes.size(); ++i) {
        const LookupIndex& x = *m_lookupIndexes[i];
        knownSource = knownSource || x.source() == lookup;
        if (x.source() == lookup && x.keyField().compare(lookupKeyField, Qt::CaseInsensitive) == 0)
            index = int(i);
    }
    if (index < 0) {
        m_lookupIndexes.push_back(std::make_unique<LookupIndex>(lookup, lookupKeyField));
        index = int(m_lookupIndexes.size()) - 1;
    }
    Derived d{field, true, keyField, resultField};
    d.index = index;
    m_derived.push_back(std::move(d));
    if (lookup && !knownSource) {
        connect(lookup, &DataSet::rowsReset, this, [this, lookup] { lookupReset(lookup); });
        connect(lookup, &DataSet::rowChanged, this, [this, lookup](int row) { lookupRowChanged(lookup, row); });
        // Rows coming or going shift the row numbers the index holds: build it again.
        connect(lookup, &DataSet::rowInserted, this, [this, lookup] { lookupReset(lookup); });
        connect(lookup, &DataSet::rowRemoved, this, [this, lookup] { lookupReset(lookup); });
    }
}

void DataSet::addCalculatedField(const FieldDef& field) {
    close();
    m_derived.push_back({field, false, {}, {}});
}

LookupIndex& DataSet::builtIndex(int index) {
    LookupIndex& x = *m_lookupIndexes[size_t(index)];
    if (x.build())
        for (Derived& d : m_derived)
            if (d.index == index)
                d.resultColumn = x.keyColumn() >= 0 ? x.source()->fieldIndex(d.resultField) : -1;
    return x;
}

void DataSet::derive(int row) {
    if (row < 0 || m_derived.empty())
        return;
    // The row found for each index and key column, so that the lookup fields sharing them search
    // once per row.
    struct Found {
        int index, keyColumn, row;
    };
    QVarLengthArray<Found, 4> found;
    for (size_t d = 0; d < m_derived.size(); ++d) {
        const Derived& f = m_derived[d];
        if (!f.lookup)
            continue;
        QVariant result;
        if (f.keyColumn >= 0) {
            LookupIndex* x = &builtIndex(f.index);
            const Found* known = nullptr;
            for (const Found& k : found)
                if (k.index == f.index && k.keyColumn == f.keyColumn)
                    known = &k;
            if (!known) {
                const LookupIndex::Key key = LookupIndex::keyOf(m_rows.value(row, f.keyColumn));
                int at = x->find(key);
                if (!x->isBuilt()) { // the source's rows moved behind its back
                    x = &builtIndex(f.index);
                    at = x->find(key);
                }
                found.append({f.index, f.keyColumn, at});
                known = &found.back();
            }
            // resultColumn is read after the build, which sets it.
            const int column = m_derived[d].resultColumn;
            if (known->row >= 0 && column >= 0)
                result = x->source()->value(known->row, column);
        }
        m_rows.setDerived(row, m_dataFieldCount + int(d), result);
    }
    if (m_calcFields) {
        CalcRow calc(*this, row);
        m_calcFields(calc);
    }
}

void DataSet::deriveAll() {
    for (Derived& d : m_derived)
        d.keyColumn = d.lookup ? fieldIndex(d.keyField) : -1;
    for (int r = 0; r < recordCount(); ++r)
        derive(r);
}

void DataSet::lookupReset(DataSet* source) {
    for (const auto& x : m_lookupIndexes)
        if (x->source() == source)
            x->invalidate();
    if (!isActive())
        return;
    deriveAll();
    m_notifier.rowsReset();
}

void DataSet::lookupRowChanged(DataSet* source, int row) {
    // The keys each index over source held and now holds at row: the rows showing either follow.
    std::vector<std::pair<int, LookupIndex::Key>> keys; // index, key
    bool unknown = false;
    for (size_t i = 0; i < m_lookupIndexes.size(); ++i) {
        LookupIndex& x = *m_lookupIndexes[i];
        if (x.source() != source)
            continue;
        if (!x.knows(row)) {
            x.invalidate();
            unknown = true;
            continue;
        }
        const LookupIndex::Key before = x.keyAt(row);
        const LookupIndex::Key now = LookupIndex::keyOf(source->value(row, x.keyColumn()));
        if (!(before == now))
            x.invalidate(); // another key at the row: the first row of either key may differ
        for (const LookupIndex::Key& k : {before, now})
            if (!k.isNull)
                keys.emplace_back(int(i), k);
    }
    if (!isActive())
        return;
    if (unknown) {
        deriveAll();
        m_notifier.rowsReset();
        return;
    }
    if (keys.empty())
        return;
    // The lookup fields that read each index through each key column: one comparison per row for
    // each, however many fields share them.
    std::vector<std::pair<int, int>> uses; // index, key column
    for (const Derived& d : m_derived)
        if (d.lookup && d.keyColumn >= 0 &&
            std::find(uses.begin(), uses.end(), std::pair(d.index, d.keyColumn)) == uses.end())
            uses.emplace_back(d.index, d.keyColumn);
    for (int r = 0; r < recordCount(); ++r) {
        bool shows = false;
        for (const auto& [use, keyColumn] : uses) {
            const QVariant& mine = m_rows.value(r, keyColumn);
            for (const auto& [index, key] : keys)
                shows = shows || (index == use && LookupIndex::matches(mine, key));
        }
        if (!shows)
            continue;
        derive(r);
        m_notifier.rowChanged(r);
    }
}

} // namespace data
