/*
 * Reads a prepared statement's output metadata once and keeps, per column, its description with
 * the alias decoded from CP1250, plus the offsets of the value and its NULL flag. The row buffer
 * is then sized to the message length, and the accessors index these parallel vectors by column.
 */
#include "platform/data/OutputMessage.h"

#include "platform/text/Cp1250.h"

using namespace Firebird;

namespace data {

OutputMessage::OutputMessage(ThrowStatusWrapper* st, IStatement* statement) : m_out(statement->getOutputMetadata(st)) {
    const unsigned count = m_out->getCount(st);
    for (unsigned i = 0; i < count; ++i) {
        Column c;
        c.name = text::decodeCp1250(m_out->getAlias(st, i));
        c.sqlType = int(m_out->getType(st, i));
        c.subType = m_out->getSubType(st, i);
        c.scale = m_out->getScale(st, i);
        c.length = int(m_out->getLength(st, i));
        c.nullable = m_out->isNullable(st, i);
        c.charset = m_out->getCharSet(st, i);
        m_offsets.push_back(m_out->getOffset(st, i));
        m_nullOffsets.push_back(m_out->getNullOffset(st, i));
        m_columns.push_back(c);
    }
    m_buffer.resize(m_out->getMessageLength(st));
}

} // namespace data
