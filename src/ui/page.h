#pragma once
// How the shell and its pages meet: every page of the window's stack is a
// Page, whose signals the window connects by type, and the window is a
// Navigator, which a page reaches as its top-level window. A page holds the
// store, the status line and the backend client it was built with.

#include <QWidget>

#include <deque>
#include <functional>
#include <vector>

class QLayout;
class QStackedWidget;

namespace quorvane {

class APIClient;
class BottomRibbon;
class Database;
struct StatusMessage;

// What the main window offers the pages, panels and dialogs inside it.
class Navigator {
public:
    virtual ~Navigator() = default;

    // Animated switch to a slot of the page stack.
    virtual void switch_page(int index) = 0;
    // Opens the program's update check, or raises it when it is open.
    virtual void open_check_updates() = 0;
    // Slides the right menu panel in or out.
    virtual void toggle_right_sidebar() = 0;
    virtual bool right_sidebar_open() const = 0;
    // Brings the Scan slot in, as the Overview's scan button does.
    virtual void show_scan_view() = 0;
    // The page stack (slot index = AppPages value), or null before it exists.
    virtual QStackedWidget* page_stack() const = 0;
};

// The navigator of the window `widget` sits in, or null when that window is none.
Navigator* navigator_of(const QWidget* widget);

class Page : public QWidget {
    Q_OBJECT
public:
    explicit Page(QWidget* parent = nullptr);
    Page(Database* database, BottomRibbon* bottom_ribbon, APIClient* api_client, QWidget* parent = nullptr);

    // Hands the message to the status line; a page built without one shows nothing.
    void set_bottom_status(const StatusMessage& message);

    // A page that runs driver scans starts a fresh one here and reports its end
    // through `auto_scan_finished` once asked to; the others offer none.
    virtual bool offers_scan() const { return false; }
    virtual void start_scan() {}

    // The window waits for the end of the scan it started: the next end of a
    // scan (into results or into failure) is reported once.
    void await_auto_scan_end() { awaiting_auto_scan_end_ = true; }
    bool awaiting_auto_scan_end() const { return awaiting_auto_scan_end_; }

    Navigator* navigator() const { return navigator_of(this); }

    // Polishes the hidden page and lays it out at `size`, the size it will
    // have in the stack: joining the shown stack then costs the frame little.
    void prepare_to_join(const QSize& size);

    // How a page whose build is long is built: at once (a page built on its
    // own), or in parts the window runs one a turn.
    enum class Build { AtOnce, InParts };
    // Runs the next part of a page built in parts; true while more are left.
    bool build_next_part();

    // Empties a page's layout for its next view: widgets are hidden and deleted
    // later (one of them may be running the click that led here), nested layouts
    // emptied and dropped, spacings dropped.
    static void clear_layout(QLayout* layout);

    // What the page was built with; any of them may be null.
    Database* database = nullptr;
    BottomRibbon* bottom_ribbon = nullptr;
    APIClient* api_client = nullptr;

signals:
    void busy_changed(bool busy);
    void scan_clicked();
    void auto_scan_finished();

protected:
    // Called by a scanning page whenever its scan has ended.
    void report_scan_end();
    // A page whose build is long gives its later parts here, in order: built
    // at once, they run now.
    void build_later(Build build, std::vector<std::function<void()>> parts);

private:
    bool awaiting_auto_scan_end_ = false;
    std::deque<std::function<void()>> later_parts_;
};

}  // namespace quorvane
