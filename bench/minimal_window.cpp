// The baseline of the start-up benchmark: a bare Qt Widgets program that shows
// an empty 1100 x 640 window and ends at its first frame.

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <cstdio>

namespace {
class FirstFrame : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            std::fputs("first-frame\n", stderr);
            std::fflush(stderr);
            QApplication::exit(0);
        }
        return false;
    }
};
}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    FirstFrame watch;
    window.installEventFilter(&watch);
    window.resize(1100, 640);
    window.show();
    return app.exec();
}
