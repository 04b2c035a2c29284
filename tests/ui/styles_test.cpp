/*
 * Checks the style sheet functions in two ways: as text, and by applying them to real widgets and
 * reading back colours. all_sheets lists the sheets with sample arguments, and the parsing and
 * repeatability tests walk that list. sample_page gives a sheet widgets to act on, so that
 * painting it brings out Qt's warnings. Tests that create widgets start the application first,
 * while those that only compare strings do without it.
 */
#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

#include "ui/styles/styles.h"
#include "ui/ui_test_app.h"

using namespace quorvane;

namespace {

// One entry of the list: name appears only in failure messages, and text builds the sheet anew
// each time it is called.
struct Sheet {
    const char* name;
    std::function<QString()> text;
};

// Every sheet of the package, with the arguments its callers pass.
std::vector<Sheet> all_sheets() {
    using namespace styles;
    // Functions without parameters go in directly. Those with parameters are wrapped in a lambda
    // that fixes the arguments, and so is sidebar_icon_style(), because a default argument is lost
    // once a function is stored as a callable. Where an argument selects a different look, as with
    // sidebar_button_style, both values are listed. A new sheet is tested only once it is added
    // here.
    return {
        {"dark_theme_style", dark_theme_style},
        {"push_btn_style", push_btn_style},
        {"colored_bg", [] { return colored_bg("#334155"); }},
        {"transparent_bg", transparent_bg},
        {"no_border", no_border},
        {"transparent_bg_no_border", transparent_bg_no_border},
        {"ask_btn_style", ask_btn_style},
        {"busy_ovrlay_lbl_style_80", [] { return busy_ovrlay_lbl_style(80); }},
        {"busy_ovrlay_lbl_style_255", [] { return busy_ovrlay_lbl_style(255); }},
        {"modal_close_btn_style", modal_close_btn_style},
        {"drv_modal_upd_btn_style", drv_modal_upd_btn_style},
        {"drv_modal_compare_card_style", drv_modal_compare_card_style},
        {"drv_modal_card_style", drv_modal_card_style},
        {"overview_pg_style", overview_pg_style},
        {"backup_pg_style", backup_pg_style},
        {"restore_pg_style", restore_pg_style},
        {"settings_pg_style", settings_pg_style},
        {"prescreen_pg_style", prescreen_pg_style},
        {"prescreen_feature_style", prescreen_feature_style},
        {"sidebar_button_style_selected", [] { return sidebar_button_style(true); }},
        {"sidebar_button_style", [] { return sidebar_button_style(false); }},
        {"sidebar_icon_style_10", [] { return sidebar_icon_style(10); }},
        {"sidebar_icon_style", [] { return sidebar_icon_style(); }},
        {"sidebar_toggle_style", sidebar_toggle_style},
        {"sidebar_overlay_style", sidebar_overlay_style},
        {"right_panel_style", right_panel_style},
        {"right_panel_separator_style", right_panel_separator_style},
        {"help_label_style", help_label_style},
        {"busy_overlay_style", busy_overlay_style},
        {"message_box_frame_style_success", [] { return message_box_frame_style(true); }},
        {"message_box_frame_style_error", [] { return message_box_frame_style(false); }},
        {"message_box_rule_style", [] { return message_box_rule_style(true); }},
        {"message_box_title_style", message_box_title_style},
        {"message_box_text_style", message_box_text_style},
        {"message_box_scroll_style", message_box_scroll_style},
        {"message_box_cancel_style", message_box_cancel_style},
        {"message_box_ok_style", message_box_ok_style},
        {"notice_dialog_style", notice_dialog_style},
        {"update_dialog_frame_style", [] { return update_dialog_frame_style("UpdateDialog"); }},
        {"crash_reporter_style", crash_reporter_style},
        {"crash_reporter_rule_style", crash_reporter_rule_style},
        {"overview_stat_caption_style", overview_stat_caption_style},
        {"overview_main_card_style", overview_main_card_style},
        {"overview_specs_card_style", overview_specs_card_style},
        {"overview_brand_style", overview_brand_style},
        {"overview_spec_row_style", [] { return overview_spec_row_style(palette::info_sky); }},
        {"overview_spec_title_style", [] { return overview_spec_title_style(palette::info_sky); }},
        {"overview_spec_value_style", overview_spec_value_style},
        {"overview_stats_title_style", overview_stats_title_style},
        {"overview_stat_icon_style", overview_stat_icon_style},
        {"overview_stat_title_style", overview_stat_title_style},
        {"overview_stat_count_style", [] { return overview_stat_count_style(palette::success); }},
        {"overview_verdict_style", [] { return overview_verdict_style(true); }},
        {"restore_caption_style", restore_caption_style},
        {"restore_heading_style", restore_heading_style},
        {"restore_percent_style", [] { return restore_percent_style(palette::purple); }},
        {"restore_done_title_style", restore_done_title_style},
        {"restore_done_count_style", restore_done_count_style},
        {"restore_failed_note_style", restore_failed_note_style},
        {"restore_restart_note_style", restore_restart_note_style},
        {"restore_done_note_style", restore_done_note_style},
        {"restore_detail_style", restore_detail_style},
        {"scan_heading_style", scan_heading_style},
        {"scan_path_style", scan_path_style},
        {"selected_count_style", selected_count_style},
        {"bar_caption_style", bar_caption_style},
        {"bar_percent_style", [] { return bar_percent_style(palette::accent_strong); }},
    };
}

// A small page holding one of each widget kind the sheets name.
std::unique_ptr<QWidget> sample_page(const QString& sheet) {
    // The page owns everything below: the layout is its child, and adding a widget to the layout
    // makes the page its parent. Releasing the returned pointer therefore frees the whole tree.
    auto page = std::make_unique<QWidget>();
    page->resize(400, 300);
    auto* layout = new QVBoxLayout(page.get());
    auto* label = new QLabel("text");
    // Object names let rules with a # selector find a widget here, so those rules are used and not
    // just read.
    label->setObjectName("PageTitle");
    auto* button = new QPushButton("button");
    button->setObjectName("StartButton");
    auto* close = new QPushButton("x");
    close->setObjectName("closeBtn");
    auto* tree = new QTreeWidget();
    auto* item = new QTreeWidgetItem(tree, {"item"});
    // A check state makes the item draw its indicator, the part that the tree sheets style with
    // the tick picture.
    item->setCheckState(0, Qt::Checked);
    auto* bar = new QProgressBar();
    // At 40 of 100 both the filled and the empty part of the bar are painted.
    bar->setValue(40);
    auto* tabs = new QTabWidget();
    tabs->addTab(new QWidget(), "General");
    auto* card = new QFrame();
    card->setObjectName("ComparisonCard");
    for (QWidget* w : std::initializer_list<QWidget*>{label, button, close, tree, bar, tabs, card}) {
        layout->addWidget(w);
    }
    page->setStyleSheet(sheet);
    return page;
}

}  // namespace

// Qt reports a sheet it cannot parse only as a warning, and then ignores it whole.
TEST(Styles, EverySheetParsesWithoutWarnings) {
    test::ui_app();
    for (const Sheet& sheet : all_sheets()) {
        // Created before the page, so it hears warnings from setting the sheet as well as from
        // painting. A new catcher for each sheet ties the messages to the right name.
        test::WarningCatcher catcher;
        auto page = sample_page(sheet.text());
        page->show();
        page->grab();  // polishes and paints every child
        EXPECT_TRUE(catcher.messages().isEmpty()) << sheet.name << ": " << catcher.messages().join("\n").toStdString();
    }
}

// Shows that the catcher really hears the parser. Without this, the test above could pass merely
// because no warning ever reached it. The sheet is broken by its missing closing brace.
TEST(Styles, ABrokenSheetIsReported) {
    test::ui_app();
    test::WarningCatcher catcher;
    auto page = sample_page("QLabel { color: red; ");
    page->show();
    page->grab();
    EXPECT_TRUE(catcher.messages().join("\n").contains("Could not parse stylesheet"));
}

// Calls each function several times, so a function that altered shared text on its first call,
// such as by filling in a value for good, would be found out.
TEST(Styles, StyleFunctionsReturnTheSameTextEveryCall) {
    for (const Sheet& sheet : all_sheets()) {
        EXPECT_EQ(sheet.text(), sheet.text()) << sheet.name;
        EXPECT_FALSE(sheet.text().isEmpty()) << sheet.name;
    }
}

TEST(Styles, RunTimeValuesAreSplicedVerbatim) {
    EXPECT_EQ(styles::colored_bg("#334155"), "background: #334155;");
    // The argument is not checked or corrected: whatever the caller passes ends up in the sheet,
    // so a valid colour is the caller's duty.
    EXPECT_EQ(styles::colored_bg("not a colour"), "background: not a colour;");

    const QString low = styles::busy_ovrlay_lbl_style(80);
    const QString high = styles::busy_ovrlay_lbl_style(255);
    EXPECT_TRUE(low.contains("color: rgba(255, 255, 255, 80);"));
    EXPECT_TRUE(high.contains("color: rgba(255, 255, 255, 255);"));
    // A copy, because replace changes the string in place. Turning the alpha of 80 into 255 must
    // give exactly the other sheet, which shows that nothing else depends on the argument.
    QString normalised = low;
    EXPECT_EQ(normalised.replace("255, 80)", "255, 255)"), high) << "only the alpha may change";
}

TEST(Styles, TreePagesCarryTheTickPathOnceAndDifferWhereTheyShould) {
    for (const QString& sheet : {styles::backup_pg_style(), styles::restore_pg_style()}) {
        // Counting the bare path and the url() form separately shows that the path occurs once and
        // that this one place is inside url().
        EXPECT_EQ(sheet.count(":/assets/tick.svg"), 1);
        EXPECT_EQ(sheet.count("url(:/assets/tick.svg)"), 1);
        const qsizetype checked = sheet.indexOf("QTreeWidget::indicator:checked");
        const qsizetype next = sheet.indexOf("QTreeWidget::indicator:indeterminate");
        ASSERT_GE(checked, 0);
        const qsizetype tick = sheet.indexOf("url(:/assets/tick.svg)");
        // The tick must stand between the start of the checked rule and the start of the
        // indeterminate one. If the second rule were absent, next would be -1 and the check would
        // fail too.
        EXPECT_TRUE(tick > checked && tick < next) << "tick belongs to the ticked-indicator rule";
    }
    const QString backup = styles::backup_pg_style();
    const QString restore = styles::restore_pg_style();
    EXPECT_TRUE(backup.contains("QWidget#BackupRoot"));
    EXPECT_TRUE(backup.contains("#DetailLabel") && backup.contains("#DetailValue"));
    EXPECT_FALSE(backup.contains("#BackButton"));
    EXPECT_TRUE(restore.contains("QWidget#RestoreRoot"));
    EXPECT_FALSE(restore.contains("#DetailLabel") || restore.contains("#DetailValue"));
    EXPECT_TRUE(restore.contains("#BackButton {") && restore.contains("#BackButton:hover"));
    EXPECT_LT(restore.indexOf("#StartButton:disabled"), restore.indexOf("#BackButton {"));
}

TEST(Styles, ApplyDarkThemeReplacesTheWindowsSheet) {
    test::ui_app();
    QWidget window;
    // An earlier sheet that must be gone afterwards: the theme replaces it and is not added to it.
    window.setStyleSheet("QWidget { color: red; }");
    styles::apply_dark_theme(&window);
    EXPECT_EQ(window.styleSheet(), styles::dark_theme_style());
}

namespace {

// Samples 4 pixels in from the left edge at half height, inside the border and left of the centred
// caption, so the result is the button's background and not its text.
QColor centre_left(QWidget* w) { return w->grab().toImage().pixelColor(4, w->height() / 2); }

}  // namespace

// The theme's generic button rule, its named rules and push_btn_style's disabled look.
TEST(Styles, ThemedButtonsTakeTheirColours) {
    test::ui_app();
    QWidget window;
    window.resize(300, 200);
    auto* layout = new QVBoxLayout(&window);
    auto* plain = new QPushButton("plain");
    auto* disabled_plain = new QPushButton("disabled");
    disabled_plain->setEnabled(false);
    auto* saved = new QPushButton("save");
    // A widget's own sheet takes precedence over one inherited from its window, so this button
    // shows push_btn_style even though the theme is applied later.
    saved->setStyleSheet(styles::push_btn_style());
    saved->setEnabled(false);
    auto* close = new QPushButton("x");
    close->setObjectName("CloseButton");
    for (QPushButton* b : {plain, disabled_plain, saved, close}) {
        // Keeps the buttons tall enough for the sample at half height to stay clear of the rounded
        // corners.
        b->setMinimumHeight(30);
        layout->addWidget(b);
    }
    styles::apply_dark_theme(&window);
    window.show();

    EXPECT_EQ(centre_left(plain), QColor("#2b7cff"));
    // Text colours are read from the palette, where the sheet puts them once the widget is
    // polished. Sampling the caption would meet blended edge pixels.
    EXPECT_EQ(plain->palette().color(QPalette::ButtonText), QColor("white"));
    EXPECT_EQ(centre_left(disabled_plain), QColor("#2b7cff")) << "the generic look has no disabled rule";
    EXPECT_EQ(centre_left(saved), QColor("#1a4b9c"));
    EXPECT_EQ(saved->palette().color(QPalette::Disabled, QPalette::ButtonText), QColor("#a0aec0"));
    EXPECT_NE(centre_left(close), QColor("#2b7cff")) << "the close button is transparent";
}

TEST(Styles, PageSheetsColourTheirLabels) {
    test::ui_app();
    // One page sheet, the object name its root needs, and the colour an unnamed label inside it
    // must get.
    struct Case {
        QString sheet;
        QString root;
        QColor label;
    };
    const Case cases[] = {
        {styles::overview_pg_style(), "OverviewRoot", QColor("#94a3b8")},
        {styles::backup_pg_style(), "BackupRoot", QColor("#94a3b8")},
        {styles::restore_pg_style(), "RestoreRoot", QColor("#94a3b8")},
        {styles::prescreen_pg_style(), "PreScreen", QColor(248, 250, 252, 229)},
    };
    for (const Case& c : cases) {
        QWidget window;
        // The theme sits on the window and the page sheet on its child, so the colour read below
        // is what remains when both apply.
        styles::apply_dark_theme(&window);
        auto* page = new QWidget(&window);
        // The sheets select their root by object name, for example QWidget#BackupRoot, so the page
        // must carry that name for its root rules to match.
        page->setObjectName(c.root);
        page->setStyleSheet(c.sheet);
        auto* label = new QLabel("plain label", page);
        window.show();
        // Makes sure the sheet has been resolved into the label's palette before the colour is
        // read.
        label->ensurePolished();
        EXPECT_EQ(label->palette().color(QPalette::WindowText), c.label) << c.root.toStdString();
    }
}
