#pragma once
// The link of a detail dataset to its master: the master's current row gives values, field by field
// (masterFields[i] to detailFields[i]), that select the detail's rows and fill the detail fields of
// a new row. Without a current master row the values are NULL.

#include "platform/data/FieldDef.h"

#include <QPointer>
#include <QStringList>
#include <utility>
#include <vector>

namespace data {

class DataSource;
class Query;

class MasterLink {
public:
    // A null master removes the link. Throws DbError when the lists differ in length.
    void set(DataSource* master, const QStringList& masterFields, const QStringList& detailFields);
    DataSource* master() const;
    const QStringList& detailFields() const { return m_detailFields; }

    // The master's values of its current row.
    QVariantList values() const;
    // Whether the master's values differ from those the last selection applied.
    bool moved() const { return values() != m_applied; }

    // Gives the master's values to a select: a table's select takes them as its detail parameters
    // (detailParamName); a query's takes each as its parameter named like the master field, else
    // like the detail field. The values that no parameter took are kept for keeps().
    void apply(Query& select, bool table);
    // The detail fields that the last apply() left to the rows, as columns of fields with the
    // value each must hold. Throws DbError for a detail field the fields lack.
    std::vector<std::pair<int, QVariant>> leftToRows(const std::vector<FieldDef>& fields) const;
    // The values a new row takes: its data fields (the first dataFieldCount of fields) that are
    // detail fields, with the master's values converted to their types.
    std::vector<std::pair<int, QVariant>> newRowValues(const std::vector<FieldDef>& fields, int dataFieldCount) const;

    // The last re-selection for the master failed: the detail, closed, tries again when the master
    // moves next.
    bool followFailed() const { return m_followFailed; }
    void setFollowFailed(bool failed) { m_followFailed = failed; }

private:
    QPointer<DataSource> m_master;
    QStringList m_masterFields, m_detailFields;
    QVariantList m_applied;
    std::vector<std::pair<QString, QVariant>> m_left; // detail field, value
    bool m_followFailed = false;
};

} // namespace data
