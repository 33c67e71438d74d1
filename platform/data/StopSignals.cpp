/*
 * Blocks SIGINT, SIGTERM and SIGHUP in the calling thread and hands them to a detached thread.
 * That thread waits for one of them with sigwait, then posts onStop once to the application
 * object's thread.
 */
#include "platform/data/StopSignals.h"

#include <QCoreApplication>
#include <QTimer>
#include <csignal>
#include <pthread.h>
#include <thread>

namespace data {

void routeStopSignals(std::function<void()> onStop) {
    // The set is static because the detached thread reads it after this function has returned.
    static sigset_t stopSignals;
    sigemptyset(&stopSignals);
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&stopSignals, s);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::thread([onStop = std::move(onStop)] {
        int received = 0;
        while (sigwait(&stopSignals, &received) != 0) {
        }
        // Runs on the application's thread once its event loop turns.
        QTimer::singleShot(0, QCoreApplication::instance(), onStop);
    }).detach();
}

} // namespace data
