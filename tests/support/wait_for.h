#pragma once
// Polls a condition from a plain thread (no event loop) until it holds or time runs out.

#include <chrono>
#include <functional>
#include <thread>

namespace quorvane::test {

inline bool wait_for(const std::function<bool()>& done, std::chrono::seconds limit,
                     std::chrono::milliseconds every = std::chrono::milliseconds(100)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(every);
    }
    return true;
}

}  // namespace quorvane::test
