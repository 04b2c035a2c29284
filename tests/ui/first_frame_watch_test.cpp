#include "ui/first_frame_watch.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPaintEvent>
#include <QVBoxLayout>

#include "support/qt_wait.h"
#include "ui/ui_test_app.h"

using namespace quorvane;

namespace {

// Counts its paints: the last widget of the window to be painted.
class CountingLabel : public QLabel {
public:
    using QLabel::QLabel;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        QLabel::paintEvent(event);
    }
};

// The top-level's own paint event comes before its children's; the first
// frame is out only once the whole tree is painted.
TEST(FirstFrameWatch, FiresOnceAfterTheWholeWindowIsPainted) {
    test::ui_app();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new CountingLabel("first");
    auto* last = new CountingLabel("last");
    layout->addWidget(first);
    layout->addWidget(last);
    window.resize(300, 200);

    int calls = 0;
    int last_paints_at_call = -1;
    ui::FirstFrameWatch watch(&window, [&] {
        ++calls;
        last_paints_at_call = last->paints;
    });
    window.show();
    ASSERT_TRUE(test::wait_until([&] { return calls > 0; }));
    EXPECT_EQ(last_paints_at_call, 1);

    window.update();
    ASSERT_TRUE(test::wait_until([&] { return last->paints > 1; }));
    EXPECT_EQ(calls, 1);
}

}  // namespace
