/*
 * Turns glyph names into icons drawn as text in an embedded font. Each layer's name is resolved to
 * a code point through a table read from the resources, and the layers then go to an icon engine
 * that paints them at the requested size. The table and the font's family name are function-local
 * statics: each is loaded on first use, and a failed load is remembered, not retried. An unknown
 * name or a font that fails to load ends in a null icon, not an exception.
 */
#include "ui/icons.h"

#include <QFontDatabase>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QResource>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdint>

#include "ui/resources.h"

namespace quorvane {

namespace {

constexpr auto kPrefix = QLatin1String("mdi6.");
constexpr auto kDefaultGlyph = QLatin1String("mdi6.help-circle");

// The glyph names, "name<TAB>hex code point" lines, read where the resource
// holds them; only each line's offset, name length and code point are kept, by name
// (a hash of the names as strings took about 650 KB).
class GlyphTable {
public:
    GlyphTable() {
        ui::load_resources();
        const QResource resource(QStringLiteral(":/mdi/glyphs.tsv"));
        if (!resource.isValid()) {
            spdlog::error("Icon glyph map missing from the resources");
            return;
        }
        // An uncompressed resource is viewed in place, so the entries rely on its bytes staying
        // put for as long as the table lives; a compressed one is unpacked into a buffer that
        // bytes_ owns.
        bytes_ = resource.compressionAlgorithm() == QResource::NoCompression
                     ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size())
                     : resource.uncompressedData();
        const QByteArrayView all(bytes_);
        for (qsizetype at = 0; at < all.size();) {
            qsizetype end = all.indexOf('\n', at);
            // The last line may lack its newline. It then ends with the data, and `at` becomes
            // size + 1, which ends the loop.
            if (end < 0) end = all.size();
            const QByteArrayView line = all.sliced(at, end - at);
            const qsizetype tab = line.indexOf('\t');
            bool ok = false;
            // A line needs a name of 1 to 255 bytes before its tab and a hex number after it:
            // "abc<TAB>F0001" gives tab 3 and code 0xF0001. Otherwise `ok` stays false and the
            // line is skipped.
            const uint code = tab > 0 && tab <= MAX_NAME ? line.sliced(tab + 1).toUInt(&ok, 16) : 0;
            if (ok && at <= MAX_OFFSET)
                entries_.push_back(
                    {static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(tab), static_cast<char32_t>(code)});
            at = end + 1;
        }
        const auto by_name = [this](const Entry& a, const Entry& b) { return name_of(a) < name_of(b); };
        // The generator writes them in order; sorting is only the fallback.
        if (!std::is_sorted(entries_.begin(), entries_.end(), by_name))
            std::sort(entries_.begin(), entries_.end(), by_name);
    }

    // Relies on the entries being in name order. lower_bound gives the first name not less than
    // the wanted one, which may be a different name, hence the equality test. An empty table gives
    // 0 as well.
    char32_t find(QByteArrayView name) const {
        const auto it = std::lower_bound(entries_.begin(), entries_.end(), name,
                                         [this](const Entry& e, QByteArrayView n) { return name_of(e) < n; });
        return it != entries_.end() && name_of(*it) == name ? it->code : 0;
    }

private:
    // The largest values that the 8-bit length and the 24-bit offset of Entry can hold. Parsing
    // drops what exceeds them, since a cut-off offset would point into some other line. Change
    // them together with the bit fields.
    static constexpr qsizetype MAX_NAME = 0xff;
    static constexpr qsizetype MAX_OFFSET = 0xffffff;
    struct Entry {
        std::uint32_t offset : 24;
        std::uint32_t length : 8;
        char32_t code;
    };
    QByteArrayView name_of(const Entry& e) const { return QByteArrayView(bytes_).sliced(e.offset, e.length); }

    QByteArray bytes_;
    std::vector<Entry> entries_;
};

const GlyphTable& glyph_table() {
    static const GlyphTable table;
    return table;
}

// A layer after its name lookup, so that painting never has to search the table.
struct ResolvedLayer {
    char32_t codepoint;
    QColor color;
    double scale;
    QPointF offset;
};

// Draws its glyph layers at whatever size the icon is asked for.
class GlyphIconEngine final : public QIconEngine {
public:
    GlyphIconEngine(QString family, std::vector<ResolvedLayer> layers)
        : family_(std::move(family)), layers_(std::move(layers)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        painter->save();
        painter->setRenderHint(QPainter::TextAntialiasing);
        for (const ResolvedLayer& layer : layers_) {
            // Scale and offset are shares of the icon's rectangle: in 40x40, scale 0.5 and offset
            // (0.25, 0.25) give a 20x20 box centred on (30, 30). The centre is taken from a QRectF
            // because QRect's own centre is rounded to whole pixels.
            const QSizeF size(rect.width() * layer.scale, rect.height() * layer.scale);
            QRectF box(QPointF(0, 0), size);
            box.moveCenter(QRectF(rect).center() +
                           QPointF(layer.offset.x() * rect.width(), layer.offset.y() * rect.height()));
            QFont font(family_);
            // The cast cuts fractions off, so a tiny layer could come to 0, which Qt does not
            // accept as a pixel size.
            font.setPixelSize(qMax(1, static_cast<int>(size.height())));
            painter->setFont(font);
            QColor colour = layer.color;
            // Replaces the layer's own alpha instead of scaling it.
            if (mode == QIcon::Disabled) colour.setAlpha(110);
            painter->setPen(colour);
            painter->drawText(box, Qt::AlignCenter, QString::fromUcs4(&layer.codepoint, 1));
        }
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pix(size);
        // A new pixmap's pixels are undefined, so it is cleared before the glyphs are drawn over
        // it.
        pix.fill(Qt::transparent);
        QPainter painter(&pix);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pix;
    }

    QIconEngine* clone() const override { return new GlyphIconEngine(family_, layers_); }
    QString key() const override { return QStringLiteral("quorvane-glyph"); }

private:
    QString family_;
    std::vector<ResolvedLayer> layers_;
};

}  // namespace

namespace ui {

// The prefix is required: "mdi6.help-circle" is looked up as "help-circle", while "help-circle"
// alone gives 0.
char32_t icon_glyph_codepoint(const QString& name) {
    QString glyph = name;
    if (glyph.startsWith(kPrefix)) {
        glyph.remove(0, kPrefix.size());
    } else {
        return 0;
    }
    // Glyph names are plain ASCII; anything else is no glyph.
    for (const QChar c : glyph)
        if (c.unicode() > 0x7f) return 0;
    return glyph_table().find(glyph.toLatin1());
}

QString icon_font_family() {
    static const QString family = [] {
        load_resources();
        // Added from the resource's own bytes, which stay mapped for the whole
        // process: added by its path, the font database and then the font engine
        // would each read a copy of it onto the heap.
        const QResource resource(QStringLiteral(":/mdi/materialdesignicons-webfont.ttf"));
        const QByteArray bytes =
            resource.compressionAlgorithm() == QResource::NoCompression
                ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size())
                : resource.uncompressedData();
        // Missing or empty font data counts as a failed load (id -1) and takes the same path as
        // data that Qt rejects.
        const int id = bytes.isEmpty() ? -1 : QFontDatabase::addApplicationFontFromData(bytes);
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) {
            spdlog::error("Icon glyph font could not be loaded");
            return QString();
        }
        return families.front();
    }();
    return family;
}

}  // namespace ui

QIcon glyph_icon(const std::vector<GlyphLayer>& layers) {
    std::vector<ResolvedLayer> resolved;
    resolved.reserve(layers.size());
    for (const GlyphLayer& layer : layers) {
        const QString glyph = layer.name.isEmpty() ? QString(kDefaultGlyph) : layer.name;
        const char32_t code = ui::icon_glyph_codepoint(glyph);
        if (code == 0) {
            spdlog::warn("Unknown icon glyph: {}", glyph.toStdString());
            return {};
        }
        resolved.push_back({code, layer.color, layer.scale, layer.offset});
    }
    // The font is asked for only after every name has resolved, so an unknown name returns before
    // this call can load it.
    const QString family = ui::icon_font_family();
    if (family.isEmpty() || resolved.empty()) {
        return {};
    }
    // The QIcon takes ownership of the engine.
    return QIcon(new GlyphIconEngine(family, std::move(resolved)));
}

QIcon get_qta_icon(const QString& name) { return glyph_icon({GlyphLayer{name}}); }

}  // namespace quorvane
