// Shows a window built like the main window's chrome, with the dark theme,
// on the current display, then saves a grab of it to argv[1] and prints the
// window-relative rectangles of its parts, one "name x y w h" per line.

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

#include "ui/app_ribbon.h"
#include "ui/bottom_ribbon.h"
#include "ui/fonts.h"
#include "ui/resources.h"
#include "ui/styles/styles.h"

#include "support/window_shot.h"

using namespace quorvane;

// Builds the window from plain widgets, applies the theme, waits until it is shown, then saves the
// picture and prints the rectangles. The exit code is 2 for a wrong argument count, 1 if the
// window does not show or the picture cannot be saved, and 0 otherwise; no rectangle is printed
// unless the picture was saved.
int main(int argc, char** argv) {
    ui::load_resources();
    QApplication app(argc, argv);
    ui::install_font_substitutions();
    // Checked after QApplication is built because it removes the Qt options it knows, such as
    // -platform, from argc and argv; only the picture's path should be left.
    if (argc != 2) {
        std::fprintf(stderr, "usage: ui_theme_shot <png>\n");
        return 2;
    }

    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setFixedSize(800, 400);
    auto* root = new QVBoxLayout(&window);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // The parts are created without a parent; adding them to a layout that belongs to a widget
    // hands them over to that widget.
    auto* title_bar = new QFrame();
    title_bar->setObjectName("TitleBar");
    title_bar->setFixedHeight(42);
    auto* title_layout = new QHBoxLayout(title_bar);
    auto* caption = new QLabel("Quorvane");
    caption->setObjectName("TitleLabel");
    auto* close = new QPushButton("✕");
    close->setObjectName("CloseButton");
    close->setFixedSize(34, 28);
    title_layout->addWidget(caption);
    title_layout->addStretch();
    title_layout->addWidget(close);

    auto* ribbon = new AppRibbon();
    auto* content = new QWidget();
    content->setObjectName("ContentArea");
    auto* content_layout = new QVBoxLayout(content);
    auto* button = new QPushButton("Start");
    button->setFixedSize(160, 40);
    content_layout->addWidget(button, 0, Qt::AlignCenter);

    auto* bottom = new QWidget();
    bottom->setObjectName("BottomRibbonContainer");
    auto* bottom_layout = new QVBoxLayout(bottom);
    bottom_layout->setContentsMargins(0, 0, 0, 0);
    auto* status = new BottomRibbon();
    bottom_layout->addWidget(status);
    status->set_status("Backup failed. Please try again.", "error");

    root->addWidget(title_bar);
    root->addWidget(ribbon);
    // Stretch 1 gives the content area the height that the other three parts leave of the 400
    // pixels.
    root->addWidget(content, 1);
    root->addWidget(bottom);

    styles::apply_dark_theme(&window);
    if (!test::show_and_settle(window)) return 1;

    if (!test::save_window_grab(window, argv[1])) return 1;
    // Rectangles are read only after the window has settled, since layouts place their widgets
    // when it is shown.
    test::print_rect("title_bar", title_bar, &window);
    test::print_rect("ribbon", ribbon, &window);
    test::print_rect("content", content, &window);
    test::print_rect("button", button, &window);
    test::print_rect("bottom", bottom, &window);
    test::print_rect("status_value", status->status_value(), &window);
    test::print_rect("status_title", status->status_title(), &window);
    return 0;
}
