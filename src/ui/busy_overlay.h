#pragma once
// Translucent layer over the whole main window while a long task runs: a
// spinner and a pulsing "Please wait" with cycling dots. It swallows the
// mouse for everything beneath it. At the window's place for it, the text
// keeps off the texts beneath, so neither is read through the other.

#include <QPoint>
#include <QString>
#include <QWidget>

#include <optional>
#include <variant>
#include <vector>

class QLabel;
class QTimer;
class QVariantAnimation;

namespace quorvane {

class SpinningLoader;

class BusyOverlay : public QWidget {
    Q_OBJECT
public:
    // The marker position used by the main window: centred, 20 px higher.
    static inline const QString CENTER_Y_MINUS_20 = QStringLiteral("center_y_minus_20");

    // None (centred), the marker text, or the container's top-left corner.
    using Position = std::variant<std::monostate, QString, QPoint>;

    explicit BusyOverlay(QWidget* parent = nullptr, const QString& text = QStringLiteral("Please wait"));

    void show_overlay(const Position& pos = {});
    void hide_overlay();
    void set_text(const QString& text);
    void update_container_position();

    // Read by tests and by the painting code.
    QLabel* label() const { return label_; }
    QWidget* container() const { return container_; }
    SpinningLoader* spinner() const { return spinner_; }
    int dot_count() const { return dot_count_; }
    int text_alpha() const { return text_alpha_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The shown texts of the window beneath, in the overlay's coordinates.
    std::vector<QRect> texts_beneath() const;
    // The top nearest to `y` at which the container, at `x`, lies on none of them.
    int clear_of_texts(int x, int y) const;
    void refresh_label();
    void on_pulse(const QVariant& value);
    void on_pulse_finished();
    void on_dots_tick();

    QString base_text_;
    int dot_count_ = 1;
    std::variant<std::monostate, QString, QPoint> custom_pos_;
    int text_alpha_ = 255;
    QWidget* container_ = nullptr;
    SpinningLoader* spinner_ = nullptr;
    QLabel* label_ = nullptr;
    QVariantAnimation* pulse_ = nullptr;
    QTimer* dots_timer_ = nullptr;
};

}  // namespace quorvane
