#pragma once
// The side file beside the store that keeps one digest per hardware
// identifier, so that a key that no longer opens the store can be told apart
// as a change of hardware or as something unexplained.

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "core/database/store_identity.h"

namespace quorvane {

class FingerprintSnapshot {
public:
    // Keys whose change alone means new hardware.
    static inline const std::set<std::string> STRONG_ANCHORS{"mid", "sid"};

    FingerprintSnapshot(std::filesystem::path path, StoreIdentity identity);

    const std::filesystem::path& path() const { return path_; }

    // SHA-256 of the identifier as 64 lower-case hex characters; empty stays empty.
    static std::string _hash(const std::string& identifier);

    // {mid, sid, wid, cid} read anew. Throws when a reader fails.
    nlohmann::ordered_json current_components() const;
    // The stored object; nothing when absent, unreadable or not JSON (logged).
    std::optional<nlohmann::json> load() const;
    // Rewrites the file; a failure is logged, not passed on.
    void save(const nlohmann::ordered_json& components) const;
    // True for a change of hardware. An empty digest on either side is an
    // unknown identifier and never counts as changed.
    static bool classify_change(const nlohmann::json& old_components, const nlohmann::json& new_components);

private:
    std::filesystem::path path_;
    StoreIdentity identity_;
};

}  // namespace quorvane
