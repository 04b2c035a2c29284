#pragma once
// A turning 270-degree arc over a faint track ring.

#include <QColor>
#include <QWidget>

#include "ui/palette.h"

class QVariantAnimation;

namespace quorvane {

class SpinningLoader : public QWidget {
    Q_OBJECT
public:
    explicit SpinningLoader(QWidget* parent = nullptr, int size = 22, QColor color = palette::white.color());

    void start();
    void stop();
    void set_opacity(int alpha);

    int angle() const { return angle_; }
    QColor color() const { return color_; }
    bool is_running() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int angle_ = 0;
    QColor color_;
    QVariantAnimation* rotation_ = nullptr;
};

}  // namespace quorvane
