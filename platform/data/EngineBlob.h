#pragma once
// The contents of BLOBs written and read whole, in chunks the engine takes at once.

#include <QByteArray>
#include <firebird/Interface.h>

namespace data {

// A new blob holding bytes; its id.
ISC_QUAD writeBlob(Firebird::ThrowStatusWrapper* st, Firebird::IMaster* master, Firebird::IAttachment* att,
                   Firebird::ITransaction* tra, const QByteArray& bytes);
// All bytes of the blob id.
QByteArray readBlob(Firebird::ThrowStatusWrapper* st, Firebird::IMaster* master, Firebird::IAttachment* att,
                    Firebird::ITransaction* tra, ISC_QUAD id);

} // namespace data
