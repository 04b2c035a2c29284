#pragma once
// The main window's slide-in menu: a 260-px panel with a "Menu" header and a
// painted close cross, then entries for Settings, the program's update check,
// the support, FAQ and home web pages, and the About tab. Every entry does its
// work first and then closes the panel. The window places it, slides it and
// owns the flag that says whether it is open; the panel only reads that flag.

#include <QFrame>
#include <QPushButton>
#include <QVariant>

#include <functional>
#include <string>

#include "platform/shell_open.h"

class QAction;
class QVBoxLayout;

namespace quorvane {

class Navigator;

// A push button that draws only a white 2-px cross, inset by 11 px on every
// side: no background, border, focus frame, hover or pressed look.
class CloseButton : public QPushButton {
    Q_OBJECT
public:
    static constexpr int CROSS_INSET = 11;
    explicit CloseButton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class RightSidebar : public QFrame {
    Q_OBJECT
public:
    static constexpr int PANEL_WIDTH = 260;
    static constexpr int HEADER_HEIGHT = 50;
    static constexpr int ICON_SIZE = 18;

    // Hands an address to the desktop's default handler; false when it could not.
    using UrlOpener = platform::UrlOpener;

    explicit RightSidebar(QWidget* parent = nullptr);

    // A text icon is a resource path, a QIcon is used as it is, anything else
    // leaves the action without an icon.
    QAction* create_action(const QString& text, const QVariant& icon, std::function<void()> slot);
    QPushButton* add_menu_item(QAction* action);
    QFrame* add_separator();

    void open_settings();
    void open_about();
    void open_check_updates();
    void _open_url(const std::string& url);
    void _close_sidebar();

    // Tests record the addresses instead of starting a browser.
    void set_url_opener(UrlOpener opener) { url_opener_ = std::move(opener); }

    QVBoxLayout* main_layout = nullptr;
    CloseButton* close_button = nullptr;

    // The panel's own sheet.

private:
    Navigator* main_window() const;
    // A menu entry that opens a page, as the page table routes it.
    void _open_page_route(std::string_view entry);

    UrlOpener url_opener_;
};

}  // namespace quorvane
