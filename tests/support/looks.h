#pragma once
// The look of a screen, held still: a screenshot compared pixel by pixel with
// its reference picture, tests/looks/<name>.png.
//
// On a mismatch the case fails, says how many pixels differ and where, and
// leaves the current picture and a diff (the current one dimmed, differing
// pixels red) in <build>/looks-out/<name>.png and <name>-diff.png.
// With QRVN_RENEW_LOOKS=1 the current picture becomes the reference instead:
// only for a look that is meant to change (see tests/looks/README.md).

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSaveFile>
#include <QString>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace quorvane::test {

// A part of a shot that cannot be held still by the shot's fixture, with the reason.
struct LookMask {
    QRect rect;
    const char* why;
};

inline std::filesystem::path looks_dir() { return QRVN_LOOKS_DIR; }
inline std::filesystem::path looks_out_dir() { return QRVN_LOOKS_OUT; }

inline bool renewing_looks() {
    const char* renew = std::getenv("QRVN_RENEW_LOOKS");
    return renew && *renew && std::string(renew) != "0";
}

// Written whole or not at all: two copies of the suite may write the same name.
inline bool save_png(const QImage& image, const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    QSaveFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::WriteOnly) && image.save(&file, "png") && file.commit();
}

// The picture as compared: opaque RGB, masked parts filled with one colour.
inline QImage look_of(const QImage& shot, const std::vector<LookMask>& masks) {
    QImage image = shot.convertToFormat(QImage::Format_RGB32);
    for (const LookMask& mask : masks) {
        const QRect r = mask.rect.intersected(image.rect());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) image.setPixel(x, y, qRgb(255, 0, 255));
    }
    return image;
}

struct LookDiff {
    long count = 0;
    QRect box;
    QImage picture;
};

// Same-sized pictures only.
inline LookDiff diff_looks(const QImage& want, const QImage& got) {
    LookDiff diff;
    diff.picture = QImage(got.size(), QImage::Format_RGB32);
    for (int y = 0; y < got.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(want.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(got.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(diff.picture.scanLine(y));
        for (int x = 0; x < got.width(); ++x) {
            if (a[x] == b[x]) {
                const int grey = qGray(b[x]) / 3;
                out[x] = qRgb(grey, grey, grey);
                continue;
            }
            out[x] = qRgb(255, 0, 0);
            ++diff.count;
            diff.box |= QRect(x, y, 1, 1);
        }
    }
    return diff;
}

// Compares the picture in `png` with the reference `name`, as a gtest expectation.
inline void expect_look(const std::string& png, const std::string& name, const std::vector<LookMask>& masks = {}) {
    SCOPED_TRACE("look " + name);
    const QImage shot(QString::fromStdString(png));
    ASSERT_FALSE(shot.isNull()) << "no picture in " << png;
    const QImage got = look_of(shot, masks);
    const std::filesystem::path reference = looks_dir() / (name + ".png");
    if (renewing_looks()) {
        EXPECT_TRUE(save_png(got, reference)) << "cannot write " << reference;
        return;
    }
    const std::filesystem::path out = looks_out_dir() / (name + ".png");
    const std::filesystem::path diff_png = looks_out_dir() / (name + "-diff.png");
    const QImage stored(QString::fromStdString(reference.string()));
    if (stored.isNull()) {
        save_png(got, out);
        ADD_FAILURE() << "no reference " << reference << "; the current picture is " << out
                      << "; make it the reference with QRVN_RENEW_LOOKS=1";
        return;
    }
    // Masked alike, so a masked part that moves a little still compares equal.
    const QImage want = look_of(stored, masks);
    if (want.size() != got.size()) {
        save_png(got, out);
        ADD_FAILURE() << "size " << got.width() << "x" << got.height() << ", the reference's " << want.width() << "x"
                      << want.height() << "; current picture: " << out;
        return;
    }
    const LookDiff diff = diff_looks(want, got);
    if (diff.count == 0) return;
    save_png(got, out);
    save_png(diff.picture, diff_png);
    ADD_FAILURE() << diff.count << " pixels differ from " << reference << " within x " << diff.box.x() << " y "
                  << diff.box.y() << " w " << diff.box.width() << " h " << diff.box.height()
                  << "; current picture: " << out << ", diff: " << diff_png;
}

}  // namespace quorvane::test
