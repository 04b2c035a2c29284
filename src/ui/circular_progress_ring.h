#pragma once
// The painted progress ring: an arc that grows clockwise from 12 o'clock
// over a dark track, with a glow, and the percentage or a caption in the
// middle. The captions "Start" and "START" make it a pulsing start button.
// It repaints 20 times a second and reads every animated quantity from the
// wall clock at the moment of painting.

#include <QColor>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <array>

class QTimer;

namespace quorvane {

class CircularProgressRing : public QWidget {
    Q_OBJECT
public:
    static constexpr int DEFAULT_SIZE = 275;
    static constexpr int REPAINT_INTERVAL_MS = 50;
    static constexpr int GLOW_LAYERS = 15;

    explicit CircularProgressRing(int width = DEFAULT_SIZE, int height = DEFAULT_SIZE, QWidget* parent = nullptr);

    // Stored as given: no bounds, no rounding.
    void setValue(double value);
    double value() const { return _value; }
    // A null or empty text shows the percentage.
    void setText(const QString& text);
    QString text() const { return _text; }
    bool is_hovered() const { return _hovered; }
    const QTimer* anim_timer() const { return _anim_timer; }

    enum class Look { Start, Caption, Percent };

    // Everything one repaint draws, for a widget of `size` at wall-clock time
    // `t` (seconds since the Unix epoch).
    struct Frame {
        Look look = Look::Percent;
        double val_to_draw = 0;
        int span_angle = 0;        // whole degrees, clockwise from 12 o'clock
        bool full_circle = false;  // the arc is a closed circle
        double blink_pulse = 0;    // 0 to 1
        double glow_base_alpha = 0;
        std::array<int, GLOW_LAYERS> glow_alphas{};
        QRectF ring_rect;
        double radius = 0;
        QPointF centre;
        bool hover_disc = false;
        QRectF hover_disc_rect;
        bool draw_arc = false;
        QColor arc_color;
        int arc_width = 0;
        bool draw_dot = false;
        QPointF dot_centre;
        QColor dot_color;
        double dot_radius = 0;
        QColor text_color;
        int caption_points = 0;  // caption looks only
        QString number;          // percent look only
        QRectF number_box;
        QRectF percent_box;
    };
    static Frame frame_at(double value, const QString& text, bool hovered, QSizeF size, double t);

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    double _value = 0;
    QString _text;
    bool _hovered = false;
    QTimer* _anim_timer = nullptr;
};

}  // namespace quorvane
