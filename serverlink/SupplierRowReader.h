#pragma once
// Where the server link gets a supplier's row when its Dobavitelj is written: the local store.

#include "serverlink/SupplierRow.h"

#include <optional>

class SupplierRowReader {
public:
    virtual ~SupplierRowReader() = default;
    // The DOBAVITELJ row of code, or none when no row has it. Errors of the local database reach
    // the caller.
    virtual std::optional<SupplierRow> supplierRow(int code) = 0;
};
