#include "ui/palette.h"

namespace quorvane::palette {

QString Colour::css() const { return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0')); }

QString Colour::css(std::string_view alpha) const {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(red())
        .arg(green())
        .arg(blue())
        .arg(QLatin1String(alpha.data(), static_cast<qsizetype>(alpha.size())));
}

QString sheet(SheetText text) {
    const std::string_view in = text.text();
    QString out;
    out.reserve(static_cast<qsizetype>(in.size()));
    std::size_t copied = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '@') continue;
        out += QString::fromUtf8(in.data() + copied, static_cast<qsizetype>(i - copied));
        std::size_t end = i + 1;
        while (end < in.size() && detail::is_name_char(in[end])) ++end;
        const Colour colour = *find(in.substr(i + 1, end - i - 1));
        if (end + 1 < in.size() && in[end] == '/' && detail::is_alpha_char(in[end + 1])) {
            std::size_t alpha_end = end + 1;
            while (alpha_end < in.size() && detail::is_alpha_char(in[alpha_end])) ++alpha_end;
            out += colour.css(in.substr(end + 1, alpha_end - end - 1));
            end = alpha_end;
        } else {
            out += colour.css();
        }
        copied = end;
        i = end - 1;
    }
    out += QString::fromUtf8(in.data() + copied, static_cast<qsizetype>(in.size() - copied));
    return out;
}

}  // namespace quorvane::palette
