/*
 * Implements the lookup index as an open-addressing hash table over row numbers. build reads each
 * source row's key into m_keys with keyOf, sizes m_slots, and records the first row of each key.
 * find probes the table through slotOf, then checks that the source still holds the key at that
 * row, and drops the built state when it does not. keyOf and matches both compare values as text,
 * so a key read from the integer 5 matches the text "5".
 */
#include "platform/data/LookupIndex.h"

#include "platform/data/DataSet.h"

#include <QHashFunctions>
#include <algorithm>

namespace data {

LookupIndex::Key LookupIndex::keyOf(const QVariant& value) {
    if (value.isNull())
        return {};
    // Text, as the codes are, is taken as it is held; other values are converted.
    QString text = value.typeId() == QMetaType::QString ? *static_cast<const QString*>(value.constData())
                                                        : value.toString();
    // The hash is stored with the key, so Key's operator== compares the hashes before the texts.
    const size_t hash = qHash(text);
    return {std::move(text), hash, false};
}

LookupIndex::LookupIndex(DataSet* source, const QString& keyField) : m_source(source), m_keyField(keyField) {}

int LookupIndex::sourceRows() const { return m_source ? m_source->recordCount() : 0; }

bool LookupIndex::build() {
    if (isBuilt())
        return false;
    const int rows = sourceRows();
    m_keyColumn = m_source ? m_source->fieldIndex(m_keyField) : -1;
    m_keys.clear();
    m_keys.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r)
        m_keys.push_back(m_keyColumn >= 0 ? keyOf(m_source->value(r, m_keyColumn)) : Key());
    // Sized once for the rows: grown only when the source has more than half as many as slots.
    size_t size = std::max<size_t>(m_slots.size(), 16);
    while (size < 2 * m_keys.size())
        size *= 2;
    m_slots.assign(size, -1);
    for (int r = 0; r < int(m_keys.size()); ++r) {
        const Key& key = m_keys[size_t(r)];
        // NULL keys take no slot.
        if (key.isNull)
            continue;
        int& slot = m_slots[size_t(slotOf(key))];
        if (slot < 0) // the first row of a key is the one kept
            slot = r;
    }
    m_built = true;
    return true;
}

int LookupIndex::slotOf(const Key& key) const {
    // The mask works because the size is a power of two. Probing is linear, and it ends because
    // the table is at most half full, which leaves an empty slot.
    const size_t mask = m_slots.size() - 1;
    for (size_t s = key.hash & mask;; s = (s + 1) & mask) {
        const int row = m_slots[s];
        if (row < 0 || m_keys[size_t(row)] == key)
            return int(s);
    }
}

int LookupIndex::lookUp(const Key& key) const {
    // An index that was never built has no slots and finds nothing.
    if (key.isNull || m_slots.empty())
        return -1;
    return m_slots[size_t(slotOf(key))];
}

bool LookupIndex::matches(const QVariant& value, const Key& key) {
    if (value.isNull() || key.isNull)
        return false;
    return value.typeId() == QMetaType::QString ? *static_cast<const QString*>(value.constData()) == key.text
                                                : value.toString() == key.text;
}

bool LookupIndex::sourceHolds(int row, const Key& key) const {
    // Rows may have been removed since the build, so a row past the source's end is not held.
    return m_source && row < m_source->recordCount() && matches(m_source->value(row, m_keyColumn), key);
}

int LookupIndex::find(const Key& key) {
    const int row = lookUp(key);
    // On a stale row, find returns -1 even when another row holds the key. The next build() then
    // rebuilds the table.
    if (row >= 0 && !sourceHolds(row, key)) {
        m_built = false;
        return -1;
    }
    return row;
}

} // namespace data
