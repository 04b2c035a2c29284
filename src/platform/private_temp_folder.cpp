/*
 * Ties a folder on disk to one object: a non-empty path_ means the folder is still to be removed,
 * an empty one that nothing is owned. Moves hand that duty on, and destruction, move assignment
 * and explicit removal share remove().
 */
#include "platform/private_temp_folder.h"

#include <utility>

#include "platform/app_dir.h"
#include "platform/private_files.h"

namespace quorvane::platform {
namespace fs = std::filesystem;

std::optional<PrivateTempFolder> PrivateTempFolder::create(const std::string& prefix, const fs::path& parent,
                                                           std::string* error) {
    const fs::path where = parent.empty() ? system_temp_folder() : parent;
    std::string why;
    // Marked in the shared folder, so the next start can find what a killed run left there.
    const auto made = make_private_folder(where, parent.empty() ? program_prefix() + prefix : prefix, &why);
    if (!made) {
        if (error) *error = "Cannot create a temporary folder in " + where.string() + ": " + why;
        return std::nullopt;
    }
    std::error_code ec;
    // An absolute path still names this folder at removal if the working directory changes
    // meanwhile.
    fs::path absolute = fs::absolute(*made, ec);
    return PrivateTempFolder(ec ? *made : std::move(absolute));
}

std::string PrivateTempFolder::program_prefix() {
    const auto name = fs::path(get_app_executable()).stem().string();
    // "/opt/tool.bin" gives "tool."; an empty stem gives "" rather than a lone dot.
    return name.empty() ? std::string() : name + ".";
}

// The exchange empties other.path_, which a plain move does not promise, so only one destructor
// removes the folder.
PrivateTempFolder::PrivateTempFolder(PrivateTempFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}

PrivateTempFolder& PrivateTempFolder::operator=(PrivateTempFolder&& other) noexcept {
    if (this != &other) {
        remove();
        path_ = std::exchange(other.path_, {});
    }
    return *this;
}

PrivateTempFolder::~PrivateTempFolder() { remove(); }

bool PrivateTempFolder::remove(std::string* error) {
    if (path_.empty()) return true;
    std::error_code ec;
    fs::remove_all(path_, ec);
    if (ec) {
        if (error) *error = "cannot remove " + path_.string() + ": " + ec.message();
        // path_ is kept, so a later call or the destructor tries again.
        return false;
    }
    path_.clear();
    return true;
}

}  // namespace quorvane::platform
