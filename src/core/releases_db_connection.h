#pragma once
// Wraps a worker's run so that the store connection of the worker's thread is
// closed when the run ends, whether it returns or throws.

#include <functional>
#include <utility>

namespace quorvane {

namespace detail {

// Closes the worker's own store, else its backend client's store (a member
// or an accessor), if any.
template <typename Worker>
void close_store_of(Worker& worker) noexcept {
    try {
        if constexpr (requires { worker.database->close(); }) {
            if (worker.database) {
                worker.database->close();
                return;
            }
        }
        if constexpr (requires { worker.api_client->database->close(); }) {
            if (worker.api_client && worker.api_client->database) worker.api_client->database->close();
        } else if constexpr (requires { worker.api_client->database().close(); }) {
            if (worker.api_client) worker.api_client->database().close();
        }
    } catch (...) {
        // A failing close must not hide the run's own outcome.
    }
}

}  // namespace detail

// Runs `run` on `worker` with `args` on the calling thread, then closes that
// thread's store connection; the run's result or error passes through unchanged.
template <typename Worker, typename Run, typename... Args>
decltype(auto) releases_db_connection(Worker& worker, Run&& run, Args&&... args) {
    struct Closer {
        Worker& worker;
        ~Closer() { detail::close_store_of(worker); }
    } closer{worker};
    return std::invoke(std::forward<Run>(run), worker, std::forward<Args>(args)...);
}

}  // namespace quorvane
