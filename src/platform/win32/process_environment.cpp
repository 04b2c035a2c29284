// The process's environment and the search of a program on PATH, for the
// command runner.

#include <cctype>
#include <cwchar>
#include <filesystem>
#include <sstream>

#include "platform/process_start.h"
#include "platform/win32/wide_text.h"

#include <windows.h>

namespace quorvane {

Environment current_environment() {
    Environment env;
    wchar_t* block = ::GetEnvironmentStringsW();
    if (!block) return env;
    for (const wchar_t* entry = block; *entry; entry += std::wcslen(entry) + 1) {
        const std::string text = platform::from_wide(entry);
        // Entries such as "=C:=C:\" name a drive's folder, not a variable.
        const auto eq = text.find('=', 1);
        if (eq != std::string::npos) env.emplace(text.substr(0, eq), text.substr(eq + 1));
    }
    ::FreeEnvironmentStringsW(block);
    return env;
}

// A name with a folder in it is taken as it is; a bare name is looked for in
// the folders of PATH only (never the current folder), with ".exe" added when
// it has no extension.
std::optional<std::string> find_program(const std::string& name, const Environment& env) {
    if (name.empty()) return std::nullopt;
    if (name.find_first_of("\\/:") != std::string::npos) return name;
    std::string path;
    for (const auto& [variable, value] : env) {
        std::string upper = variable;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (upper == "PATH") path = value;
    }
    const std::filesystem::path file = platform::to_wide(name);
    std::istringstream dirs(path);
    for (std::string dir; std::getline(dirs, dir, ';');) {
        if (dir.empty()) continue;
        for (const auto& candidate : {file, std::filesystem::path(file).concat(L".exe")}) {
            if (candidate == file && !file.has_extension()) continue;
            const auto full = std::filesystem::path(platform::to_wide(dir)) / candidate;
            std::error_code ec;
            if (std::filesystem::is_regular_file(full, ec)) return platform::from_wide(full.wstring());
        }
    }
    return std::nullopt;
}

}  // namespace quorvane
