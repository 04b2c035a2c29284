// The baselines of the start-up and memory benchmarks: a bare Qt Widgets
// program that shows an empty 1100 x 640 window and ends once its first frame
// is flushed to the screen (the main program's marker fires at the same point).
//   --label  the window shows one text label in the main program's face
//            (the same family substitutions), so font set-up is counted too
//   --stay   it keeps running after the first frame (for the memory benchmark)

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <cstring>

#include "ui/first_frame_watch.h"

int main(int argc, char* argv[]) {
    bool label = false;
    bool stay = false;
    for (int i = 1; i < argc; ++i) {
        label = label || std::strcmp(argv[i], "--label") == 0;
        stay = stay || std::strcmp(argv[i], "--stay") == 0;
    }
    QApplication app(argc, argv);
    QWidget window;
    if (label) {
        QFont::insertSubstitutions("Segoe UI", {"FreeSans", "DejaVu Sans", "Noto Color Emoji"});
        auto* text = new QLabel("Quorvane keeps your drivers current", &window);
        text->setFont(QFont("Segoe UI", 11));
        (new QVBoxLayout(&window))->addWidget(text);
    }
    quorvane::ui::FirstFrameWatch watch(&window, [stay] {
        std::fputs("first-frame\n", stderr);
        std::fflush(stderr);
        if (!stay) QApplication::exit(0);
    });
    window.resize(1100, 640);
    window.show();
    return app.exec();
}
