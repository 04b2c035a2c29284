#pragma once
// Tells once when a top-level widget's first frame is on the screen: the
// expose or update event that painted it has been handled to its end, the
// backing store's flush included. The widget's own paint event comes earlier,
// before its children are painted and anything is flushed.
// Header only: the start-up benchmark's bare window program uses it too.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <utility>

namespace quorvane::ui {

class FirstFrameWatch : public QObject {
public:
    FirstFrameWatch(QWidget* window, std::function<void()> on_first_frame)
        : window_(window), on_first_frame_(std::move(on_first_frame)) {
        // The window's platform window exists only once it is shown, so the
        // application's events are watched until the frame is out.
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~FirstFrameWatch() override { stop(); }
    FirstFrameWatch(const FirstFrameWatch&) = delete;
    FirstFrameWatch& operator=(const FirstFrameWatch&) = delete;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (done_ || !window_) return false;
        const QEvent::Type type = event->type();
        if (watched == window_ && type == QEvent::Paint) {
            painted_ = true;
            return false;
        }
        const bool is_window = watched == window_ || watched == window_->windowHandle();
        if (!is_window || (type != QEvent::Expose && type != QEvent::UpdateRequest)) return false;
        // Handled here, so that its frame has been flushed when this returns.
        watched->event(event);
        if (painted_) {
            stop();
            if (on_first_frame_) std::exchange(on_first_frame_, nullptr)();
        }
        return true;
    }

private:
    void stop() {
        if (done_) return;
        done_ = true;
        if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
    }

    QPointer<QWidget> window_;
    std::function<void()> on_first_frame_;
    bool painted_ = false;
    bool done_ = false;
};

}  // namespace quorvane::ui
