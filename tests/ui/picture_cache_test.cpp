/*
 * Checks that prefetch_pictures and take_picture give the same pixels as loading and scaling the
 * file through QPixmap. Each test starts the Qt application first, because QPixmap cannot work
 * without one.
 */
#include <gtest/gtest.h>

#include <QPixmap>

#include "base/assets.h"
#include "ui/picture_cache.h"
#include "ui/ui_test_app.h"

using namespace quorvane;

namespace {

QString path_of(std::string_view p) { return QString::fromUtf8(p.data(), static_cast<qsizetype>(p.size())); }

// What the widgets drew before: the pixmap of the file, scaled by QPixmap.
QImage pixmap_route(const QString& path, QSize size) {
    QPixmap picture(path);
    // An empty size leaves the picture at its own size, which is the case the QSize() request
    // covers.
    if (!size.isEmpty()) picture = picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return picture.toImage();
}

TEST(PictureCache, PrefetchedPicturesMatchThePixmapRouteAndAreHandedOverOnce) {
    test::ui_app();
    const std::vector<ui::PictureRequest> requests{{path_of(assets::APP_ICON_PNG), QSize(24, 24)},
                                                   {path_of(assets::APP_ICON_PNG), QSize()},
                                                   {path_of(assets::SCAN_ICON), QSize(24, 24)}};
    ui::prefetch_pictures(requests);
    ui::prefetch_pictures(requests);  // already under way: not started twice
    for (const auto& request : requests) {
        const QImage taken = ui::take_picture(request);
        // Two null images compare equal, so without this check a file that failed to load on both
        // routes would pass the comparison.
        ASSERT_FALSE(taken.isNull()) << request.path.toStdString();
        const QImage expected = pixmap_route(request.path, request.size);
        // The taken image passes through QPixmap too, so both sides have been through the same
        // format conversion before they are compared.
        EXPECT_EQ(QPixmap::fromImage(taken).toImage(), expected) << request.path.toStdString();
        // Taken again, it is decoded afresh, with the same result.
        EXPECT_EQ(QPixmap::fromImage(ui::take_picture(request)).toImage(), expected);
    }
}

TEST(PictureCache, MissingPictureIsNullWhetherPrefetchedOrNot) {
    test::ui_app();
    const ui::PictureRequest missing{QStringLiteral(":/assets/no-such-picture.png"), QSize(24, 24)};
    EXPECT_TRUE(ui::take_picture(missing).isNull());
    ui::prefetch_pictures({missing});
    EXPECT_TRUE(ui::take_picture(missing).isNull());
}

}  // namespace
