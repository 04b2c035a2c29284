// Shows four progress rings (0 %, 25 %, 100 % and the "Start" caption at 40)
// on the current display, saves a grab of the window to argv[1] and prints
// the window-relative rectangle of each ring, one "name x y w h" per line.

#include <QApplication>
#include <QHBoxLayout>

#include <cstdio>

#include "ui/circular_progress_ring.h"
#include "ui/fonts.h"
#include "ui/resources.h"

#include "support/window_shot.h"

using namespace quorvane;

int main(int argc, char** argv) {
    ui::load_resources();
    QApplication app(argc, argv);
    ui::install_font_substitutions();
    if (argc != 2) {
        std::fprintf(stderr, "usage: ring_shot <png>\n");
        return 2;
    }

    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setObjectName("ContentArea");
    window.setStyleSheet("QWidget#ContentArea { background-color: #212840; }");
    window.setFixedSize(1140, 295);
    auto* row = new QHBoxLayout(&window);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);

    struct RingCase {
        const char* name;
        double value;
        const char* text;
    };
    const RingCase cases[] = {{"ring_zero", 0, nullptr},
                              {"ring_quarter", 25, nullptr},
                              {"ring_full", 100, nullptr},
                              {"ring_start", 40, "Start"}};
    std::vector<CircularProgressRing*> rings;
    for (const RingCase& s : cases) {
        auto* ring = new CircularProgressRing;
        ring->setValue(s.value);
        if (s.text) ring->setText(s.text);
        row->addWidget(ring);
        rings.push_back(ring);
    }

    if (!test::show_and_settle(window)) return 1;
    if (!test::save_window_grab(window, argv[1])) return 1;
    for (std::size_t i = 0; i < rings.size(); ++i) test::print_rect(cases[i].name, rings[i], &window);
    return 0;
}
