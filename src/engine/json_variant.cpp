#include "engine/json_variant.h"

#include <QByteArray>
#include <QJsonDocument>

namespace quorvane {

QVariantMap to_variant_map(const nlohmann::json& value) {
    if (!value.is_object()) return {};
    const std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).toVariant().toMap();
}

}  // namespace quorvane
