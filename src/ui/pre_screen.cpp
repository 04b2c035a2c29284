#include "ui/pre_screen.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

#include "core/qt_text.h"
#include "ui/bottom_ribbon.h"
#include "ui/palette.h"
#include "ui/picture_cache.h"
#include "ui/styles/styles.h"

namespace quorvane {

PulseFrameScanButton::PulseFrameScanButton(const QString& text_, QWidget* parent) : QWidget(parent), text(text_) {
    // Room for the largest ripple frame plus 8 px.
    const int w = static_cast<int>((button_width + 2 * button_width * grow_ratio_x) * max_scale + 8);
    const int h = static_cast<int>((button_height + 2 * button_height * grow_ratio_y) * max_scale + 8);
    setFixedSize(w, h);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &PulseFrameScanButton::animate);
    timer->start(16);
}

void PulseFrameScanButton::animate() {
    progress += 0.006;
    if (progress >= 1.0) progress = 0.0;
    gradient_shift += 0.002;
    if (gradient_shift >= 1.0) gradient_shift = 0.0;
    update();
}

void PulseFrameScanButton::mousePressEvent(QMouseEvent*) { emit clicked(); }

void PulseFrameScanButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r((width() - button_width) / 2.0, (height() - button_height) / 2.0, button_width, button_height);

    QLinearGradient gradient(r.topLeft(), r.bottomRight());
    gradient.setColorAt(0.0, palette::success.color());
    gradient.setColorAt(0.5 + 0.2 * std::sin(2 * std::numbers::pi * gradient_shift), palette::sky_deep.color());
    gradient.setColorAt(1.0, palette::success.color());
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(r, 10, 10);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(palette::black.color(70), 2));
    painter.drawRoundedRect(r.adjusted(1, 1, -1, -1), 10, 10);

    QFont font("Segoe UI", 12);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(r, Qt::AlignCenter, text);

    const double gx = r.width() * grow_ratio_x;
    const double gy = r.height() * grow_ratio_y;
    const QRectF base = r.adjusted(-gx, -gy, gx, gy);
    const double e = ease(progress);
    const double s = 1.0 + (max_scale - 1.0) * e;
    QRectF frame(0, 0, base.width() * s, base.height() * s);
    frame.moveCenter(base.center());
    painter.setPen(QPen(palette::success.color(static_cast<int>(70 * (1.0 - e))), 2));
    painter.drawRoundedRect(frame, 12, 12);
}

PreScreen::PreScreen(QStackedWidget* stack, const IntroConfig& config, Database* store, BottomRibbon* status_line,
                     APIClient* client)
    : Page(store, status_line, client), stack_(stack), config_(config) {
    setStyleSheet(styles::prescreen_pg_style());

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(10);

    auto* centre = new QVBoxLayout;
    centre->setAlignment(Qt::AlignCenter);
    auto* picture = new QLabel;
    pictures_.push_back({picture, {config.center_image, QSize(410, 273)}});
    picture->setAlignment(Qt::AlignCenter);
    centre->addWidget(picture);
    auto* title = new QLabel(config.title);
    title->setObjectName("PreScreenTitle");
    title->setAlignment(Qt::AlignCenter);
    centre->addWidget(title);
    start_button_ = new PulseFrameScanButton(config.button_text);
    connect(start_button_, &PulseFrameScanButton::clicked, this, &PreScreen::_animate_continue);
    centre->addWidget(start_button_, 0, Qt::AlignHCenter);
    centre->addStretch(1);

    row->addLayout(_create_feature_column(config.left_features), 1);
    row->addLayout(centre, 2);
    row->addLayout(_create_feature_column(config.right_features), 1);

    opacity_effect_ = new QGraphicsOpacityEffect(this);
    opacity_effect_->setOpacity(1.0);
    setGraphicsEffect(opacity_effect_);
}

QVBoxLayout* PreScreen::_create_feature_column(const std::vector<IntroFeature>& features) {
    auto* column = new QVBoxLayout;
    column->setSpacing(30);
    for (size_t i = 0; i < features.size(); ++i) {
        const IntroFeature& feature = features[i];
        auto* block = new QVBoxLayout;
        block->setSpacing(10);
        auto* icon = new QLabel;
        pictures_.push_back({icon, {feature.icon, QSize(54, 54)}});
        icon->setAlignment(Qt::AlignCenter);
        // Only the title's own text is shown, escaped, inside the bold markup.
        auto* title = new QLabel("<b>" + feature.title.toHtmlEscaped() + ":</b>");
        title->setTextFormat(Qt::RichText);
        title->setWordWrap(true);
        auto* description = new QLabel(feature.description);
        description->setTextFormat(Qt::PlainText);
        description->setWordWrap(true);
        for (QLabel* label : {title, description}) {
            label->setStyleSheet(styles::prescreen_feature_style());
            label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        }
        block->addWidget(icon);
        block->addWidget(title);
        block->addWidget(description);
        column->addLayout(block);
        if (i + 1 < features.size()) column->addSpacing(100);
    }
    column->addStretch(1);
    return column;
}

void PreScreen::_show_pictures() {
    for (const auto& [label, request] : std::exchange(pictures_, {})) {
        const QImage image = ui::take_picture(request);
        if (!image.isNull()) label->setPixmap(QPixmap::fromImage(image));
    }
}

void PreScreen::showEvent(QShowEvent* event) {
    _show_pictures();
    QWidget::showEvent(event);
    set_bottom_status(AppBottomMsgs::READY_STATUS);
}

Page* PreScreen::_build_page(const PageOptions& options) {
    Page* page = config_.next_page(database, bottom_ribbon, api_client, options);
    connect(page, &Page::busy_changed, this, &Page::busy_changed);
    stack_->addWidget(page);
    stack_->setCurrentWidget(page);
    return page;
}

Page* PreScreen::skip_to_next_page(const PageOptions& options) { return _build_page(options); }

void PreScreen::_animate_continue() {
    // A page transition of the window may have taken the effect away.
    if (!opacity_effect_ || graphicsEffect() != opacity_effect_) {
        opacity_effect_ = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(opacity_effect_);
    }
    if (fade_out_anim_) {
        // Replaced: the old fade ends without completing, so it builds nothing.
        fade_out_anim_->disconnect(this);
        fade_out_anim_->stop();
        fade_out_anim_->deleteLater();
    }
    auto* fade = new QPropertyAnimation(opacity_effect_, "opacity", this);
    fade->setDuration(400);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    fade->setEasingCurve(QEasingCurve::InOutCubic);
    fade_out_anim_ = fade;
    QPointer<QGraphicsOpacityEffect> effect = opacity_effect_;
    connect(fade, &QPropertyAnimation::finished, this, [this, fade, effect] {
        // Ran to its end only when the effect it drove is still in place.
        if (!effect || graphicsEffect() != effect || fade->currentTime() < fade->duration()) return;
        Page* page = _build_page({});
        auto* page_effect = new QGraphicsOpacityEffect(page);
        page_effect->setOpacity(0.0);
        page->setGraphicsEffect(page_effect);
        if (fade_in_anim_) fade_in_anim_->stop();
        auto* fade_in = new QPropertyAnimation(page_effect, "opacity", page);
        fade_in->setDuration(400);
        fade_in->setStartValue(0.0);
        fade_in->setEndValue(1.0);
        fade_in->setEasingCurve(QEasingCurve::InOutCubic);
        fade_in_anim_ = fade_in;
        fade_in->start(QAbstractAnimation::DeleteWhenStopped);
    });
    fade->start();
}

}  // namespace quorvane
