#include "platform/registry.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <nlohmann/json.hpp>

#include "base/text.h"
#include "platform/host_root.h"
#include "platform/posix/sim_machine_file.h"

namespace quorvane::platform {
namespace {

using nlohmann::json;

const char* hive_name(RegistryHive hive) {
    return hive == RegistryHive::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

// Registry paths accept either slash and ignore a trailing separator.
std::string normal_key(const std::string& key) {
    std::string out = key;
    std::replace(out.begin(), out.end(), '/', '\\');
    while (!out.empty() && out.back() == '\\') out.pop_back();
    while (!out.empty() && out.front() == '\\') out.erase(out.begin());
    return out;
}

json* find_member(json& object, const std::string& name) {
    if (!object.is_object()) return nullptr;
    const std::string wanted = lower(name);
    for (auto it = object.begin(); it != object.end(); ++it)
        if (lower(it.key()) == wanted) return &it.value();
    return nullptr;
}

// What a root without a registry file holds: the keys of a fresh profile.
json fresh_profile() {
    return {{"HKEY_CURRENT_USER", {{"Software\\Microsoft\\Windows\\CurrentVersion\\Run", json::object()}}}};
}

const char* const kNotFound = "The system cannot find the file specified.";
const char* const kDenied = "Access is denied.";

bool key_exists(json& doc, RegistryHive hive, const std::string& key) {
    json* h = find_member(doc, hive_name(hive));
    json* k = h ? find_member(*h, normal_key(key)) : nullptr;
    return k && k->is_object();
}

bool write_denied(const json& doc, RegistryHive hive, const std::string& key) {
    const auto knobs = doc.find("knobs");
    if (knobs == doc.end() || !knobs->is_object()) return false;
    const auto denied = knobs->find("access_denied");
    if (denied == knobs->end() || !denied->is_array()) return false;
    const std::string wanted = lower(std::string(hive_name(hive)) + "\\" + normal_key(key));
    for (const auto& entry : *denied)
        if (entry.is_string() && lower(normal_key(entry.get<std::string>())) == wanted) return true;
    return false;
}

// The registry as it stands: the file, or a fresh profile without one.
std::optional<json> current(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return ec ? std::nullopt : std::optional<json>(fresh_profile());
    return read_sim_state(file);
}

// Runs `change` on the parsed registry under the lock and writes the result;
// a file that cannot be read is never overwritten.
bool modify(const std::function<bool(json&)>& change) {
    const auto file = registry_file();
    if (!file) return false;
    std::error_code ec;
    std::filesystem::create_directories(file->parent_path(), ec);
    return change_sim_state(*file, change, nullptr, fresh_profile());
}

}  // namespace

std::optional<std::filesystem::path> registry_file() {
    const auto root = simulated_root();
    if (!root) return std::nullopt;
    return *root / "registry.json";
}

std::optional<std::string> registry_get_value(RegistryHive hive, const std::string& key, const std::string& name) {
    const auto file = registry_file();
    if (!file) return std::nullopt;
    auto doc = read_sim_state(*file);
    if (!doc) return std::nullopt;
    json* h = find_member(*doc, hive_name(hive));
    json* k = h ? find_member(*h, normal_key(key)) : nullptr;
    json* v = k ? find_member(*k, name) : nullptr;
    if (!v) return std::nullopt;
    if (v->is_string()) return v->get<std::string>();
    if (v->is_number_integer()) return std::to_string(v->get<long long>());
    return std::nullopt;
}

bool registry_set_value(RegistryHive hive, const std::string& key, const std::string& name, const std::string& value) {
    return modify([&](json& doc) {
        json* h = find_member(doc, hive_name(hive));
        if (!h) h = &(doc[hive_name(hive)] = json::object());
        const std::string k_name = normal_key(key);
        json* k = find_member(*h, k_name);
        if (!k) k = &((*h)[k_name] = json::object());
        if (json* v = find_member(*k, name)) *v = value;
        else
            (*k)[name] = value;
        return true;
    });
}

bool registry_delete_value(RegistryHive hive, const std::string& key, const std::string& name) {
    return modify([&](json& doc) {
        json* h = find_member(doc, hive_name(hive));
        json* k = h ? find_member(*h, normal_key(key)) : nullptr;
        if (!k) return false;
        const std::string wanted = lower(name);
        for (auto it = k->begin(); it != k->end(); ++it) {
            if (lower(it.key()) == wanted) {
                k->erase(it);
                return true;
            }
        }
        return false;
    });
}

std::optional<RegistryKey> RegistryKey::open(RegistryHive hive, const std::string& key, RegistryAccess access,
                                             std::string* error) {
    const auto fail = [error](const char* why) -> std::optional<RegistryKey> {
        if (error) *error = why;
        return std::nullopt;
    };
    const auto file = registry_file();
    if (!file) return fail(kNotFound);
    auto doc = current(*file);
    if (!doc) return fail("The registry cannot be read.");
    if (!key_exists(*doc, hive, key)) return fail(kNotFound);
    if (access == RegistryAccess::AllAccess && write_denied(*doc, hive, key)) return fail(kDenied);
    return RegistryKey(hive, key, access);
}

bool RegistryKey::set_string(const std::string& name, const std::string& value, std::string* error) {
    const char* why = nullptr;
    const bool ok = access_ == RegistryAccess::AllAccess && modify([&](json& doc) {
                        json* h = find_member(doc, hive_name(hive_));
                        json* k = h ? find_member(*h, normal_key(key_)) : nullptr;
                        if (!k || !k->is_object()) {
                            why = kNotFound;  // removed since it was opened
                            return false;
                        }
                        if (json* v = find_member(*k, name)) *v = value;
                        else
                            (*k)[name] = value;
                        return true;
                    }) &&
                    why == nullptr;
    if (!ok && error)
        *error = why ? why : access_ == RegistryAccess::AllAccess ? "The registry cannot be written." : kDenied;
    return ok;
}

bool RegistryKey::delete_value(const std::string& name, std::string* error) {
    if (access_ != RegistryAccess::AllAccess) {
        if (error) *error = kDenied;
        return false;
    }
    if (registry_delete_value(hive_, key_, name)) return true;
    if (error) *error = "The registry cannot be written.";
    return false;
}

}  // namespace quorvane::platform
