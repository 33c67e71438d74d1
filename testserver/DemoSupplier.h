#pragma once
// A supplier record in the client's local database that points at a test server on loopback.

#include "platform/data/Connection.h"

namespace testserver {

// Adds a supplier for 127.0.0.1 at port with the first demo account, unless the database already
// has a supplier for that host and port. Returns the supplier's code (SIFRA) and whether it was added.
std::pair<int, bool> registerDemoSupplier(const data::ConnectionParams& clientDatabase, int port);

} // namespace testserver
