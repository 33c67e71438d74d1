#pragma once
// The output message of a prepared statement: its columns as the engine describes them, where each
// value and its NULL flag sit, and the buffer one row is fetched into.

#include "platform/data/Column.h"
#include "platform/data/EngineRef.h"

#include <firebird/Interface.h>
#include <vector>

namespace data {

class OutputMessage {
public:
    OutputMessage(Firebird::ThrowStatusWrapper* st, Firebird::IStatement* statement);

    Firebird::IMessageMetadata* metadata() const { return m_out.get(); }
    const std::vector<Column>& columns() const { return m_columns; }
    unsigned offset(size_t column) const { return m_offsets[column]; }
    unsigned nullOffset(size_t column) const { return m_nullOffsets[column]; }
    unsigned char* buffer() { return m_buffer.data(); }
    const unsigned char* buffer() const { return m_buffer.data(); }

private:
    EngineRef<Firebird::IMessageMetadata> m_out;
    std::vector<Column> m_columns;
    std::vector<unsigned> m_offsets, m_nullOffsets;
    std::vector<unsigned char> m_buffer;
};

} // namespace data
