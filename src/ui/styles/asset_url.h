#pragma once
// An embedded picture's resource path as a sheet's url(...) value.

#include <QString>

#include <string_view>

#include "core/qt_text.h"

namespace quorvane::styles {

inline QString asset_url(std::string_view path) {
    return QStringLiteral("url(") + to_qstring(path) + QStringLiteral(")");
}

}  // namespace quorvane::styles
