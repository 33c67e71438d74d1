// A dataset as a memory table: rows held only in memory, saved to and loaded from our binary
// dataset storage whole.

#include "platform/data/DataSet.h"
#include "platform/data/MemTable.h"

namespace data {

void DataSet::setMemoryFields(const std::vector<FieldDef>& fields) {
    close();
    m_memory = true;
    m_memoryFields = fields;
    m_memoryRows.clear();
    m_table.clear();
    m_tableFields.clear();
    m_writer.setTarget({}, {});
    m_select.setSQL({});
}

void DataSet::saveToStream(io::MemoryStream& stream) const {
    if (!m_memory || !isActive())
        throw DbError(QStringLiteral("Shrani se lahko le odprta tabela v pomnilniku."));
    MemTable table;
    for (int f = 0; f < m_dataFieldCount; ++f)
        table.addField(m_fields[size_t(f)].name, m_fields[size_t(f)].type, m_fields[size_t(f)].size);
    for (int row = 0; row < recordCount(); ++row) {
        QVariantList values;
        for (int f = 0; f < m_dataFieldCount; ++f)
            values << m_rows.value(row, f);
        table.appendRow(std::move(values));
    }
    table.saveToStream(stream);
}

void DataSet::loadFromStream(io::MemoryStream& stream) {
    MemTable table;
    table.loadFromStream(stream); // refuses before anything changes
    std::vector<QVariantList> rows;
    rows.reserve(size_t(table.recordCount()));
    for (int row = 0; row < table.recordCount(); ++row) {
        QVariantList values;
        for (int f = 0; f < table.fieldCount(); ++f)
            values << table.value(row, f);
        rows.push_back(std::move(values));
    }
    // Reopened as it is, not closed first: controls hear of the new rows once.
    if (!m_memory)
        setMemoryFields(table.fieldDefs());
    m_memoryFields = table.fieldDefs();
    m_memoryRows = std::move(rows);
    open();
}

} // namespace data
