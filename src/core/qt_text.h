#pragma once
// UTF-8 text of the Qt-free layers as a QString.

#include <QString>

#include <string_view>

namespace quorvane {

inline QString to_qstring(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace quorvane
