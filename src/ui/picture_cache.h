#pragma once
// Pictures of the first frame are decoded on worker threads while the window
// is still being built; the widgets then collect them instead of decoding on
// the GUI thread.

#include <QImage>
#include <QSize>
#include <QString>

#include <vector>

namespace quorvane::ui {

struct PictureRequest {
    QString path;
    QSize size;  // fitted into, aspect kept, smoothly; empty: as stored
};

// Decodes `request.path` here; null when the file is missing or unreadable.
QImage load_picture(const PictureRequest& request);

// Starts load_picture for each request not already under way.
void prefetch_pictures(const std::vector<PictureRequest>& requests);

// The prefetched picture (waited for while it is still being decoded), handed
// over once; without a prefetch it is decoded here.
QImage take_picture(const PictureRequest& request);

}  // namespace quorvane::ui
