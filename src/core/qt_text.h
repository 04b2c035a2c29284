#pragma once
// UTF-8 text of the Qt-free layers as a QString.

#include <QString>

#include <string_view>

namespace quorvane {

inline QString to_qstring(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Text from devices, files and the backend as one line: line breaks and other
// control characters become blanks.
inline QString one_line(QString text) {
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return text;
}

}  // namespace quorvane
