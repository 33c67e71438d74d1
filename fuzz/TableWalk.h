#pragma once
// Reads every value of a loaded table through each accessor, and checks that the table saves in
// both storages to what loads back to the same table.
#include "platform/data/MemTable.h"

#include <functional>

namespace fuzz {

void walkTable(data::MemTable& table);
void checkBinaryRoundTrip(const data::MemTable& table);
// The table saved as XML loads back to a table that saves the same binary bytes.
void checkXmlRoundTrip(const data::MemTable& table);
// Fills a table with load; a table that loads is walked and checked in both storages, while a
// load refused with data::DbError ends the input quietly.
void checkLoadedTable(const std::function<void(data::MemTable&)>& load);

} // namespace fuzz
