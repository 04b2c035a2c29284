#include "ui/picture_cache.h"

#include <QFileInfo>
#include <QHash>
#include <QImageReader>

#include <future>
#include <mutex>
#include <system_error>
#include <utility>

#include "ui/resources.h"

namespace quorvane::ui {

namespace {

QString key_of(const PictureRequest& request) {
    return request.path + QLatin1Char('@') + QString::number(request.size.width()) + QLatin1Char('x') +
           QString::number(request.size.height());
}

struct Pending {
    std::mutex mutex;
    QHash<QString, std::shared_future<QImage>> pictures;
};

Pending& pending() {
    static Pending p;
    return p;
}

}  // namespace

QImage load_picture(const PictureRequest& request) {
    load_resources();
    // Read by the format its name gives: sniffing the content first would
    // load every image plugin there is, just to find the built-in reader.
    QImageReader reader(request.path, QFileInfo(request.path).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull()) image.load(request.path);
    if (image.isNull()) return image;
    // The form a pixmap keeps, so scaling gives the pixels QPixmap::scaled gives.
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (request.size.isEmpty()) return image;
    return image.scaled(request.size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void prefetch_pictures(const std::vector<PictureRequest>& requests) {
    load_resources();
    Pending& p = pending();
    const std::lock_guard lock(p.mutex);
    for (const PictureRequest& request : requests) {
        const QString key = key_of(request);
        if (p.pictures.contains(key)) continue;
        try {
            p.pictures.insert(key, std::async(std::launch::async, [request] { return load_picture(request); }).share());
        } catch (const std::system_error&) {
            return;  // no thread to spare: take_picture decodes them itself
        }
    }
}

QImage take_picture(const PictureRequest& request) {
    std::shared_future<QImage> picture;
    {
        Pending& p = pending();
        const std::lock_guard lock(p.mutex);
        picture = p.pictures.take(key_of(request));
    }
    if (picture.valid()) return picture.get();
    return load_picture(request);
}

}  // namespace quorvane::ui
