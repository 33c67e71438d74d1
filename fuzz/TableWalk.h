#pragma once
// Reads every value of a loaded table through each accessor, and checks that the table saves to
// bytes that load back to the same bytes.
#include "platform/data/MemTable.h"

namespace fuzz {

void walkTable(data::MemTable& table);
void checkBinaryRoundTrip(const data::MemTable& table);

} // namespace fuzz
