#pragma once
// An embedded picture's resource path as a sheet's url(...) value.

#include <QString>

#include <string_view>

namespace quorvane::styles {

inline QString asset_url(std::string_view path) {
    return QStringLiteral("url(") + QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())) +
           QStringLiteral(")");
}

}  // namespace quorvane::styles
