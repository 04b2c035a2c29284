#include "core/database/fingerprint_snapshot.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include <spdlog/spdlog.h>

#include "base/digest.h"
#include "core/database/json_text.h"
#include "platform/private_files.h"

namespace quorvane {
namespace fs = std::filesystem;

namespace {

std::string digest_text(const nlohmann::json& value) {
    return value.is_string() ? value.get<std::string>() : std::string();
}

}  // namespace

FingerprintSnapshot::FingerprintSnapshot(fs::path path, StoreIdentity identity)
    : path_(std::move(path)), identity_(std::move(identity)) {}

std::string FingerprintSnapshot::_hash(const std::string& identifier) {
    return identifier.empty() ? std::string() : sha256_hex(identifier);
}

nlohmann::ordered_json FingerprintSnapshot::current_components() const {
    const auto [system_uuid, cpu_id] = identity_.system_uuid_and_cpu_id();
    const std::string machine_guid = identity_.os_machine_id();
    const std::string device_id = identity_.windows_device_id();
    nlohmann::ordered_json components;
    components["mid"] = _hash(machine_guid);
    components["sid"] = _hash(system_uuid);
    components["wid"] = _hash(device_id);
    components["cid"] = _hash(cpu_id);
    return components;
}

std::optional<nlohmann::json> FingerprintSnapshot::load() const {
    std::error_code ec;
    if (!fs::exists(path_, ec) && !ec) return std::nullopt;
    try {
        std::ifstream in(path_, std::ios::binary);
        if (!in) throw std::runtime_error("cannot open the file");
        std::ostringstream text;
        text << in.rdbuf();
        if (in.bad()) throw std::runtime_error("cannot read the file");
        return nlohmann::json::parse(text.str());
    } catch (const std::exception& e) {
        spdlog::error("Failed to read fingerprint snapshot ({}): {}", path_.string(), e.what());
        return std::nullopt;
    }
}

void FingerprintSnapshot::save(const nlohmann::ordered_json& components) const {
    try {
        // Written beside and renamed over, so a crash never leaves half a file.
        fs::path temp = path_;
        temp += ".tmp";
        std::error_code ec;
        fs::remove(temp, ec);
        std::string why;
        std::FILE* out = platform::create_new_file(temp, &why);
        if (!out) throw std::runtime_error("cannot create " + temp.string() + ": " + why);
        const std::string text = to_json_text(components);
        const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
        if (std::fclose(out) != 0 || !written) {
            fs::remove(temp, ec);
            throw std::runtime_error("cannot write " + temp.string());
        }
        fs::rename(temp, path_);
    } catch (const std::exception& e) {
        spdlog::error("Failed to write fingerprint snapshot ({}): {}", path_.string(), e.what());
    }
}

bool FingerprintSnapshot::classify_change(const nlohmann::json& old_components, const nlohmann::json& new_components) {
    if (!old_components.is_object() || old_components.empty()) return false;
    if (!new_components.is_object() || new_components.empty()) return false;
    std::size_t changed = 0;
    for (auto it = new_components.begin(); it != new_components.end(); ++it) {
        const std::string now = digest_text(it.value());
        const auto before_it = old_components.find(it.key());
        const std::string before = before_it == old_components.end() ? std::string() : digest_text(*before_it);
        if (now.empty() || before.empty() || now == before) continue;
        if (STRONG_ANCHORS.contains(it.key())) return true;
        ++changed;
    }
    return changed * 2 > new_components.size();
}

}  // namespace quorvane
