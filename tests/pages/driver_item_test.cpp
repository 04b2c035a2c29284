// The driver row and its badges, as the user sees and presses them.
#include "pages/driver_item.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

#include "app/window_fixture.h"

namespace quorvane {
namespace {

using nlohmann::json;

json record(const std::string& name = "Realtek PCIe GbE Family Controller") {
    return {{"device_id", "PCI\\VEN_10EC&DEV_8168\\01"},
            {"device_name", name},
            {"category", "Network"},
            {"installed_version", "10.1"},
            {"latest_version", "10.6"},
            {"update_status", "outdated"}};
}

// Shown inside a widget of the window's width, so the layout places everything.
struct Shown {
    QApplication& app = test::qt_app();  // before the widget member
    QWidget host;
    DriverItem* row;
    Shown(json data, bool outdated, bool whql) {
        row = new DriverItem(std::move(data), outdated, whql, &host);
        host.resize(900, 76);
        row->resize(900, 76);
        host.show();
        test::settle_layout(host);
    }
};

TEST(DriverItem, WhatARowShowsFollowsItsSectionAndCertification) {
    struct Case {
        bool outdated, whql;
        bool checkbox, button, whql_badge, uptodate_badge;
        const char* kind;
        const char* versions;
    } cases[] = {
        {true, true, true, true, true, false, "Available:", "10.1 \u2192 10.6"},
        {true, false, true, true, false, false, "Available:", "10.1 \u2192 10.6"},
        {false, true, false, false, false, true, "Current:", "10.6"},
        {false, false, false, false, false, true, "Current:", "10.6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.outdated ? "outdated" : "up to date") + (c.whql ? ", certified" : ""));
        Shown shown(record(), c.outdated, c.whql);
        DriverItem& row = *shown.row;
        EXPECT_EQ(row.checkbox->isVisible(), c.checkbox);
        EXPECT_EQ(row.update_button() != nullptr && row.update_button()->isVisible(), c.button);
        EXPECT_EQ(row.whql_badge() != nullptr && row.whql_badge()->isVisible(), c.whql_badge);
        EXPECT_EQ(row.uptodate_badge() != nullptr && row.uptodate_badge()->isVisible(), c.uptodate_badge);
        EXPECT_EQ(row.version_label()->text(), QString::fromUtf8(c.kind));
        EXPECT_EQ(row.version_value()->text(), QString::fromUtf8(c.versions));
        EXPECT_EQ(row.height(), 76);
        if (c.uptodate_badge) {
            EXPECT_GT(row.uptodate_badge()->geometry().left(), 700) << "at the row's right end";
        }
    }
}

TEST(DriverItem, NamesAreShortenedPlainAndWholeInTheTooltip) {
    const QString hundred(100, QChar('n'));
    EXPECT_EQ(DriverItem::get_display_name(hundred), hundred);
    EXPECT_EQ(DriverItem::get_display_name(hundred + "x"), QString(97, QChar('n')) + "...");
    EXPECT_EQ(DriverItem::get_display_name(QString()), QString());
    // Code points, not UTF-16 units: a name of 101 astral characters keeps 97 of them.
    const QString astral = QString::fromUcs4(std::u32string(101, U'\U0001F5A5').c_str());
    EXPECT_EQ(DriverItem::get_display_name(astral).toUcs4().size(), 100);

    json odd = record("<b>Bold</b> & <i>co</i>");
    odd["installed_version"] = nullptr;
    Shown shown(odd, true, false);
    EXPECT_EQ(shown.row->name_label()->text(), "<b>Bold</b> & <i>co</i>");
    EXPECT_EQ(shown.row->name_label()->textFormat(), Qt::PlainText);
    EXPECT_EQ(shown.row->version_value()->text(), QString::fromUtf8(" \u2192 10.6")) << "an empty installed version";
    QTextDocument tip;
    tip.setHtml(shown.row->name_label()->toolTip());
    EXPECT_EQ(tip.toPlainText(), "<b>Bold</b> & <i>co</i>") << "the tooltip shows the name, not its markup";
}

// Records what each press opens, in place of the cards and the notice, and
// what the row asks for.
struct Recorder {
    std::vector<std::string> calls;
    std::vector<json> updates;
    Recorder() {
        DriverItem::set_detail_opener({[this](QWidget*, const json&, bool outdated) -> QWidget* {
                                           calls.push_back(outdated ? "outdated card" : "up-to-date card");
                                           return nullptr;
                                       },
                                       [this](QWidget*) {
                                           calls.push_back("notice");
                                           return true;
                                       }});
    }
    ~Recorder() { DriverItem::set_detail_opener({}); }
    void listen(DriverItem& row) {
        QObject::connect(&row, &DriverItem::update_clicked, [this](const json& data) { updates.push_back(data); });
    }
};

TEST(DriverItem, EachPressLeadsWhereItShould) {
    test::qt_app();
    struct Case {
        const char* name;
        bool outdated;
        std::function<void(DriverItem&)> press;
        std::vector<std::string> calls;
        int updates;
    } cases[] = {
        {"left on the name",
         true,
         [](DriverItem& r) { QTest::mouseClick(r.name_label(), Qt::LeftButton); },
         {"outdated card"},
         0},
        {"left on the icon, up to date",
         false,
         [](DriverItem& r) { QTest::mouseClick(r.icon_label(), Qt::LeftButton); },
         {"up-to-date card"},
         0},
        {"left on the badge",
         true,
         [](DriverItem& r) { QTest::mouseClick(r.whql_badge(), Qt::LeftButton); },
         {"outdated card"},
         0},
        {"right button", true, [](DriverItem& r) { QTest::mouseClick(r.name_label(), Qt::RightButton); }, {}, 0},
        {"middle button", false, [](DriverItem& r) { QTest::mouseClick(r.name_label(), Qt::MiddleButton); }, {}, 0},
        {"the check box", true, [](DriverItem& r) { QTest::mouseClick(r.checkbox, Qt::LeftButton); }, {}, 0},
        // The notice is the page's to ask.
        {"Update", true, [](DriverItem& r) { r.update_button()->click(); }, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder recorder;
        Shown shown(record(), c.outdated, true);
        recorder.listen(*shown.row);
        c.press(*shown.row);
        EXPECT_EQ(recorder.calls, c.calls);
        ASSERT_EQ(static_cast<int>(recorder.updates.size()), c.updates);
        if (c.updates) {
            EXPECT_EQ(recorder.updates[0], shown.row->driver_data);
        }
        if (std::string(c.name) == "the check box") {
            EXPECT_TRUE(shown.row->checkbox->isChecked());
        }
    }
}

// Pixel probes of the two painted badges, drawn on their own.
TEST(DriverItem, BadgesPaintTheirShapesInTheirColours) {
    test::qt_app();
    auto near = [](QColor a, const char* hex, int tolerance = 6) {
        const QColor b(hex);
        return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
               std::abs(a.blue() - b.blue()) <= tolerance && a.alpha() > 240;
    };
    WHQLBadge whql;
    EXPECT_EQ(whql.size(), QSize(105, 26));
    const QImage w = whql.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_TRUE(near(w.pixelColor(97, 20), "#142B49")) << "body";
    EXPECT_TRUE(near(w.pixelColor(15, 5), "#3B82F6")) << "medal disc";
    EXPECT_TRUE(near(w.pixelColor(11, 21), "#3B82F6")) << "medal tails";
    EXPECT_TRUE(near(w.pixelColor(15, 22), "#142B49")) << "the notch between the tails";
    EXPECT_EQ(w.pixelColor(0, 0).alpha(), 0) << "outside the pointed end";
    EXPECT_EQ(w.pixelColor(104, 25).alpha(), 0);

    UptodateBadge up;
    EXPECT_EQ(up.size(), QSize(100, 30));
    const QImage u = up.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_TRUE(near(u.pixelColor(95, 15), "#073B32")) << "pill";
    EXPECT_TRUE(near(u.pixelColor(17, 8), "#10C99A")) << "disc";
    EXPECT_TRUE(near(u.pixelColor(16, 18), "#FFFFFF", 40)) << "tick";
    EXPECT_EQ(u.pixelColor(1, 1).alpha(), 0) << "outside the round corner";
    int text = 0;
    for (int x = 32; x < 93; ++x)
        for (int y = 0; y < 30; ++y) text += near(u.pixelColor(x, y), "#42E8BE", 30);
    EXPECT_GT(text, 30) << "the text in its colour";
}

}  // namespace
}  // namespace quorvane
