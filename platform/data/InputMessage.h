#pragma once
// The input message of a prepared statement: its layout and buffer, and the parameter values
// written into it.
//
// The layout is described by the values the message carries (an integer travels as a 64-bit
// integer, text as text, ...), and the engine converts them to each parameter's own type. The
// description is kept while later values fit it (the same kinds, texts no longer), so a statement
// executed many times describes its input once.

#include "platform/data/EngineRef.h"

#include <QByteArray>
#include <QVariant>
#include <firebird/Interface.h>
#include <vector>

namespace data {

class FbClient;

// s in WIN1250, the connection's character set; DbError for a character it does not have.
QByteArray encodeText(const QString& s);

class InputMessage {
public:
    // The parameters of statement, with their own types.
    InputMessage(Firebird::ThrowStatusWrapper* st, Firebird::IStatement* statement);

    // Writes values into the message: for the i-th "?", values[paramAt[i]]. A blob parameter's
    // value is written as a new blob in tra first.
    void bind(Firebird::ThrowStatusWrapper* st, const FbClient& fb, Firebird::IAttachment* att,
              Firebird::ITransaction* tra, const std::vector<QVariant>& values, const std::vector<int>& paramAt);

    // The layout and buffer as last bound; the layout is null while none was bound.
    Firebird::IMessageMetadata* metadata() const { return m_in.get(); }
    unsigned char* buffer() { return m_buffer.data(); }

    // How a value is described to the engine, given the parameter's own type: as that type
    // (Native: NULL, a truth value for a BOOLEAN, anything for a BLOB, which is written as a blob),
    // or as one of the types after it. A text's capacity is its bytes in the message.
    enum class Kind : quint8 { Native, Int64, Double, Timestamp, Date, Time, Text };

private:
    void describe(Firebird::ThrowStatusWrapper* st, const std::vector<QVariant>& values, const std::vector<int>& paramAt);

    EngineRef<Firebird::IMessageMetadata> m_statementIn; // the parameters' own types
    std::vector<unsigned> m_targets;                     // each parameter's own type
    EngineRef<Firebird::IMessageMetadata> m_in;          // as described for the values; empty until needed
    std::vector<Kind> m_kinds;
    std::vector<unsigned> m_capacities;                  // bytes of a text kind
    std::vector<unsigned> m_types, m_offsets, m_nullOffsets;
    std::vector<unsigned char> m_buffer;
    std::vector<QByteArray> m_bytes;                     // the values' encoded text, for this execute
    std::vector<char> m_nulls;                           // which values are NULL, for this execute
};

} // namespace data
