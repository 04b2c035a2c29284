// Build-time generator of the embedded pictures and the icon-glyph map.
//
//   assetgen <art dir> <svg dir> <out dir> <glyph css>
//
// Renders every SVG under <art dir> to a PNG of the SVG's own size, makes the
// window icon, copies the plain SVGs, draws the frames of the animations
// (the build joins them into GIFs) and turns the glyph css into a name map.
// The logo and the navigation pictures are also made at the sizes the main
// window shows them.

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QtMath>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Turns source art into the files the program embeds, in four steps that main joins with &&, so
// the first failure ends the run and sets the exit code. SVGs and animation frames are drawn in
// premultiplied ARGB, converted to plain ARGB32 and written through one save function, which also
// makes the folders. The animations share a table of draw functions, and a frame depends just on
// its number and the frame count, so it can be drawn without the ones before it. Errors travel as
// a bool: the step that meets one prints it through fail, whose false result it returns.
bool fail(const QString& what) {
    std::fprintf(stderr, "assetgen: %s\n", qPrintable(what));
    return false;
}

// An invalid size, such as the {} some callers pass, selects the SVG's own size. The drawing is
// stretched to whatever valid size is given, so a caller that wants the proportions kept must fit
// the size first. Failure shows only as a null image; nothing is printed here.
QImage render_svg(const QString& path, QSize size) {
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) {
        return {};
    }
    if (!size.isValid()) {
        size = renderer.defaultSize();
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    // Painting has to end before the image is read for the conversion.
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

bool save(const QImage& image, const QString& path, const char* format) {
    // The image writer does not create folders, so this is what lets subfolders of the art appear
    // in the output.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImageWriter writer(path, format);
    if (!writer.write(image)) {
        return fail(path + ": " + writer.errorString());
    }
    return true;
}

// Keeps the folder layout of the art: sidebar/a.svg becomes sidebar/a.png and also
// sidebar/a_24.png.
bool render_art(const QString& art_dir, const QString& out_dir) {
    QDirIterator it(art_dir, {"*.svg"}, QDir::Files, QDirIterator::Subdirectories);
    int count = 0;
    while (it.hasNext()) {
        const QString source = it.next();
        QString relative = QDir(art_dir).relativeFilePath(source);
        // Drops ".svg", four characters that the name filter guarantees are there.
        relative.chop(4);
        const QImage image = render_svg(source, {});
        if (image.isNull()) {
            return fail(source + ": not a valid SVG");
        }
        if (!save(image, out_dir + "/" + relative + ".png", "png")) {
            return false;
        }
        // The navigation pictures also as the column shows them, fitted into
        // 24 px as the window scaled them, so no start-up decodes the large ones.
        if (relative.startsWith("sidebar/")) {
            // Smooth scaling mixes neighbouring pixels; in premultiplied form the colour of fully
            // transparent ones cannot bleed into the edges. A 200 x 100 picture becomes 24 x 12.
            const QImage shown = image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                     .scaled(QSize(24, 24), Qt::KeepAspectRatio, Qt::SmoothTransformation);
            if (!save(shown.convertToFormat(QImage::Format_ARGB32), out_dir + "/" + relative + "_24.png", "png")) {
                return false;
            }
        }
        ++count;
    }
    // A missing folder yields an empty walk rather than an error, so the count is what reveals a
    // wrong path.
    if (count == 0) {
        return fail(art_dir + ": no SVG sources");
    }
    // The window icon is the logo fitted into a 128-pixel square.
    const QImage logo = render_svg(art_dir + "/app_icon.svg", {});
    if (logo.isNull()) {
        return fail("app_icon.svg missing");
    }
    QImage icon(128, 128, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    {
        // The block ends the painter's life before the icon is saved.
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // A 200 x 100 logo is fitted to 128 x 64 and drawn at (0, 32), with transparent bands
        // above and below.
        const QSize fitted = logo.size().scaled(128, 128, Qt::KeepAspectRatio);
        painter.drawImage(QRect(QPoint((128 - fitted.width()) / 2, (128 - fitted.height()) / 2), fitted), logo);
    }
    if (!save(icon, out_dir + "/app_icon.ico", "ico")) {
        return false;
    }
    // The logo at the sizes the window shows it, so no start-up scales it:
    // fitted into the title bar's 24-pixel square, filling the ribbon's 48.
    return save(render_svg(art_dir + "/app_icon.svg", logo.size().scaled(24, 24, Qt::KeepAspectRatio)),
                out_dir + "/app_icon_24.png", "png") &&
           save(render_svg(art_dir + "/app_icon.svg", QSize(48, 48)), out_dir + "/app_icon_48.png", "png");
}

// Reads the top folder only, not its subfolders, and expects out_dir to exist already.
bool copy_svgs(const QString& svg_dir, const QString& out_dir) {
    const QStringList names = QDir(svg_dir).entryList({"*.svg"}, QDir::Files);
    for (const QString& name : names) {
        const QString target = out_dir + "/" + name;
        // QFile::copy refuses to overwrite, so without this a second run into the same folder
        // would fail.
        QFile::remove(target);
        if (!QFile::copy(svg_dir + "/" + name, target)) {
            return fail("cannot copy " + name);
        }
    }
    return !names.isEmpty() || fail(svg_dir + ": no SVG files");
}

// ---- animations -----------------------------------------------------------

const QColor kGreen("#10b981");
const QColor kSky("#0ea5e9");
const QColor kSlate("#1e293b");
const QColor kSlateLight("#334155");
const QColor kRed("#ef4444");
const QColor kAmber("#f59e0b");

// Moves fast at first and slows towards the end: halfway in time, 0.5, it has already reached 1 -
// 0.125 = 0.875.
double ease_out(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return 1.0 - std::pow(1.0 - t, 3.0);
}

// Progress of a frame through a span, held at 0 before it and at 1 after it: phase(9, 0, 18) is
// 0.5. The two ends must differ, as their distance is the divisor.
double phase(int frame, int from, int to) { return std::clamp(double(frame - from) / double(to - from), 0.0, 1.0); }

// Each tooth takes four evenly spaced points, two on the outer radius and two on the inner, which
// gives flat tops and valleys with sloping sides. Eight teeth make 32 points, 11.25 degrees apart.
QPainterPath gear_path(QPointF centre, double outer, double inner, int teeth, double angle_deg) {
    QPainterPath path;
    const int points = teeth * 4;
    for (int i = 0; i < points; ++i) {
        const double a = qDegreesToRadians(angle_deg + 360.0 * i / points);
        const double r = (i % 4 == 0 || i % 4 == 1) ? outer : inner;
        const QPointF p(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
        i == 0 ? path.moveTo(p) : path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

// Partial polyline: the first `t` (0..1) of its length.
QPainterPath partial(const QList<QPointF>& points, double t) {
    // This path serves only to measure the whole length. The list must not be empty, since its
    // first point is read unchecked.
    QPainterPath full;
    full.moveTo(points.front());
    for (int i = 1; i < points.size(); ++i) {
        full.lineTo(points[i]);
    }
    QPainterPath out;
    if (t <= 0) {
        return out;
    }
    const double total = full.length() * t;
    double done = 0;
    out.moveTo(points.front());
    for (int i = 1; i < points.size(); ++i) {
        const QLineF seg(points[i - 1], points[i]);
        // Whole segments are kept until the wanted length falls inside one, which is then cut. The
        // tick's segments are about 41.0 and 81.3 long; at t = 0.5 the target is 61.2, so the
        // first is kept and the second is cut at 20.2 / 81.3, about a quarter.
        if (done + seg.length() >= total) {
            out.lineTo(seg.pointAt((total - done) / seg.length()));
            break;
        }
        out.lineTo(points[i]);
        done += seg.length();
    }
    return out;
}

void engine_frame(QPainter& p, int frame, int frames) {
    // Monitor with a gear turning on its screen; eight teeth, so 2 degrees a frame loops cleanly.
    p.setPen(QPen(kSky, 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kSlate);
    p.drawRoundedRect(QRectF(40, 56, 220, 150), 14, 14);
    p.drawLine(QPointF(150, 206), QPointF(150, 238));
    p.drawLine(QPointF(105, 242), QPointF(195, 242));
    // Frame number `frames` would equal frame 0 and is not drawn, so the loop has no doubled
    // picture.
    const double angle = 360.0 * frame / frames;
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    // The hub is cut out of the shape instead of painted over, so the screen behind shows through.
    QPainterPath gear = gear_path({150, 131}, 52, 40, 8, angle);
    QPainterPath hole;
    hole.addEllipse(QPointF(150, 131), 17, 17);
    p.drawPath(gear.subtracted(hole));
    p.setBrush(kSky);
    // Six teeth against eight: the small gear turns the other way, 8/6 as fast. Over one loop it
    // makes 480 degrees, eight of its 60-degree tooth steps, so it also ends where it began.
    QPainterPath small = gear_path({212, 92}, 20, 14, 6, -angle * 8.0 / 6.0 + 15);
    QPainterPath small_hole;
    small_hole.addEllipse(QPointF(212, 92), 6, 6);
    p.drawPath(small.subtracted(small_hole));
}

// Timeline shared by the tick and the cross: the disc grows until frame 18, the mark is drawn from
// 14 to 40, starting before the disc is full, and the ring runs from 40 to 81. `mark` receives the
// eased progress, 0 to 1, and sets its own pen.
void badge(QPainter& p, int frame, const QColor& colour, const std::function<void(double)>& mark) {
    const double grow = ease_out(phase(frame, 0, 18));
    const QPointF c(128, 128);
    // Soft ring that swells and fades after the mark is drawn.
    const double ring = phase(frame, 40, 81);
    if (ring > 0) {
        QColor halo = colour;
        // Fades from 0.45 to nothing at frame 81, so the last picture shows the plain badge. The
        // radius ends at 118, which with half the pen stays inside the 256-pixel picture.
        halo.setAlphaF(0.45 * (1.0 - ring));
        p.setPen(QPen(halo, 6));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, 92 + 26 * ring, 92 + 26 * ring);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(c, 92 * grow, 92 * grow);
    mark(ease_out(phase(frame, 14, 40)));
}

// The frame count goes unused because the badge's timeline has fixed frame numbers; the parameter
// is there to fit the animation table.
void tick_frame(QPainter& p, int frame, int) {
    badge(p, frame, kGreen, [&](double t) {
        p.setPen(QPen(Qt::white, 18, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(partial({{86, 132}, {115, 161}, {171, 102}}, t));
    });
}

void cross_frame(QPainter& p, int frame, int) {
    badge(p, frame, kRed, [&](double t) {
        p.setPen(QPen(Qt::white, 18, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // The strokes follow one another: at t = 0.5 the first is complete and the second empty,
        // at 0.75 the second is half drawn.
        p.drawPath(partial({{96, 96}, {160, 160}}, std::min(1.0, t * 2)));
        p.drawPath(partial({{160, 96}, {96, 160}}, std::max(0.0, t * 2 - 1)));
    });
}

void caution_frame(QPainter& p, int frame, int frames) {
    // Rays pulse once per loop around a steady triangle.
    const double pulse = 0.5 - 0.5 * std::cos(2 * M_PI * frame / frames);
    QColor ray = kAmber;
    ray.setAlphaF(0.35 + 0.65 * pulse);
    p.setPen(QPen(ray, 10, Qt::SolidLine, Qt::RoundCap));
    const QPointF c(128, 140);
    // Seven rays, 30 degrees apart, from left over the top to right; y grows downwards, so
    // negative angles point up.
    for (int i = 0; i < 7; ++i) {
        const double a = qDegreesToRadians(-180.0 + 30.0 * i);
        const double r0 = 104 + 4 * pulse;
        const double r1 = 118 + 10 * pulse;
        p.drawLine(QPointF(c.x() + r0 * std::cos(a), c.y() + r0 * std::sin(a)),
                   QPointF(c.x() + r1 * std::cos(a), c.y() + r1 * std::sin(a)));
    }
    QPainterPath tri;
    tri.moveTo(128, 48);
    tri.lineTo(214, 200);
    tri.lineTo(42, 200);
    tri.closeSubpath();
    // An outline in the fill colour with round joins is what rounds the triangle's corners.
    p.setPen(QPen(kAmber, 16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kAmber);
    p.drawPath(tri);
    p.setPen(QPen(kSlate, 15, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(128, 96), QPointF(128, 148));
    p.setPen(Qt::NoPen);
    p.setBrush(kSlate);
    p.drawEllipse(QPointF(128, 176), 9, 9);
}

void status_frame(QPainter& p, int frame, int frames) {
    // A sweeping arc around a breathing dot.
    const double t = double(frame) / frames;
    const QRectF ring(14, 14, 100, 100);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kSlateLight, 10));
    p.drawEllipse(ring);
    // The gradient turns with the arc, so the arc keeps its colours on the way round. Equal
    // colours at 0 and 1 hide the seam.
    QConicalGradient sweep(ring.center(), -360.0 * t);
    sweep.setColorAt(0.0, kSky);
    sweep.setColorAt(0.5, kGreen);
    sweep.setColorAt(1.0, kSky);
    p.setPen(QPen(QBrush(sweep), 10, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, and negative ones run clockwise. The arc
    // spans a third of the circle; at frame 35 of 70 it starts at -180 * 16 = -2880.
    p.drawArc(ring, int(-360.0 * t * 16), 120 * 16);
    // Two breaths per turn, with the radius going between 14 and 22.
    const double breath = 0.5 - 0.5 * std::cos(4 * M_PI * t);
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawEllipse(ring.center(), 14 + 8 * breath, 14 + 8 * breath);
}

// One row per animation: `name` is also its folder under frames, `size` the side of the square
// picture in pixels, and `draw` gets the painter, the frame number from 0 and the frame count.
struct Animation {
    const char* name;
    int size;
    int frames;
    void (*draw)(QPainter&, int, int);
};

// The tick and the cross need 82 frames because the badge's ring ends at frame 81.
const Animation kAnimations[] = {
    {"engine", 300, 180, engine_frame},  {"tick", 256, 82, tick_frame},     {"cross", 256, 82, cross_frame},
    {"caution", 256, 62, caution_frame}, {"status", 128, 70, status_frame},
};

bool draw_animations(const QString& out_dir) {
    for (const Animation& anim : kAnimations) {
        const QString dir = out_dir + "/frames/" + anim.name;
        // Clears an earlier run's frames; after a cut in the frame count, the old high numbers
        // would otherwise stay among the new ones.
        QDir(dir).removeRecursively();
        for (int i = 0; i < anim.frames; ++i) {
            QImage image(anim.size, anim.size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            // A new painter for each frame keeps pens and brushes from carrying over.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            anim.draw(painter, i, anim.frames);
            painter.end();
            // Leading zeros make name order equal frame order, 000.png to 179.png for the longest
            // animation.
            if (!save(image.convertToFormat(QImage::Format_ARGB32), dir + QString::asprintf("/%03d.png", i), "png")) {
                return false;
            }
        }
    }
    return true;
}

// ---- glyph map ------------------------------------------------------------

bool write_glyph_map(const QString& css_path, const QString& out_path) {
    QFile css(css_path);
    if (!css.open(QIODevice::ReadOnly)) {
        return fail(css_path + ": " + css.errorString());
    }
    const QString text = QString::fromUtf8(css.readAll());
    // Captures the name and the hex code: .mdi-abc::before { content: "\f01a" } yields abc and
    // f01a, written as abc, a tab and F01A. Rules of another shape are passed over silently.
    static const QRegularExpression rule(R"re(\.mdi-([a-z0-9-]+)::before\s*\{\s*content:\s*"\\([0-9A-Fa-f]+)")re");
    QByteArray map;
    int count = 0;
    for (auto it = rule.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        map += m.captured(1).toUtf8() + '\t' + m.captured(2).toUpper().toUtf8() + '\n';
        ++count;
    }
    if (count == 0) {
        return fail(css_path + ": no glyph rules");
    }
    QFile out(out_path);
    // A short write counts as a failure too, so a truncated map is not reported as success.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(map) != map.size()) {
        return fail(out_path + ": " + out.errorString());
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program's own name is the first entry, so four arguments make five.
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: assetgen <art dir> <svg dir> <out dir> <glyph css>\n");
        return 2;
    }
    const QString out_dir = args[3];
    // copy_svgs and write_glyph_map write straight into this folder without making it.
    QDir().mkpath(out_dir);
    const bool ok = render_art(args[1], out_dir) && copy_svgs(args[2], out_dir) && draw_animations(out_dir) &&
                    write_glyph_map(args[4], out_dir + "/mdi_glyphs.tsv");
    return ok ? 0 : 1;
}
