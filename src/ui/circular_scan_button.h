#pragma once
// The Overview page's round Scan button: a faint green halo around a
// green-to-blue disc with a white caption. It paints itself entirely, so no
// style sheet, hover, press or focus state changes how it looks.

#include <QPushButton>

namespace quorvane {

class CircularScanButton : public QPushButton {
    Q_OBJECT
public:
    static constexpr int DEFAULT_SIZE = 100;

    explicit CircularScanButton(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace quorvane
