#pragma once
// A main window, shown and loaded, with its store in a test folder and a
// backend address where nothing listens.

#include <filesystem>
#include <memory>

#include "app/main_window.h"
#include "support/qt_wait.h"

namespace quorvane::test {

inline std::unique_ptr<Vantrelle> loaded_offline_window(const std::filesystem::path& dir) {
    ShellSetup s;
    s.store.db_path = dir / "system.bin";
    s.api_base = "https://127.0.0.1:9";  // nothing listens there
    auto window = std::make_unique<Vantrelle>(false, std::nullopt, s);
    window->show();
    if (!wait_until([&] { return window->is_loaded(); })) return nullptr;
    return window;
}

}  // namespace quorvane::test
