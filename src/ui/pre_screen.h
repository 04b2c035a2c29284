#pragma once
// The intro screen of a tool slot: picture, title, a pulsing start button and
// two columns of feature notes. Continuing builds the tool's page in its place.

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

#include <utility>
#include <vector>

#include "base/app_state.h"
#include "ui/intro_configs.h"
#include "ui/page.h"
#include "ui/picture_cache.h"

class QStackedWidget;
class QLabel;
class QTimer;
class QVBoxLayout;

namespace quorvane {

class PulseFrameScanButton : public QWidget {
    Q_OBJECT
public:
    explicit PulseFrameScanButton(const QString& text = "CONTINUE", QWidget* parent = nullptr);

    static double ease(double t) { return 1.0 - (1.0 - t) * (1.0 - t); }
    void animate();

    const int button_width = 220;
    const int button_height = 53;
    const double max_scale = 1.15;
    const double grow_ratio_x = 0.04;
    const double grow_ratio_y = 0.12;
    QString text;
    double progress = 0.0;
    double gradient_shift = 0.0;
    QTimer* timer = nullptr;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

class PreScreen : public Page {
    Q_OBJECT
public:
    PreScreen(QStackedWidget* stack, const IntroConfig& config, Database* database,
              BottomRibbon* bottom_ribbon = nullptr, APIClient* api_client = nullptr);

    // Builds the page at once, without animation, and makes it current.
    Page* skip_to_next_page(const PageOptions& options = {});

    PulseFrameScanButton* start_button() const { return start_button_; }
    QGraphicsOpacityEffect* opacity_effect() const { return opacity_effect_.data(); }
    QPropertyAnimation* fade_out_anim() const { return fade_out_anim_.data(); }
    QPropertyAnimation* fade_in_anim() const { return fade_in_anim_.data(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QVBoxLayout* _create_feature_column(const std::vector<IntroFeature>& features);
    void _animate_continue();
    Page* _build_page(const PageOptions& options);
    void _show_pictures();

    QStackedWidget* stack_;
    const IntroConfig& config_;
    PulseFrameScanButton* start_button_ = nullptr;
    QPointer<QGraphicsOpacityEffect> opacity_effect_;
    QPointer<QPropertyAnimation> fade_out_anim_;
    QPointer<QPropertyAnimation> fade_in_anim_;
    // Decoded when the screen is first shown: the window builds all four intro
    // screens while loading and shows at most one, so the others hold no pictures.
    std::vector<std::pair<QLabel*, ui::PictureRequest>> pictures_;
};

}  // namespace quorvane
