#pragma once
// An on/off switch that paints itself: a pill-shaped track, blue when on, and
// a white knob that slides to the side of the state. Its state is the check
// box's own; a left press flips it at once, and the release never again.

#include <QCheckBox>
#include <QPointer>
#include <QPropertyAnimation>

namespace quorvane {

class ToggleSwitch : public QCheckBox {
    Q_OBJECT
    Q_PROPERTY(int offset READ getOffset WRITE setOffset)
public:
    static constexpr int WIDTH = 45;
    static constexpr int HEIGHT = 20;
    static constexpr int CIRCLE = 15;
    static constexpr int MARGIN = 2;
    static constexpr int OFF_OFFSET = MARGIN;
    static constexpr int ON_OFFSET = WIDTH - CIRCLE - MARGIN;
    static constexpr int SLIDE_MS = 200;

    explicit ToggleSwitch(QWidget* parent = nullptr);

    int getOffset() const { return offset_; }
    void setOffset(int offset);
    // Slides the knob from where it is to the rest place of the current state.
    void animate();
    QPropertyAnimation* animation() const { return animation_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    // The press before it has flipped the switch already.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int offset_ = OFF_OFFSET;
    QPropertyAnimation* animation_ = nullptr;
};

}  // namespace quorvane
