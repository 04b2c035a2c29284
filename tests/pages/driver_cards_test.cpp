// The installation notice and the two in-window driver cards, offscreen, over
// a stand-in main window of the real size.
#include "pages/driver_cards.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

#include "app/window_fixture.h"
#include "pages/installation_dialog.h"
#include "support/text_fit.h"
#include "ui/styles/theme.h"

namespace quorvane {
namespace {

using nlohmann::json;
using test::qt_app;
using test::wait_until;

// A top-level window of the main window's size that counts what reaches it,
// with a button where the title bar's buttons sit.
class HostWindow : public QWidget {
public:
    HostWindow() {
        setFixedSize(1100, 640);
        beneath = new QPushButton(QStringLiteral("beneath"), this);
        beneath->setGeometry(0, 0, 1100, 640);
        QObject::connect(beneath, &QPushButton::clicked, [this] { ++clicks_beneath; });
        show();
        beneath->setFocus();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(this));
    }
    QPushButton* beneath;
    int clicks_beneath = 0;
    int presses = 0;
    int keys = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

// A stored row as the results list reads it.
json stored_row() {
    return {{"device_name", "Realtek High Definition Audio"},
            {"category", "Audio inputs and outputs"},
            {"installed_version", "6.0.9000.1"},
            {"latest_version", "6.0.9381.1"},
            {"driver_date", "01-02-2021"},
            {"update_date", "15-06-2023"},
            {"publisher", "Realtek"},
            {"update_status", "outdated"},
            {"device_id", "HDAUDIO\\FUNC_01"},
            {"is_outdated", true}};
}

std::vector<QString> texts(QLabel* const* labels, int n) {
    std::vector<QString> out;
    for (int i = 0; i < n; ++i) out.push_back(labels[i]->text());
    return out;
}

TEST(DriverCards, FallbacksOfBothCards) {
    qt_app();
    HostWindow window;
    json nulls = stored_row();
    for (const char* key : {"device_name", "installed_version", "latest_version", "driver_date", "publisher"})
        nulls[key] = nullptr;
    nulls["update_date"] = "";
    nulls["category"] = "";
    json named = json::object({{"name", "From name"}});
    json markup = stored_row();
    markup["device_name"] = "<b>Bold</b>\nnext <img src=\"file:///etc/passwd\">";
    const json none = nullptr;
    const json stored = stored_row();
    // What the two cards show beside the title: the outdated card's subtitle, five
    // values and status; the up-to-date card's caption and three values.
    struct Shown {
        QString subtitle;
        std::vector<QString> outdated_values;
        QString status;
        QString caption;
        std::vector<QString> current_values;
    };
    const Shown defaults{"CATEGORY: HARDWARE COMPONENT",
                         {"N/A", "N/A", "N/A", "N/A", "N/A"},
                         "STATUS: OUTDATED (ACTION REQUIRED)",
                         "HARDWARE COMPONENT",
                         {"1.0.0.0", "Not Available", "Standard System"}};
    const Shown from_row{"CATEGORY: AUDIO INPUTS AND OUTPUTS",
                         {"6.0.9000.1", "6.0.9381.1", "01-02-2021", "15-06-2023", "Realtek"},
                         "STATUS: OUTDATED (OUTDATED)",
                         "AUDIO INPUTS AND OUTPUTS",
                         {"6.0.9000.1", "01-02-2021", "Realtek"}};
    const Shown empty{"CATEGORY: ", {"", "", "", "", ""}, "STATUS: OUTDATED (OUTDATED)", "", {"", "", ""}};
    const struct {
        const char* name;
        const json* row;
        QString title;
        const Shown& shown;
    } cases[] = {
        {"no row", nullptr, "Unknown Driver", defaults},
        {"a null row", &none, "Unknown Driver", defaults},
        {"a stored row", &stored, "Realtek High Definition Audio", from_row},
        {"nulls show empty", &nulls, "Unknown Driver", empty},
        {"the name entry", &named, "From name", defaults},
        {"markup is text", &markup, "<b>Bold</b> next <img src=\"file:///etc/passwd\">", from_row},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DriverInfoModal outdated(&window, c.row);
        EXPECT_EQ(outdated.name_label->text(), c.title);
        EXPECT_EQ(outdated.name_label->textFormat(), Qt::PlainText);
        EXPECT_EQ(outdated.subtitle_label->text(), c.shown.subtitle);
        EXPECT_EQ(texts(outdated.value_labels, 5), c.shown.outdated_values);
        EXPECT_EQ(outdated.status_label->text(), c.shown.status);
        DriverUpToDateModal current(&window, c.row);
        EXPECT_EQ(current.name_label->text(), c.title);
        EXPECT_EQ(current.name_label->textFormat(), Qt::PlainText);
        EXPECT_EQ(current.category_label->text(), c.shown.caption);
        EXPECT_EQ(texts(current.value_labels, 3), c.shown.current_values);
    }
}

struct CardKind {
    const char* name;
    std::function<DriverCardBase*(QWidget*)> make;
    QSize size;
    QPoint corner;
};

const CardKind CARD_KINDS[] = {
    {"outdated", [](QWidget* w) { return new DriverInfoModal(w, nullptr); }, {500, 380}, {300, 130}},
    {"up to date", [](QWidget* w) { return new DriverUpToDateModal(w, nullptr); }, {650, 400}, {225, 120}},
};

TEST(DriverCards, CoverTheWindowAndKeepClicksKeysAndFocusInside) {
    qt_app();
    for (const CardKind& kind : CARD_KINDS) {
        SCOPED_TRACE(kind.name);
        HostWindow window;
        DriverCardBase* card = kind.make(&window);
        ASSERT_TRUE(card->isVisible());
        EXPECT_EQ(card->geometry(), QRect(0, 0, 1100, 640));
        EXPECT_EQ(card->card->size(), kind.size);
        EXPECT_EQ(card->card->pos(), kind.corner);
        EXPECT_FALSE(card->isWindow());
        EXPECT_TRUE(card->card->isAncestorOf(QApplication::focusWidget())) << "the card has the keyboard focus";

        // The dimmed area, the card's header and its body: nothing beneath hears of it.
        const QPoint header = kind.corner + QPoint(kind.size.width() / 2, 20);
        const QPoint body = kind.corner + QPoint(10, kind.size.height() - 10);
        for (const QPoint& at : {QPoint(5, 5), QPoint(1090, 20), QPoint(60, 400), header, body}) {
            QWidget* target = card->childAt(at) ? card->childAt(at) : card;
            QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(card, at));
            QTest::mouseDClick(target, Qt::LeftButton, {}, target->mapFrom(card, at));
        }
        EXPECT_EQ(window.clicks_beneath, 0);
        EXPECT_EQ(window.presses, 0);

        for (int i = 0; i < 7; ++i) {
            QTest::keyClick(QApplication::focusWidget(), i % 3 == 2 ? Qt::Key_Backtab : Qt::Key_Tab);
            ASSERT_TRUE(card->card->isAncestorOf(QApplication::focusWidget())) << "Tab " << i;
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A);
        EXPECT_TRUE(card->isVisible()) << "no key closes it";
        EXPECT_EQ(window.keys, 0);

        card->close_button()->click();
        EXPECT_FALSE(card->isVisible());
        QTest::mouseClick(window.beneath, Qt::LeftButton);
        EXPECT_EQ(window.clicks_beneath, 1) << "the window takes clicks again";
        delete card;
    }
}

TEST(DriverCards, DoneClosesTheUpToDateCardAndALongNameKeepsTheCardSize) {
    qt_app();
    HostWindow window;
    json row = stored_row();
    row["device_name"] = std::string(20, 'W') + " " + std::string(300, 'x');
    DriverInfoModal outdated(&window, &row);
    DriverUpToDateModal current(&window, &row);
    EXPECT_EQ(outdated.card->size(), CARD_KINDS[0].size);
    EXPECT_EQ(current.card->size(), CARD_KINDS[1].size);
    EXPECT_FALSE(outdated.name_label->wordWrap());
    EXPECT_EQ(outdated.name_label->text().size(), 321) << "not shortened";
    EXPECT_TRUE(outdated.close_button()->isVisible());
    EXPECT_LE(outdated.close_button()->geometry().right(), outdated.card->width());
    EXPECT_TRUE(current.name_label->wordWrap());
    current.done_btn->click();
    EXPECT_FALSE(current.isVisible());
}

// Runs `act` on the notice once it is up, then exec()s it.
std::pair<int, int> run_notice(const std::function<void(InstallNoticeDialog&)>& act, QWidget* parent) {
    InstallNoticeDialog notice(parent);
    QSignalSpy accepted(&notice, &QDialog::accepted);
    QTimer::singleShot(0, &notice, [&] {
        EXPECT_TRUE(wait_until([&] { return notice.isVisible(); }));
        act(notice);
    });
    const int code = notice.exec();
    return {code, static_cast<int>(accepted.count())};
}

TEST(InstallNotice, EnterAcceptsEveryOtherEndingDeclines) {
    qt_app();
    test::clear_quit_request();
    HostWindow window;
    const struct {
        const char* name;
        std::function<void(InstallNoticeDialog&)> act;
        int code;
    } cases[] = {
        {"Enter at once", [](InstallNoticeDialog& d) { QTest::keyClick(&d, Qt::Key_Return); }, QDialog::Accepted},
        {"the accept button", [](InstallNoticeDialog& d) { d.accept_btn->click(); }, QDialog::Accepted},
        {"Escape", [](InstallNoticeDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, QDialog::Rejected},
        {"Cancel update", [](InstallNoticeDialog& d) { d.decline_btn->click(); }, QDialog::Rejected},
        {"the close cross", [](InstallNoticeDialog& d) { d.close_btn->click(); }, QDialog::Rejected},
        {"a close request", [](InstallNoticeDialog& d) { d.close(); }, QDialog::Rejected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [code, accepted] = run_notice(c.act, &window);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(accepted, c.code == QDialog::Accepted ? 1 : 0);
    }
}

TEST(InstallNotice, FixedFramelessAndTitledWithTheProductName) {
    qt_app();
    HostWindow window;
    InstallNoticeDialog notice(&window);
    EXPECT_EQ(notice.windowTitle(), "Installation Notice");
    EXPECT_EQ(notice.findChild<QLabel*>("windowTitle")->text(), "Quorvane");
    // 600 px wide and never resized; as tall as its warnings need, 300 px at least.
    EXPECT_EQ(notice.minimumSize(), notice.maximumSize());
    EXPECT_EQ(notice.width(), 600);
    EXPECT_GE(notice.height(), 300);
    EXPECT_TRUE(notice.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(notice.isModal());
    EXPECT_TRUE(notice.accept_btn->isDefault());
    EXPECT_EQ(notice.findChildren<QLabel*>("message").size(), 5);
}

// Under the program's theme every warning shows whole, above both buttons with their whole texts.
TEST(InstallNotice, ShowsEveryWarningAndBothButtonsWhole) {
    qt_app();
    HostWindow window;
    styles::apply_dark_theme(&window);
    InstallNoticeDialog notice(&window);
    notice.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&notice));
    ASSERT_TRUE(test::settle_layout(notice));
    EXPECT_TRUE(test::cut_labels(&notice).empty()) << test::joined(test::cut_labels(&notice));
    for (const QPushButton* button : {notice.accept_btn, notice.decline_btn}) {
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_EQ(button->height(), 36);
        EXPECT_GE(button->width(), button->sizeHint().width());
        EXPECT_TRUE(notice.rect().contains(QRect(button->mapTo(&notice, QPoint(0, 0)), button->size())));
    }
}

// Quick Update goes to the page only after the notice is accepted; a decline leaves the card open.
TEST(DriverCards, QuickUpdateWithoutAPageOnlyClosesAfterAcceptance) {
    qt_app();
    test::clear_quit_request();
    HostWindow window;
    DriverInfoModal card(&window, nullptr);
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "accepted" : "declined");
        QTimer::singleShot(0, &window, [accept] {
            ASSERT_TRUE(wait_until([] { return QApplication::activeModalWidget() != nullptr; }));
            auto* notice = qobject_cast<InstallNoticeDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(notice, nullptr);
            (accept ? notice->accept_btn : notice->decline_btn)->click();
        });
        card.quick_update_btn->click();
        EXPECT_EQ(card.isVisible(), !accept);
    }
}

}  // namespace
}  // namespace quorvane
