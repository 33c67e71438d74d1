#pragma once
// An index from key to row over a dataset that other datasets' lookup fields read (the source), by
// one of its fields. It is built when first asked after the source's rows as a whole changed and
// kept row by row after. Keys are the values as text; NULL is no key and matches nothing. Where
// several rows hold a key, the first is found.
//
// The table is sized once for the source's rows and holds row numbers; each row's key is kept with
// its hash, so a search hashes the key looked for once and compares texts only where hashes agree.

#include <QPointer>
#include <QString>
#include <vector>

namespace data {

class DataSet;

class LookupIndex {
public:
    // A key as the index holds it.
    struct Key {
        QString text;
        size_t hash = 0;
        bool isNull = true;
        bool operator==(const Key& other) const {
            return isNull == other.isNull && hash == other.hash && text == other.text;
        }
    };
    static Key keyOf(const QVariant& value);
    // Whether value is key, compared as text without hashing it.
    static bool matches(const QVariant& value, const Key& key);

    LookupIndex(DataSet* source, const QString& keyField);

    DataSet* source() const { return m_source; }
    const QString& keyField() const { return m_keyField; }
    // The source's field holding the keys; -1 when it has none. Valid once built.
    int keyColumn() const { return m_keyColumn; }

    // Whether the index describes the source's rows as they were last told.
    bool isBuilt() const { return m_built && int(m_keys.size()) == sourceRows(); }
    void invalidate() { m_built = false; }
    // Builds the index unless it is built; returns whether it built it.
    bool build();
    // The first row of the source holding key; -1 when there is none, and also when the row it
    // holds for the key no longer has it (the source's rows moved while it held its signals back):
    // the index is then no longer built, and is searched again once built.
    int find(const Key& key);
    // Whether the index holds a key for row, built over a source with the key field.
    bool knows(int row) const { return m_built && m_keyColumn >= 0 && row < int(m_keys.size()); }
    const Key& keyAt(int row) const { return m_keys[size_t(row)]; } // for a row it knows

private:
    int sourceRows() const;
    int slotOf(const Key& key) const; // the slot holding key's row, or the empty slot where it would go
    int lookUp(const Key& key) const; // the row the table holds for key; -1 for none
    bool sourceHolds(int row, const Key& key) const;

    QPointer<DataSet> m_source;
    QString m_keyField;
    bool m_built = false;
    int m_keyColumn = -1;
    std::vector<Key> m_keys;  // each row's key
    std::vector<int> m_slots; // open addressing, a power of two at least twice the rows; -1 is empty
};

} // namespace data
