#pragma once
// A copy of the built program with its signed companions in a folder of the
// test's own, so a test can break one piece of the installation.

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace quorvane::test {

inline std::filesystem::path built_app_dir() {
    return std::filesystem::path(QRVN_TEST_BIN_DIR).parent_path().parent_path() / "src" / "app";
}

class Installation {
public:
    Installation() {
        namespace fs = std::filesystem;
        fs::create_directories(dir());
        for (const char* name : {"Quorvane", "notifier", "notifier.sig", "Mirkwell", "Mirkwell.sig"}) {
            fs::copy_file(built_app_dir() / name, dir() / name);
        }
        fs::create_directories(app_data());
        fs::create_directories(runtime());
    }
    // The program leaves its notifier running, as it should; the test ends every
    // process that runs this installation's notifier (found by its program file,
    // since it may not have written its lock yet).
    ~Installation() {
        namespace fs = std::filesystem;
        std::error_code ec;
        const std::string program = (dir() / "notifier").string();
        for (const auto& entry : fs::directory_iterator("/proc", ec)) {
            const std::string name = entry.path().filename().string();
            if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
            if (fs::read_symlink(entry.path() / "exe", ec).string() == program) ::kill(std::stoi(name), SIGKILL);
        }
    }
    std::filesystem::path dir() const { return tmp_ / "install"; }
    std::filesystem::path app_data() const { return tmp_ / "AppData" / "Roaming"; }
    std::filesystem::path runtime() const { return tmp_ / "run"; }
    std::filesystem::path exe() const { return dir() / "Quorvane"; }
    std::map<std::string, std::string> env() const {
        return {{"APPDATA", app_data().string()},
                {"QRVN_RUNTIME_DIR", runtime().string()},
                {"QT_QPA_PLATFORM", "offscreen"}};
    }
    // Everything the program logged to its daily file.
    std::string log_text() const {
        std::string all;
        const auto logs = app_data() / "Halvenstrand" / "Quorvane" / "logs";
        if (!std::filesystem::exists(logs)) return all;
        for (const auto& entry : std::filesystem::directory_iterator(logs)) all += read_file(entry.path());
        return all;
    }
    ChildResult run(const std::vector<std::string>& args) const {
        std::vector<std::string> argv{exe().string()};
        argv.insert(argv.end(), args.begin(), args.end());
        return run_child(argv, env());
    }

private:
    TempDir tmp_;
};

}  // namespace quorvane::test
