#pragma once
// One long engine call (a commit or a statement over many rows) made on a thread of its own while
// the calling thread goes on turning its event loop, so that a window stays served while it waits.
// The engine serialises the calls on one attachment: a statement that the calling thread runs
// meanwhile waits until the call aside has ended.

#include <functional>

namespace data {

// Runs work on a thread of its own and, until it has ended, calls turn on this thread every
// everyMs milliseconds; returns when work has ended, rethrowing here what work threw. work must
// touch nothing that turn may touch besides the engine (its own query and transaction). A throw
// from turn is rethrown once work has ended.
void runAside(const std::function<void()>& work, const std::function<void()>& turn, int everyMs = 20);

} // namespace data
