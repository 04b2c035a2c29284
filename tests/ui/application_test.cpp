#include "ui/application.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QWidget>

#include <stdexcept>

#include "core/crash_hook.h"
#include "ui/ui_test_app.h"

namespace quorvane {
namespace {

// Throws from its first press only.
class ThrowingWidget : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override {
        if (++presses == 1) throw std::runtime_error("handler failed");
    }
};

TEST(QuorvaneApplication, AnErrorFromAHandlerReachesTheReporterAndTheLoopGoesOn) {
    ASSERT_NE(qobject_cast<QuorvaneApplication*>(&test::ui_app()), nullptr);
    std::vector<std::string> reported;
    QuorvaneApplication::set_error_reporter(
        [&](std::exception_ptr error) { reported.push_back(describe_exception(error).message); });
    ThrowingWidget widget;
    for (int i = 0; i < 2; ++i) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&widget, &press);
    }
    QuorvaneApplication::set_error_reporter({});
    EXPECT_EQ(widget.presses, 2);
    EXPECT_EQ(reported, std::vector<std::string>{"handler failed"});
}

}  // namespace
}  // namespace quorvane
