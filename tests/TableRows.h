#pragma once
// A table's fields and rows as plain lists that a test changes freely, to and from a memory table.

#include "platform/data/MemTable.h"

struct TableRows {
    std::vector<data::FieldDef> fields;
    std::vector<QVariantList> rows;

    static TableRows of(const data::MemTable& t) {
        TableRows out{t.fieldDefs(), {}};
        for (int r = 0; r < t.recordCount(); ++r) {
            QVariantList row;
            for (int c = 0; c < t.fieldCount(); ++c)
                row << t.value(r, c);
            out.rows.push_back(row);
        }
        return out;
    }
    data::MemTable table() const {
        data::MemTable t;
        for (const data::FieldDef& f : fields)
            t.addField(f.name, f.type, f.size);
        for (const QVariantList& row : rows)
            t.appendRow(row);
        return t;
    }
    int fieldIndex(const QString& name) const {
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }
    // Leaves a column out.
    void drop(const char* name) {
        const int i = fieldIndex(QLatin1String(name));
        fields.erase(fields.begin() + i);
        for (QVariantList& row : rows)
            row.removeAt(i);
    }
    // Sets a value of the first row.
    void set(const char* name, const QVariant& v) { rows[0][fieldIndex(QLatin1String(name))] = v; }
};
