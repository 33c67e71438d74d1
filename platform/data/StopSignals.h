#pragma once
// Ctrl+C, a termination signal and a hang-up, taken from the database engine.
//
// The engine's client library installs handlers of its own for these signals that shut the engine
// down without ending the process, and a signal that lands in one of its threads can leave a later
// detach waiting for ever. routeStopSignals blocks the three signals in every thread (threads started
// afterwards, the engine's among them, inherit the mask) and waits for them in one thread of ours,
// which then runs onStop once on the application's thread. Call it first thing in main, before any
// other thread starts and before the engine is loaded; onStop runs once the event loop turns.

#include <functional>

namespace data {

void routeStopSignals(std::function<void()> onStop);

} // namespace data
