// What the launch tokens do the same on every system; the file and
// environment bodies are in posix/ and win32/.

#include "platform/launch_auth.h"

#include <algorithm>
#include <stdexcept>

#include "base/app_state.h"
#include "base/text.h"

namespace quorvane {
namespace {

bool ascii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x80; });
}

// In time that depends on the length only.
bool same_text(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

LaunchTokens::LaunchTokens() : folder_(AppConstants::APP_PATH) {}

std::filesystem::path LaunchTokens::token_file_path(const std::string& token_filename) const {
    if (token_filename.empty() || token_filename == "." || token_filename == ".." ||
        token_filename.find_first_of("/\\:") != std::string::npos || token_filename.find('\0') != std::string::npos)
        throw std::invalid_argument("not a token file name: " + token_filename);
    // Without an app-data folder a relative path would land in the working folder.
    if (folder_.empty() || !folder_.is_absolute()) throw std::runtime_error("no app-data folder for launch tokens");
    return folder_ / token_filename;
}

bool LaunchTokens::verify(const std::string& token_filename) const {
    // Children of the companion must not inherit a token that has served.
    const std::string from_env = launch_token_files::take_from_environment();
    std::filesystem::path path;
    try {
        path = token_file_path(token_filename);
    } catch (...) {
        return false;
    }
    const std::string from_file = trimmed(launch_token_files::read(path));
    launch_token_files::remove(path);

    if (from_env.empty() || from_file.empty()) return false;
    if (!ascii(from_env) || !ascii(from_file)) return false;
    return same_text(from_env, from_file);
}

std::filesystem::path _token_file_path(const std::string& token_filename) {
    return LaunchTokens().token_file_path(token_filename);
}

bool verify_launch_token(const std::string& token_filename) { return LaunchTokens().verify(token_filename); }

}  // namespace quorvane
