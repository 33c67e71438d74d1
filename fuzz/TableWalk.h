#pragma once
// Reads every value of a loaded table through each accessor, and checks that the table saves in
// both storages to what loads back to the same table.
#include "platform/data/MemTable.h"

namespace fuzz {

void walkTable(data::MemTable& table);
void checkBinaryRoundTrip(const data::MemTable& table);
// The table saved as XML loads back to a table that saves the same binary bytes.
void checkXmlRoundTrip(const data::MemTable& table);

} // namespace fuzz
