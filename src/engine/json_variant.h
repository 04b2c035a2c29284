#pragma once
// JSON as the map a queued signal carries.

#include <QVariantMap>

#include <nlohmann/json.hpp>

namespace quorvane {

// An object as a map (bad UTF-8 replaced); anything else gives an empty map.
QVariantMap to_variant_map(const nlohmann::json& value);

}  // namespace quorvane
