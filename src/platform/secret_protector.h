#pragma once
// Protection of small secrets for the current user (the DPAPI facility).
// A blob opens only for the same user and with the same entropy it was made with.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::platform {

struct SecretResult {
    std::optional<std::string> data;  // the blob, or the data that was protected
    std::string error;                // why there is none
    explicit operator bool() const { return data.has_value(); }
};

class SecretProtector {
public:
    // Keeps its master key in `key_folder`; made on first use, readable by the owner only.
    explicit SecretProtector(std::filesystem::path key_folder);

    SecretResult protect(std::string_view data, std::string_view entropy, std::string_view description) const;
    SecretResult unprotect(std::string_view blob, std::string_view entropy) const;

    const std::filesystem::path& key_file() const { return key_file_; }

private:
    std::filesystem::path key_file_;
};

// The protector of the user running this process (key in the user's config folder).
const SecretProtector& user_secret_protector();

}  // namespace quorvane::platform
