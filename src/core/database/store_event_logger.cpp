#include "core/database/store_event_logger.h"

#include <spdlog/spdlog.h>

#include <exception>

#include "core/database/database.h"

namespace quorvane {

StoreEventLogger::StoreEventLogger(Database* database) {
    if (database) {
        sink_ = [database](const std::string& message, const std::string& level, const std::string& context) {
            database->log_system_event(message, level, context.empty() ? std::nullopt : std::optional(context));
        };
    }
}

void StoreEventLogger::operator()(const std::string& message, const std::string& level,
                                  const std::string& context) const noexcept {
    if (!sink_) return;
    try {
        sink_(message, level, context);
    } catch (const std::exception& e) {
        try {
            spdlog::warn("Could not record \"{}\" ({}): {}", message, context, e.what());
        } catch (...) {
        }
    } catch (...) {
        try {
            spdlog::warn("Could not record \"{}\" ({}): unknown error", message, context);
        } catch (...) {
        }
    }
}

void record_store_event(Database* database, const std::string& message, const std::string& level,
                        const std::string& context) noexcept {
    const StoreEventLogger events(database);
    events(message, level, context);
}

}  // namespace quorvane
