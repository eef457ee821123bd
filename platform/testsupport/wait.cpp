// Polling with a deadline: the one way tests and their helpers wait.
#include <chrono>
#include <functional>
#include <thread>

#include "platform/testsupport/xtest.h"

namespace quillow::xtest {

namespace {

// Short against what the tests wait for (a tick, a frame, a process start),
// long enough that the poll itself does not load the machine.
constexpr auto pollInterval = std::chrono::milliseconds(5);

}  // namespace

bool waitUntil(int timeoutMs, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(pollInterval);
    }
    return true;
}

}  // namespace quillow::xtest
