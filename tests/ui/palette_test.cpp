/*
 * Checks the named colours, the way they are written into style sheets, and the small helpers that
 * build labels and page headings. The palette cases compare plain values and strings, so they
 * start no application; the widget cases call test::ui_app() first. The sheet case is a table of
 * templates with their expected text, which fixes the template syntax: "@name" gives a hex colour,
 * and "@name/number" gives an rgba() colour.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QLabel>
#include <QVBoxLayout>

#include <set>
#include <string>

#include "ui/palette.h"
#include "ui/ui_test_app.h"
#include "ui/widget_kit.h"

using namespace quorvane;

namespace {

TEST(Palette, NamesEachColourOnce) {
    std::set<std::string_view> names;
    std::set<std::uint32_t> values;
    for (const palette::NamedColour& entry : palette::all) {
        // insert().second is false for an entry already in the set, so a repeated name or value
        // fails at the entry that repeats it.
        EXPECT_TRUE(names.insert(entry.name).second) << entry.name.data();
        EXPECT_TRUE(values.insert(entry.colour.rgb).second) << entry.name.data() << " repeats a value";
    }
    ASSERT_NE(palette::find("accent"), nullptr);
    EXPECT_EQ(palette::find("accent")->rgb, palette::accent.rgb);
    EXPECT_EQ(palette::find("no_such_colour"), nullptr);
}

TEST(Palette, WritesColoursAsTheSheetsAndPaintersDid) {
    EXPECT_EQ(palette::accent.css(), "#2b7cff");
    EXPECT_EQ(palette::ribbon_bg.css(), "#1a2033");
    EXPECT_EQ(palette::update_all_hover.css(), "#005a9e");  // a leading zero digit stays
    EXPECT_EQ(palette::black.css(), "#000000");
    EXPECT_EQ(palette::success.color(), QColor("#10b981"));
    // The argument is the alpha from 0 to 255, so 40 is about 16 percent opaque.
    EXPECT_EQ(palette::success.color(40), QColor(16, 185, 129, 40));
    EXPECT_EQ(palette::ring_dot.color(), QColor(180, 190, 255));
}

TEST(Palette, SheetWritesOutEveryNamedColour) {
    // The number after "/" is copied as written, whether 0.9 or 40: @text_muted/0.9 is #94a3b8
    // split into 148, 163 and 184, followed by 0.9. A name is read to its end, so @success_pale is
    // not taken for @success followed by "_pale". With "/%1" the placeholder is kept, so that
    // arg() can fill it in afterwards.
    const struct {
        QString written;
        const char* expected;
    } cases[] = {
        {palette::sheet("QLabel { color: white; }"), "QLabel { color: white; }"},
        {palette::sheet("color: @text_muted;"), "color: #94a3b8;"},
        {palette::sheet("@accent"), "#2b7cff"},
        {palette::sheet("border: 1px solid @border_default; background: @page_bg"),
         "border: 1px solid #334155; background: #0f172a"},
        {palette::sheet("color: @text_muted/0.9;"), "color: rgba(148, 163, 184, 0.9);"},
        {palette::sheet("background-color: @black/40;"), "background-color: rgba(0, 0, 0, 40);"},
        {palette::sheet("stop:0 @success, stop:1 @success_pale)"), "stop:0 #10b981, stop:1 #6ee7b7)"},
        // "/" that starts no translucency is the sheet's own text.
        {palette::sheet("@accent/ x"), "#2b7cff/ x"},
        // A translucency filled in later.
        {palette::sheet("color: @white/%1;").arg(80), "color: rgba(255, 255, 255, 80);"},
        // Text beside the names is UTF-8, as the sources are.
        {palette::sheet("QToolButton { qproperty-text: \"❮\"; color: @accent; }"),
         "QToolButton { qproperty-text: \"❮\"; color: #2b7cff; }"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.written, QString::fromUtf8(c.expected));
}

TEST(WidgetKit, PlainLabelShowsMarkupAsTextAndTakesItsLook) {
    test::ui_app();
    // The label has no parent, so the test owns it and must delete it.
    std::unique_ptr<QLabel> bare(kit::plain_label("<b>R&amp;D</b>"));
    EXPECT_EQ(bare->textFormat(), Qt::PlainText);
    EXPECT_EQ(bare->text(), "<b>R&amp;D</b>");
    EXPECT_TRUE(bare->objectName().isEmpty());
    // Compared with a fresh QLabel, so the case holds whatever Qt's default alignment is.
    EXPECT_EQ(bare->alignment(), QLabel().alignment());
    EXPECT_TRUE(bare->styleSheet().isEmpty());

    QFont font("Segoe UI");
    // Half a point needs the floating-point setter, as setPointSize() takes whole numbers only.
    font.setPointSizeF(17.5);
    std::unique_ptr<QLabel> styled(kit::plain_label(
        "x",
        {.name = "PageTitle", .sheet = "color: red;", .alignment = Qt::AlignCenter, .font = font, .word_wrap = true}));
    EXPECT_EQ(styled->objectName(), "PageTitle");
    EXPECT_EQ(styled->styleSheet(), "color: red;");
    EXPECT_EQ(styled->alignment(), Qt::AlignCenter);
    EXPECT_EQ(styled->font().pointSizeF(), 17.5);
    EXPECT_TRUE(styled->wordWrap());
}

TEST(WidgetKit, PageHeadingAddsTheSubtitleOnlyWhenGiven) {
    test::ui_app();
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    kit::add_page_heading(layout, "Backup Drivers", "Select drivers to back up");
    kit::add_page_heading(layout, "Scan Result");
    // Two labels for the first heading and one for the second; an empty subtitle label would make
    // it four.
    ASSERT_EQ(layout->count(), 3);
    // The cast gives null if the item's widget is not a QLabel, so an index must name a label
    // before it is dereferenced.
    const auto label_at = [&](int i) { return qobject_cast<QLabel*>(layout->itemAt(i)->widget()); };
    EXPECT_EQ(label_at(0)->objectName(), "PageTitle");
    EXPECT_EQ(label_at(1)->objectName(), "PageSubtitle");
    EXPECT_EQ(label_at(1)->text(), "Select drivers to back up");
    EXPECT_EQ(label_at(2)->text(), "Scan Result");
    EXPECT_EQ(label_at(2)->textFormat(), Qt::PlainText);
}

}  // namespace
