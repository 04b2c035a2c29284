#pragma once
// The Overview page, the window's home: the last and the recommended scan, the
// round Scan button, a status strip that tells whether the drivers are up to
// date, six facts about the PC beside an engine animation, and the driver
// counts. The store is read again each time the page is shown; the system
// report arrives once, from the window.

#include <QLabel>
#include <QMovie>
#include <QString>

#include <memory>

#include <nlohmann/json.hpp>

#include "base/app_state.h"
#include "ui/page.h"
#include "ui/palette.h"

class QFrame;
class QHBoxLayout;
class QVBoxLayout;

namespace quorvane {

class APIClient;
class BottomRibbon;
class CircularScanButton;
class Database;
class SysInfoExtractor;

// One line that shows as much of its text as its width allows, with the whole
// text as its tooltip.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return full_text_; }
    // What a paint at the current width draws.
    QString elided_text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString full_text_;
};

// The six hardware values and the disk list, from the report's sections.
struct OverviewSpecs {
    QString system, processor, graphics, memory, storage, storage_tooltip, motherboard;
};
OverviewSpecs overview_specs(const nlohmann::json& full_report);

class OverviewPage : public Page {
    Q_OBJECT
public:
    OverviewPage(Database* database, BottomRibbon* bottom_ribbon, APIClient* api_client = nullptr,
                 QWidget* parent = nullptr, Build build = Build::AtOnce);

    void refresh_data();
    void update_system_info_display(const SysInfoExtractor* extractor_instance);
    // The report as get_full_report gives it.
    void update_system_info_display(const nlohmann::json& full_report);
    static void _update_row_value(QFrame* row_frame, const QString& value, const QString& tooltip = {});
    // The value label of a hardware row.
    static ElidedLabel* row_value(QFrame* row_frame);

    QLabel* status_icon_widget = nullptr;
    QLabel* status_text_label = nullptr;
    QLabel* last_scan_date = nullptr;
    QLabel* next_scan_date = nullptr;
    QLabel* uptodate_count_lbl = nullptr;
    QLabel* old_count_lbl = nullptr;
    CircularScanButton* scan_btn = nullptr;
    QFrame* sys_row = nullptr;
    QFrame* proc_row = nullptr;
    QFrame* gfx_row = nullptr;
    QFrame* ram_row = nullptr;
    QFrame* storage_row = nullptr;
    QFrame* mb_row = nullptr;
    QFrame* right_panel = nullptr;
    QFrame* main_card = nullptr;
    QFrame* specs_card = nullptr;
    QLabel* engine_label = nullptr;

    int uptodate_drivers = 0;
    int old_drivers = 0;
    QMovie* status_movie() const { return status_movie_.get(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void _init_base_widgets();
    void _apply_styles();
    void _setup_left_panel();
    void _setup_specs_brand();
    void _setup_specs_centre();
    void _setup_specs_right();
    void _setup_right_panel();
    void run_pictures(bool run);
    QVBoxLayout* _create_stat_input(const QString& caption, QLabel* value_label);
    QFrame* _create_spec_info_row(const QString& glyph, palette::Colour accent, const QString& title,
                                  const QString& initial);
    QFrame* _create_status_card(const QString& title, QLabel* count_label, const QString& glyph,
                                palette::Colour accent);

    QHBoxLayout* main_layout = nullptr;
    QHBoxLayout* specs_layout_ = nullptr;
    std::unique_ptr<QMovie> status_movie_;
};

}  // namespace quorvane
