/*
 * Connects a detail dataset to its master's current row. set records the paired field lists.
 * values reads them from the master. apply gives the values to a select's parameters and keeps in
 * m_left those no parameter took. leftToRows later turns m_left into column indexes. newRowValues
 * gives a new detail row the master's values converted to the field types. apply stores the values
 * it used in m_applied, which moved() compares against.
 */
#include "platform/data/MasterLink.h"

#include "platform/data/DataSetSql.h"
#include "platform/data/DataSource.h"

namespace data {

void MasterLink::set(DataSource* master, const QStringList& masterFields, const QStringList& detailFields) {
    // A length mismatch throws before any state changes.
    if (masterFields.size() != detailFields.size())
        throw DbError(QStringLiteral("Povezava z glavnim naborom potrebuje enako število glavnih in podrejenih polj."));
    m_master = master;
    // A null master empties both lists, and apply then does nothing.
    m_masterFields = master ? masterFields : QStringList();
    m_detailFields = master ? detailFields : QStringList();
    // With a master and at least one field, moved() now reports true until the next apply.
    m_applied.clear();
    m_left.clear();
}

DataSource* MasterLink::master() const { return m_master; }

QVariantList MasterLink::values() const {
    const DataSet* master = m_master ? m_master->dataSet() : nullptr;
    QVariantList values;
    for (const QString& f : m_masterFields) {
        // With no current row, or with a field the master lacks, the value is NULL. The list still
        // holds one entry per field, so its positions match m_detailFields.
        const int i = master && master->hasCurrentRow() ? master->fieldIndex(f) : -1;
        values << (i >= 0 ? master->value(master->recNo(), i) : QVariant());
    }
    return values;
}

void MasterLink::apply(Query& select, bool table) {
    m_left.clear();
    if (!m_master)
        return;
    m_applied = values();
    const QStringList params = select.paramNames();
    // The match ignores case and returns the parameter's own spelling for setParam.
    auto param = [&](const QString& name) {
        for (const QString& p : params)
            if (p.compare(name, Qt::CaseInsensitive) == 0)
                return p;
        return QString();
    };
    for (int i = 0; i < m_masterFields.size(); ++i) {
        const QVariant& value = m_applied[i];
        QString name = table ? detailParamName(i) : param(m_masterFields[i]);
        // A query whose parameter is not named like the master field falls back to the detail
        // field's name.
        if (name.isEmpty())
            name = param(m_detailFields[i]);
        if (name.isEmpty())
            m_left.emplace_back(m_detailFields[i], value);
        else
            select.setParam(name, value);
    }
}

std::vector<std::pair<int, QVariant>> MasterLink::leftToRows(const std::vector<FieldDef>& fields) const {
    std::vector<std::pair<int, QVariant>> left;
    for (const auto& [name, value] : m_left) {
        const int column = fieldIndexOf(fields, name);
        // A detail field missing from fields throws instead of being skipped.
        if (column < 0)
            throw DbError(QStringLiteral("Podrejenega polja '%1' ni med polji podatkovnega niza.").arg(name));
        left.emplace_back(column, value);
    }
    return left;
}

std::vector<std::pair<int, QVariant>> MasterLink::newRowValues(const std::vector<FieldDef>& fields,
                                                                       int dataFieldCount) const {
    std::vector<std::pair<int, QVariant>> values;
    if (!m_master)
        return values;
    const QVariantList master = this->values();
    for (int i = 0; i < m_detailFields.size(); ++i) {
        const int field = fieldIndexOf(fields, m_detailFields[i]);
        // Fields at or past dataFieldCount are skipped even when named as detail fields.
        if (field >= 0 && field < dataFieldCount)
            values.emplace_back(field, convertTo(fields[size_t(field)], master[i]));
    }
    return values;
}

} // namespace data
