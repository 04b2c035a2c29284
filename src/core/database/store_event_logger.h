#pragma once
// Rows of `system_logs` written from services and workers, where a failing
// write must never change what the work does or reports.

#include <concepts>
#include <functional>
#include <string>

namespace quorvane {

class Database;

// One `system_logs` row: message, level, context.
using SystemEventFn =
    std::function<void(const std::string& message, const std::string& level, const std::string& context)>;

class StoreEventLogger {
public:
    // Writes nowhere (no store).
    StoreEventLogger() = default;
    // Writes through the store (an empty context is stored as none); a null store writes nowhere.
    explicit StoreEventLogger(Database* database);
    // Writes through another writer (tests watch the rows this way).
    template <typename Fn>
    requires std::invocable<Fn&, const std::string&, const std::string&, const std::string&> &&
        (!std::same_as<std::decay_t<Fn>, StoreEventLogger>)StoreEventLogger(Fn writer)
        : sink_(std::move(writer)) {}

    // Never throws: a row that cannot be written becomes a line in the log file.
    void operator()(const std::string& message, const std::string& level, const std::string& context) const noexcept;

    explicit operator bool() const { return static_cast<bool>(sink_); }

private:
    SystemEventFn sink_;
};

// One row through `database`, as a StoreEventLogger over it writes it.
void record_store_event(Database* database, const std::string& message, const std::string& level,
                        const std::string& context) noexcept;

}  // namespace quorvane
