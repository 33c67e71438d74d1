#pragma once
// The engine's failures that a user meets, told in Slovenian first: the database file missing,
// no access to it, held open by another copy of the program, the disk full, the file damaged or
// not a database, the connection lost. Recognised by the engine's error codes (isc_*) and, for
// input and output, the operating system's error number that the engine passes on; never by the
// engine's English text, which follows on the next line.

#include "platform/data/DbError.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace data {

// The sentence for a failure with these codes and OS error number (0 for none); empty for any
// other failure (a statement's own error, say), whose text the engine's message alone tells.
QString engineFailureSentence(const std::vector<intptr_t>& codes, int osError);

// The error the database layer raises for an engine failure: the sentence, when there is one, on
// the first line, then the engine's text.
DbError engineError(const QString& engineText, std::vector<intptr_t> codes, int osError);

} // namespace data
