// The sheets of the scan and driver views, the cleaner page and the settings tabs.

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSvgRenderer>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimeEdit>
#include <QToolButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

#include "ui/styles/styles.h"
#include "ui/ui_test_app.h"

using namespace quorvane;

namespace {

// Checks the style sheets by applying them to real widgets and reading back Qt's warnings, painted
// pixels and palette colours. view_sheets pairs each sheet function with a name, and the first two
// tests walk that table for parsing and for stable text. The later tests build small windows,
// mostly through Themed, show them, and compare sampled points with the expected colours, often
// after moving the pointer. A QApplication has to exist before any widget, so tests that make
// widgets call ui_app or construct a Themed first.
struct Sheet {
    const char* name;
    std::function<QString()> text;
};

// The first two tests cover just the sheets listed here, so a new sheet function needs a row to be
// checked by them. update_date_edit_icon has no row because it styles a widget instead of
// returning text; the parsing test adds it by hand.
std::vector<Sheet> view_sheets() {
    using namespace styles;
    return {
        {"scan_page_style", scan_page_style},
        {"driver_item_style", driver_item_style},
        {"update_all_btn_style", update_all_btn_style},
        {"reboot_box_style", reboot_box_style},
        {"status_box_style", status_box_style},
        {"restart_btn_style", restart_btn_style},
        {"install_finish_btn_style", install_finish_btn_style},
        {"finish_btn_style", finish_btn_style},
        {"console_win_style", console_win_style},
        {"backup_view_style", backup_view_style},
        {"backup_view_cb_style", backup_view_cb_style},
        {"backup_view_tb_style", backup_view_tb_style},
        {"download_view_style", download_view_style},
        {"download_view_cb_style", download_view_cb_style},
        {"download_view_tb_style", download_view_tb_style},
        {"install_view_style", install_view_style},
        {"install_view_cb_style", install_view_cb_style},
        {"install_view_tb_style", install_view_tb_style},
        {"restore_progress_view_style", restore_progress_view_style},
        {"restore_view_cb_style", restore_view_cb_style},
        {"restore_view_tb_style", restore_view_tb_style},
        {"cleaner_pg_style", cleaner_pg_style},
        {"item_chkbox_style", item_chkbox_style},
        {"main_title_style", main_title_style},
        {"sub_title_style", sub_title_style},
        {"res_container_style", res_container_style},
        {"res_label_style", res_label_style},
        {"grid_card_style", grid_card_style},
        {"title_label_style", title_label_style},
        {"select_all_cb_style", select_all_cb_style},
        {"details_row_style", details_row_style},
        {"task_progress_style", task_progress_style},
        {"total_progress_style", total_progress_style},
        {"drv_setting_pg_style", drv_setting_pg_style},
        {"smll_line_edit_style", smll_line_edit_style},
        {"gen_setting_pg_style", gen_setting_pg_style},
        {"table_container_style", table_container_style},
        {"table_style", table_style},
        {"restore_btn_style", restore_btn_style},
        {"remove_btn_style", remove_btn_style},
        {"disabled_restore_btn_style", disabled_restore_btn_style},
        {"disabled_remove_btn_style", disabled_remove_btn_style},
        {"radio_button_style", radio_button_style},
        {"checkbox_style", checkbox_style},
        {"frame_card_style", frame_card_style},
        {"card_header_style", card_header_style},
        {"next_run_lbl_style", next_run_lbl_style},
        {"get_edit_style", get_edit_style},
        {"settings_text_style", settings_text_style},
        {"gen_setting_tab_style", gen_setting_tab_style},
        {"about_tab_style", about_tab_style},
        {"drv_setting_tab_style", drv_setting_tab_style},
        {"ignore_title_style", ignore_title_style},
        {"ignore_description_style", ignore_description_style},
        {"ignore_table_frame_style", ignore_table_frame_style},
        {"ignore_table_style", ignore_table_style},
        {"ignore_remove_btn_style", ignore_remove_btn_style},
        {"restore_table_frame_style", restore_table_frame_style},
        {"schedule_tab_style", schedule_tab_style},
    };
}

// Returns the widget with its own type, so a widget can be created, named and added to a layout in
// one expression. The object name is what the sheets' #Name selectors match.
template <typename W>
W* named(W* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

// One of each widget kind and object name the sheets key on.
std::unique_ptr<QWidget> sample_page(const QString& sheet) {
    // The caller owns the page, and the page owns everything below it through the layout, so
    // dropping the pointer frees the whole tree.
    auto page = std::make_unique<QWidget>();
    page->resize(500, 900);
    auto* layout = new QVBoxLayout(page.get());
    for (const char* name : {"PageTitle", "SummaryText", "SummaryTextGreen", "RecommendedText", "SectionHeaderLabel",
                             "DeviceName", "VersionLabel", "VersionValue", "MenuTitle"}) {
        layout->addWidget(named(new QLabel(name), name));
    }
    for (const char* name : {"UpdateAllBtn", "RescanBtn", "UpdateBtn", "StartButton"}) {
        layout->addWidget(named(new QPushButton(name), name));
    }
    for (const char* name : {"HeaderCard", "ListContainer", "SectionHeader", "DriverItem", "RebootBox", "StatusBox",
                             "CleaningCard", "DetailsCard", "SectionCard", "CardFrame"}) {
        auto* frame = named(new QFrame, name);
        // An empty frame asks for no height of its own; the minimum gives its background and
        // border something to paint.
        frame->setMinimumHeight(8);
        layout->addWidget(frame);
    }
    // The content is 400 px high in a 60 px viewport, so a vertical scroll bar appears and its
    // rules are used too.
    auto* scroll = new QScrollArea;
    auto* content = new QWidget;
    content->setMinimumHeight(400);
    scroll->setWidget(content);
    scroll->setFixedHeight(60);
    layout->addWidget(scroll);
    // Ticked, so that the rules for the checked state are used in painting, as with the radio
    // button below.
    auto* checked = new QCheckBox("ticked");
    checked->setChecked(true);
    layout->addWidget(checked);
    auto* radio = new QRadioButton("Every Day");
    radio->setChecked(true);
    layout->addWidget(radio);
    layout->addWidget(new QTextEdit("log line"));
    auto* bar = new QProgressBar;
    // At 40 of the default 0 to 100 range, both the filled chunk and the empty groove are drawn.
    bar->setValue(40);
    layout->addWidget(bar);
    auto* table = new QTableWidget(2, 3);
    table->setHorizontalHeaderLabels({"Date & Time", "Description", "Type"});
    layout->addWidget(table);
    auto* combo = new QComboBox;
    combo->addItem("English");
    layout->addWidget(combo);
    layout->addWidget(new QLineEdit("C:/Drivers"));
    auto* date = new QDateEdit;
    // The pop-up mode gives the editor a drop-down button and a calendar, which sheets can style
    // separately.
    date->setCalendarPopup(true);
    layout->addWidget(date);
    layout->addWidget(new QTimeEdit);
    layout->addWidget(new QCalendarWidget);
    // A sheet set on the page cascades to all its descendants, so one call styles every sample
    // widget.
    page->setStyleSheet(sheet);
    return page;
}

// Paints the widget and its children into an image with the origin at the widget's own top left
// corner. Sample points given in widget coordinates match image pixels as long as the device pixel
// ratio is 1.
QImage shot(QWidget* w) { return w->grab().toImage(); }

// Compares red, green and blue separately and ignores alpha. With the default tolerance, (17, 23,
// 42) is near (15, 23, 42), but (18, 23, 42) is not, because one channel is 3 away.
bool near(const QColor& a, const QColor& b, int tolerance = 2) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace

// Qt reports a sheet it cannot parse, or a property it cannot set, only as a warning.
TEST(ViewSheets, EverySheetParsesWithoutWarnings) {
    test::ui_app();
    // The function writes its sheet onto a date editor, so the text is taken from a throwaway one.
    // This has to come after ui_app, as the editor is a widget.
    auto state_sheet = [] {
        QDateEdit edit;
        styles::update_date_edit_icon(&edit, false);
        return edit.styleSheet();
    }();
    auto sheets = view_sheets();
    sheets.push_back({"update_date_edit_icon", [state_sheet] { return state_sheet; }});
    for (const Sheet& sheet : sheets) {
        // Each sheet gets a catcher of its own, made before the page, so a warning is reported
        // under the name of the sheet that caused it.
        test::WarningCatcher catcher;
        auto page = sample_page(sheet.text());
        // Rules take effect when widgets are polished and painted. Showing and grabbing the page
        // forces both, so a bad rule gets its chance to warn.
        page->show();
        page->grab();
        EXPECT_TRUE(catcher.messages().isEmpty()) << sheet.name << ": " << catcher.messages().join("\n").toStdString();
    }
}

TEST(ViewSheets, FunctionsReturnTheSameTextEveryCall) {
    for (const Sheet& sheet : view_sheets()) {
        // An empty sheet would pass the parsing test without a warning, so emptiness is ruled out
        // here.
        EXPECT_FALSE(sheet.text().isEmpty()) << sheet.name;
        // The function runs twice in this comparison, so text that depended on an earlier call
        // would differ.
        EXPECT_EQ(sheet.text(), sheet.text()) << sheet.name;
    }
}

TEST(ViewSheets, PicturesTheSheetsNameRender) {
    test::ui_app();
    // canvas is the default size the picture must report, and stroke is the colour its opaque
    // pixels must have.
    struct Case {
        const char* path;
        QSize canvas;
        QColor stroke;
    };
    const Case cases[] = {
        {":/assets/tick.svg", {16, 16}, QColor("#ffffff")},
        {":/assets/clock_white.svg", {24, 24}, QColor("#ffffff")},
        {":/assets/clock_grey.svg", {24, 24}, QColor("#5a6478")},
    };
    for (const Case& c : cases) {
        QSvgRenderer renderer{QString(c.path)};
        // An unreadable picture ends the test here, since the size and pixel checks below would
        // tell nothing more.
        ASSERT_TRUE(renderer.isValid()) << c.path;
        EXPECT_EQ(renderer.defaultSize(), c.canvas) << c.path;
        // Rendering fills the whole image, so a 16-unit canvas is drawn at 4 times its size. That
        // makes strokes wide enough to hold fully opaque pixels, not only blended edges.
        QImage image(64, 64, QImage::Format_ARGB32);
        // Pixels the picture leaves alone keep alpha 0, so the count below cannot take them for
        // stroke.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        // The painter has to finish before the image is read.
        painter.end();
        int stroke = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                const QColor px = image.pixelColor(x, y);
                // Adds 1 for each fully opaque pixel within 1 of the stroke colour; smoothed edge
                // pixels are partly transparent and don't count.
                stroke += px.alpha() == 255 && near(px, c.stroke, 1);
            }
        }
        // More than 40 of the 4096 pixels shows that the picture draws in its colour; the exact
        // shape is not checked.
        EXPECT_GT(stroke, 40) << c.path;
    }
    for (const QString& sheet :
         {styles::scan_page_style(), styles::driver_item_style(), styles::item_chkbox_style(),
          styles::select_all_cb_style(), styles::gen_setting_pg_style(), styles::checkbox_style()}) {
        // The text is matched literally, spaces included, and must occur exactly once: a second
        // rule naming the tick fails just as a missing one does.
        EXPECT_EQ(sheet.count("image: url(:/assets/tick.svg);"), 1);
    }
    EXPECT_EQ(styles::get_edit_style().count("image: url(:/assets/clock_white.svg);"), 1);
}

namespace {

// A page under the dark theme holding the widget a sheet is meant for.
struct Themed {
    // The theme goes on the window, so it is the outermost layer: sheets on the widgets added
    // later take precedence over it where both set the same property.
    Themed() {
        styles::apply_dark_theme(&window);
        window.resize(400, 200);
        layout = new QVBoxLayout(&window);
    }
    // With no sheet given, the widget is styled by its ancestors alone. Adding it to the layout
    // makes the window its parent, so it is destroyed with the Themed and callers must not delete
    // it.
    template <typename W>
    W* add(W* widget, const QString& sheet = {}) {
        if (!sheet.isEmpty()) widget->setStyleSheet(sheet);
        layout->addWidget(widget);
        return widget;
    }
    void show() {
        window.show();
        // No event loop runs in between, so the grab is what settles the layouts and forces a
        // first paint. Sizes and positions read afterwards are the final ones.
        window.grab();
    }
    // Members are initialised in the order they are declared, so this must stay above window: a
    // QWidget cannot be built before the QApplication.
    QApplication& app = test::ui_app();
    QWidget window;
    QVBoxLayout* layout = nullptr;
};

// Samples one pixel at half height, which keeps clear of rounded corners. On a button 34 px high
// the default point is (6, 17), left of a short centred caption.
QColor left_middle(QWidget* w, int x = 6) { return shot(w).pixelColor(x, w->height() / 2); }

}  // namespace

// Three layers meet here: the theme on the window, the scan sheet on the page, and the button
// sheet on two of the buttons. RescanBtn and the labels have no sheet of their own, so their
// colours show what reaches them from the page and the window.
TEST(ViewSheets, ScanPageLayersGiveTheButtonsAndTextsTheirColours) {
    Themed t;
    auto* page = t.add(named(new QWidget, "ScanRoot"), styles::scan_page_style());
    // Has the page paint the background its sheet sets, which the corner pixel below depends on.
    page->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(page);
    auto* update_all = named(new QPushButton("Update All"), "UpdateAllBtn");
    update_all->setStyleSheet(styles::update_all_btn_style());
    update_all->setFixedSize(170, 38);
    // The same name, sheet and size as the button above; only the enabled state differs, so a
    // different colour must come from that state.
    auto* disabled = named(new QPushButton("Update All"), "UpdateAllBtn");
    disabled->setStyleSheet(styles::update_all_btn_style());
    disabled->setFixedSize(170, 38);
    disabled->setEnabled(false);
    auto* rescan = named(new QPushButton("Scan Again"), "RescanBtn");
    rescan->setFixedSize(170, 38);
    auto* summary = named(new QLabel("3 outdated"), "SummaryText");
    auto* green = named(new QLabel("All drivers are up to date!"), "SummaryTextGreen");
    auto* plain = new QLabel("plain");
    // The list type is spelled out because the pointers have different classes and no common type
    // could be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{update_all, disabled, rescan, summary, green, plain}) {
        layout->addWidget(w);
    }
    t.show();

    EXPECT_EQ(left_middle(update_all, 85), QColor("#0078D4"));
    EXPECT_EQ(left_middle(disabled, 85), QColor("#D3D3D3"));
    // Text colours are read from the palette, where polishing stores them. Glyph pixels are
    // blended at their edges and would not compare exactly.
    EXPECT_EQ(disabled->palette().color(QPalette::Disabled, QPalette::ButtonText), QColor("#A0A0A0"));
    EXPECT_EQ(update_all->palette().color(QPalette::ButtonText), QColor("white"));
    // The samples lie 2 px from each end of a 170 px button, where the gradient has moved about 1
    // % from its end colour. Over a span of at most 35 per channel that is less than one step,
    // well inside the tolerance of 4.
    EXPECT_TRUE(near(left_middle(rescan, 2), QColor("#059669"), 4)) << "gradient starts at the left";
    EXPECT_TRUE(near(left_middle(rescan, 167), QColor("#10b981"), 4));
    EXPECT_EQ(summary->palette().color(QPalette::WindowText), QColor("#f5c45c"));
    EXPECT_EQ(green->palette().color(QPalette::WindowText), QColor("#10b981"));
    EXPECT_EQ(plain->palette().color(QPalette::WindowText), QColor("#cbd5e1"));
    // Near the bottom right corner the layout's margin leaves the page's own background uncovered.
    EXPECT_EQ(shot(page).pixelColor(page->width() - 3, page->height() - 3), QColor("#080e1a"));

    // (85, 19) is the centre of a 170 by 38 button. Each move also takes the pointer off the
    // widget hovered before.
    QTest::mouseMove(update_all, QPoint(85, 19));
    EXPECT_EQ(left_middle(update_all, 85), QColor("#005A9E"));
    QTest::mouseMove(disabled, QPoint(85, 19));
    EXPECT_EQ(left_middle(disabled, 85), QColor("#D3D3D3")) << "disabled stays grey under the pointer";
    QTest::mouseMove(rescan, QPoint(85, 19));
    EXPECT_TRUE(near(left_middle(rescan, 2), QColor("#047857"), 4));
}

// The check boxes sit inside a row with its own sheet, on a page with another, and both sheets may
// reach the indicator. The unticked box shows the fill, and the ticked one the picture on its blue
// ground.
TEST(ViewSheets, CheckBoxesTickWithTheTickPicture) {
    Themed t;
    auto* page = t.add(named(new QWidget, "ScanRoot"), styles::scan_page_style());
    auto* layout = new QVBoxLayout(page);
    auto* row = named(new QFrame, "DriverItem");
    row->setStyleSheet(styles::driver_item_style());
    auto* row_layout = new QVBoxLayout(row);
    auto* unticked = new QCheckBox;
    auto* ticked = new QCheckBox;
    ticked->setChecked(true);
    row_layout->addWidget(unticked);
    row_layout->addWidget(ticked);
    layout->addWidget(row);
    t.show();

    // Indicator: a 16-px box at the left of the check box, vertically centred.
    const auto box = [](QCheckBox* c) {
        // For a check box 20 px high, top is 2, so the middle of the indicator is at y = 10.
        const QImage img = shot(c);
        const int top = (c->height() - 16) / 2;
        return std::pair{img, top};
    };
    auto [off, off_top] = box(unticked);
    EXPECT_EQ(off.pixelColor(8, off_top + 8), QColor("#0f172a")) << "the page sheet fills the unticked box";
    // Column 0 is the indicator's left edge, so this pixel belongs to the border and not to the
    // fill.
    EXPECT_TRUE(near(off.pixelColor(0, off_top + 8), QColor("#334155"), 6)) << "border";
    auto [on, on_top] = box(ticked);
    int white = 0;
    int blue = 0;
    // Leaves out 2 px on each side of the indicator, which keeps the border out of the counts: 12
    // by 12, or 144 pixels, remain.
    for (int y = on_top + 2; y < on_top + 14; ++y) {
        for (int x = 2; x < 14; ++x) {
            // The tick is thin and smoothed, so nearly white pixels count as well, while the
            // ground below must match its blue exactly.
            white += near(on.pixelColor(x, y), Qt::white, 20);
            blue += on.pixelColor(x, y) == QColor("#3b82f6");
        }
    }
    EXPECT_GT(white, 6) << "the white tick";
    EXPECT_GT(blue, 40) << "on #3b82f6";
}

// The button has no sheet of its own here. Its gradient has to come from the row or the page and
// must survive hovering, although the theme lies underneath.
TEST(ViewSheets, DriverRowColoursAndItsUpdateButtonKeepsItsGradient) {
    Themed t;
    auto* page = t.add(named(new QWidget, "ScanRoot"), styles::scan_page_style());
    auto* layout = new QVBoxLayout(page);
    auto* row = named(new QFrame, "DriverItem");
    row->setStyleSheet(styles::driver_item_style());
    row->setFixedHeight(76);
    auto* row_layout = new QVBoxLayout(row);
    auto* name = named(new QLabel("Intel Graphics"), "DeviceName");
    auto* caption = named(new QLabel("Available:"), "VersionLabel");
    // This label has no object name, so it shows the colour for labels that no #Name rule picks
    // out.
    auto* other = new QLabel("other");
    auto* update = named(new QPushButton("Update"), "UpdateBtn");
    update->setFixedSize(90, 28);
    for (QWidget* w : std::initializer_list<QWidget*>{name, caption, other, update}) row_layout->addWidget(w);
    layout->addWidget(row);
    t.show();

    EXPECT_EQ(name->palette().color(QPalette::WindowText), QColor("#e2e8f0"));
    EXPECT_EQ(caption->palette().color(QPalette::WindowText), QColor("#475569"));
    EXPECT_EQ(other->palette().color(QPalette::WindowText), QColor("#94a3b8"));
    EXPECT_EQ(name->font().family(), other->font().family());
    // The point 3 px in from the top right corner is in the row's margin, so it shows the row's
    // background and no child.
    EXPECT_EQ(shot(row).pixelColor(row->width() - 3, 3), QColor("#0f172a"));
    EXPECT_TRUE(near(left_middle(update, 2), QColor("#f97316"), 6));
    // The pointer goes to the same bare corner, so the row itself is hovered and not one of its
    // children.
    QTest::mouseMove(row, QPoint(row->width() - 3, 3));
    EXPECT_EQ(shot(row).pixelColor(row->width() - 3, 3), QColor("#1a2540"));
    QTest::mouseMove(update, QPoint(45, 14));
    EXPECT_TRUE(near(left_middle(update, 2), QColor("#f97316"), 6)) << "no hover colour of the theme";
    // The target is worked out from the window's actual size, because the layout may have made it
    // larger than the 400 by 200 asked for.
    QTest::mouseMove(&t.window, QPoint(t.window.width() - 2, t.window.height() - 2));
    EXPECT_EQ(shot(row).pixelColor(row->width() - 3, 3), QColor("#0f172a")) << "back when the pointer leaves";
}

TEST(ViewSheets, ProgressBarsShowTrackAndChunkButNoText) {
    // view is the sheet of the surrounding frame and bar that of the progress bar itself.
    // chunk_left is the colour expected near the left end of the filled part.
    struct Case {
        const char* name;
        QString view, bar;
        int height;
        QColor chunk_left;
    };
    const Case cases[] = {
        {"backup", styles::backup_view_style(), styles::backup_view_cb_style(), 16, QColor("#fbbf24")},
        {"download", styles::download_view_style(), styles::download_view_tb_style(), 16, QColor("#2563eb")},
        {"install", styles::install_view_style(), styles::install_view_cb_style(), 16, QColor("#a855f7")},
        {"restore", styles::restore_progress_view_style(), styles::restore_view_tb_style(), 30, QColor("#6366f1")},
        {"cleaner task", styles::details_row_style(), styles::task_progress_style(), 16, QColor("#38bdf8")},
        {"cleaner total", styles::details_row_style(), styles::total_progress_style(), 16, QColor("#2563eb")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, so no sheet carries over from the one before.
        Themed t;
        auto* view = t.add(named(new QFrame, "DetailsCard"), c.view);
        auto* layout = new QVBoxLayout(view);
        auto* bar = new QProgressBar;
        bar->setStyleSheet(c.bar);
        bar->setFixedSize(300, c.height);
        // On a 300 px bar, 50 % fills to about x = 150. The sample at x = 20 is then inside the
        // chunk, and x = 160 to 279 is past its end but short of the bar's right edge.
        bar->setValue(50);
        layout->addWidget(bar);
        t.show();
        const QImage half = shot(bar);
        const int mid = c.height / 2;
        // The tolerance of 8 allows for the colour having moved a little from its left end value
        // by x = 20.
        EXPECT_TRUE(near(half.pixelColor(20, mid), c.chunk_left, 8)) << half.pixelColor(20, mid).name().toStdString();
        // The right half is plain track: no percentage text anywhere on it.
        for (int x = 160; x < 280; ++x) {
            // A mismatch ends the whole test at the first bad column instead of reporting up to
            // 120 of them; the trace names the bar.
            ASSERT_EQ(half.pixelColor(x, mid), QColor("#0f172a")) << x;
        }
        // With nothing done the chunk must disappear, so the point that was coloured above now
        // shows the track.
        bar->setValue(0);
        EXPECT_EQ(shot(bar).pixelColor(20, mid), QColor("#0f172a"));
    }
}

TEST(ViewSheets, TranslucentCleanerCardsBlendWithThePage) {
    Themed t;
    auto* page = t.add(named(new QWidget, "CleanerRoot"), styles::cleaner_pg_style());
    // The page has to paint its own background, since the translucent cards are blended over it.
    page->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(page);
    auto* card = named(new QFrame, "CleaningCard");
    card->setStyleSheet(styles::grid_card_style());
    card->setFixedHeight(60);
    auto* result = new QFrame;
    result->setStyleSheet(styles::res_container_style());
    result->setFixedHeight(40);
    auto* result_layout = new QHBoxLayout(result);
    auto* sparkle = new QLabel("✨");
    auto* text = new QLabel("Freed: 0 B");
    text->setStyleSheet(styles::res_label_style());
    result_layout->addWidget(sparkle);
    result_layout->addWidget(text);
    layout->addWidget(card);
    layout->addWidget(result);
    t.show();

    // Grabs the page and not the cards: a translucent card grabbed alone would have no page colour
    // beneath it.
    const QImage image = shot(page);
    // The card is a direct child of the page, so its geometry is already in the coordinates of the
    // page's image.
    const QPoint in_card = card->geometry().center();
    // 40 % of #1e293b over #0f172a; 10 % of #10b981 over #0f172a.
    EXPECT_TRUE(near(image.pixelColor(in_card), QColor(21, 30, 49), 2))
        << image.pixelColor(in_card).name().toStdString();
    // Taken 2 px below the top edge, above the labels, so only the blended background is sampled.
    // Green, for instance, is 0.1 * 185 + 0.9 * 23 = 39.2.
    const QPoint in_result = result->geometry().topLeft() + QPoint(result->width() / 2, 2);
    EXPECT_TRUE(near(image.pixelColor(in_result), QColor(15, 39, 51), 2))
        << image.pixelColor(in_result).name().toStdString();
    EXPECT_EQ(text->palette().color(QPalette::WindowText), QColor("#10b981"));
}

TEST(ViewSheets, ButtonsChangeOnHoverAsTheirSheetsSay) {
    // Where rest and hover are equal, the sheet must not react to the pointer. Those buttons are
    // still enabled here, so the dim colour comes from the sheet alone and not from the widget's
    // state.
    struct Case {
        const char* name;
        QString sheet;
        QColor rest, hover;
    };
    const Case cases[] = {
        {"restore", styles::restore_btn_style(), QColor("#2b7cff"), QColor("#1f5fd6")},
        {"remove", styles::remove_btn_style(), QColor("#e53e3e"), QColor("#c53030")},
        {"dim restore", styles::disabled_restore_btn_style(), QColor("#1a4b9c"), QColor("#1a4b9c")},
        {"dim remove", styles::disabled_remove_btn_style(), QColor("#742a2a"), QColor("#742a2a")},
        {"restart", styles::restart_btn_style(), QColor("#ef4444"), QColor("#dc2626")},
        {"install finish", styles::install_finish_btn_style(), QColor("#3b82f6"), QColor("#2563eb")},
        {"restore finish", styles::finish_btn_style(), QColor("#6366f1"), QColor("#4f46e5")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Themed t;
        auto* button = t.add(new QPushButton(c.name), c.sheet);
        button->setFixedSize(120, 34);
        t.show();
        // Parks the pointer in the window's corner first, so the resting colour is not read while
        // the button happens to be hovered.
        QTest::mouseMove(&t.window, QPoint(395, 195));
        EXPECT_EQ(left_middle(button), c.rest);
        QTest::mouseMove(button, QPoint(60, 17));
        EXPECT_EQ(left_middle(button), c.hover);
    }
}

TEST(ViewSheets, SelectAllBoxLightensUnderThePointer) {
    Themed t;
    auto* box = t.add(new QCheckBox("Select All"), styles::select_all_cb_style());
    box->setFixedSize(140, 34);
    t.show();
    QTest::mouseMove(&t.window, QPoint(395, 195));
    // Sampled 6 px from the right edge, past the caption, so the background of the whole control
    // is tested and not the indicator.
    EXPECT_EQ(shot(box).pixelColor(box->width() - 6, 17), QColor("#1e293b"));
    QTest::mouseMove(box, QPoint(70, 17));
    EXPECT_EQ(shot(box).pixelColor(box->width() - 6, 17), QColor("#334155"));
}

TEST(ViewSheets, RestorePointTableSelectsInBlue) {
    Themed t;
    auto* frame = t.add(new QFrame, styles::table_container_style());
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(1, 1, 1, 1);
    auto* table = new QTableWidget(2, 3);
    table->setStyleSheet(styles::table_style());
    table->setHorizontalHeaderLabels({"Date & Time", "Description", "Type"});
    table->setShowGrid(false);
    table->setAlternatingRowColors(true);
    for (int r = 0; r < 2; ++r) {
        // Every cell needs an item: the rectangles below are looked up through items, and an empty
        // cell has none.
        for (int col = 0; col < 3; ++col) table->setItem(r, col, new QTableWidgetItem("x"));
    }
    layout->addWidget(table);
    t.show();
    table->selectRow(0);
    // visualItemRect answers in viewport coordinates, so the viewport is grabbed; an image of the
    // whole table would be shifted by its headers.
    const QImage image = shot(table->viewport());
    const QRect cell = table->visualItemRect(table->item(0, 1));
    // Near the cell's right edge, away from the short text at its left.
    EXPECT_EQ(image.pixelColor(cell.right() - 4, cell.center().y()), QColor("#2b7cff"));
    const QRect other = table->visualItemRect(table->item(1, 1));
    // The second row only has to differ from the selection colour, so its own shade can change
    // without breaking this test.
    EXPECT_NE(image.pixelColor(other.right() - 4, other.center().y()), QColor("#2b7cff"));
}

TEST(ViewSheets, DateEditorStateSheetReplacesTheEditSheetWhole) {
    test::ui_app();
    QDateEdit date;
    date.setCalendarPopup(true);
    // Starts from the full edit sheet, so that any of its rules still present after the next call
    // would be caught below.
    date.setStyleSheet(styles::get_edit_style());

    styles::update_date_edit_icon(&date, true);
    const QString active = date.styleSheet();
    EXPECT_TRUE(active.contains("color: #ffffff;"));
    EXPECT_TRUE(active.contains("image: url(:/assets/clock_white.svg);"));
    EXPECT_TRUE(active.contains("width: 28px;") && active.contains("width: 16px;") &&
                active.contains("font-size: 13px;"));
    styles::update_date_edit_icon(&date, true);
    EXPECT_EQ(date.styleSheet(), active) << "the same flag gives the same sheet";

    styles::update_date_edit_icon(&date, false);
    const QString inactive = date.styleSheet();
    EXPECT_TRUE(inactive.contains("color: #5a6478;"));
    EXPECT_TRUE(inactive.contains("image: url(:/assets/clock_grey.svg);"));
    EXPECT_FALSE(inactive.contains("clock_white"));
    for (const QString& sheet : {active, inactive}) {
        EXPECT_FALSE(sheet.contains("QTimeEdit")) << "no time-editor rules";
        EXPECT_FALSE(sheet.contains(":disabled")) << "no disabled rule";
        EXPECT_FALSE(sheet.contains("width: 8px;") || sheet.contains("width: 6px;"));
        // The calendar pop-up rules, as in the edit sheet.
        const QString edit = styles::get_edit_style();
        // Takes everything from the calendar rule to the end of the edit sheet; both state sheets
        // must end with exactly that text. The leading newline ties the match to a selector at the
        // start of a line.
        const QString calendar = edit.mid(edit.indexOf("\nQCalendarWidget {"));
        EXPECT_TRUE(sheet.endsWith(calendar));
    }
    styles::update_date_edit_icon(nullptr, true);  // nothing to style, nothing happens
}

TEST(ViewSheets, NeverFrequencyGreysTheTimeEditorAndDayBoxes) {
    Themed t;
    auto* time = t.add(new QTimeEdit, styles::get_edit_style());
    auto* day = t.add(new QCheckBox("Monday"), styles::checkbox_style());
    auto* date = t.add(new QDateEdit);
    date->setCalendarPopup(true);
    // The state sheet has no :disabled rule, so the grey checked below for this editor has to come
    // from its inactive text colour.
    styles::update_date_edit_icon(date, false);
    // The widgets are disabled before they are shown, so the first polish and paint already see
    // that state.
    date->setEnabled(false);
    time->setEnabled(false);
    day->setEnabled(false);
    t.show();
    EXPECT_EQ(time->palette().color(QPalette::Disabled, QPalette::Text), QColor("#5a6478"));
    EXPECT_EQ(day->palette().color(QPalette::Disabled, QPalette::WindowText), QColor("#5a6478"));
    EXPECT_EQ(date->palette().color(QPalette::Disabled, QPalette::Text), QColor("#5a6478"));
    EXPECT_EQ(left_middle(time, 3), QColor("#252b3d"));

    // The date editor's calendar pop-up keeps the calendar rules in either state.
    QCalendarWidget* calendar = date->calendarWidget();
    // The asserts guard the calls that follow, which would otherwise dereference a null pointer.
    ASSERT_NE(calendar, nullptr);
    // The pop-up is never opened, so polishing is requested by hand; without it the sheet's rules
    // might not have reached the calendar yet.
    calendar->ensurePolished();
    // Qt itself creates and names this child and the button below, so the lookups depend on Qt's
    // internal object names.
    auto* nav = calendar->findChild<QWidget*>("qt_calendar_navigationbar");
    ASSERT_NE(nav, nullptr);
    nav->ensurePolished();
    EXPECT_GE(nav->minimumHeight(), 40);
    auto* prev = calendar->findChild<QToolButton*>("qt_calendar_prevmonth");
    ASSERT_NE(prev, nullptr);
    prev->ensurePolished();
    EXPECT_EQ(prev->text(), QString::fromUtf8("❮"));
}
