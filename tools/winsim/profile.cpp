#include "profile.h"

#include <fstream>
#include <sstream>

#include "sim_machine.h"

namespace quorvane::winsim {
namespace {

using nlohmann::json;

// Registry key names compare without regard to letter case, as on Windows.
json& member(json& object, const std::string& name) {
    for (auto it = object.begin(); it != object.end(); ++it)
        if (lower(it.key()) == lower(name)) return it.value();
    return object[name] = json::object();
}

}  // namespace

void ensure_profile_keys(const std::filesystem::path& root) {
    const auto file = root / "registry.json";
    update_state_file(
        file,
        [](json& registry) {
            json& hive = member(registry, "HKEY_CURRENT_USER");
            if (!hive.is_object()) throw SimError{3, "registry.json: HKEY_CURRENT_USER is not a key"};
            member(hive, "Software\\Microsoft\\Windows\\CurrentVersion\\Run");
        },
        [&file] {
            std::error_code ec;
            if (!std::filesystem::exists(file, ec)) return json::object();
            std::ifstream in(file, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            json registry = json::parse(text.str(), nullptr, false);
            // A file the program could not read either is left for the user to mend.
            if (!in || !registry.is_object()) throw SimError{3, "registry.json holds no JSON object"};
            return registry;
        });
}

}  // namespace quorvane::winsim
