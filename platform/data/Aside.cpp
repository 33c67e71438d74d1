#include "platform/data/Aside.h"

#include <chrono>
#include <exception>
#include <future>

namespace data {

void runAside(const std::function<void()>& work, const std::function<void()>& turn, int everyMs) {
    std::future<void> done = std::async(std::launch::async, work);
    std::exception_ptr turnFailed;
    while (done.wait_for(std::chrono::milliseconds(everyMs)) != std::future_status::ready) {
        if (turnFailed)
            continue; // no more turns after a failed one; wait for work to end
        try {
            turn();
        } catch (...) {
            turnFailed = std::current_exception();
        }
    }
    done.get();
    if (turnFailed)
        std::rethrow_exception(turnFailed);
}

} // namespace data
