#pragma once
// Pointer state one widget case must not hand to the next: a mouse button a case
// pressed and never released. QTest keeps it held, turns every later move into a
// drag and so never hovers anything again.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

namespace quorvane::test {

inline void reset_pointer() {
    struct Sink : QWidget {
        void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
    } sink;
    for (const Qt::MouseButton button :
         {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton, Qt::BackButton, Qt::ForwardButton}) {
        if (QTestPrivate::qtestMouseButtons.testFlag(button)) QTest::mouseRelease(&sink, button);
    }
    QApplication::processEvents();
}

// Resets the pointer after every case of the program; the widget tests'
// application installs it once.
inline void reset_pointer_after_each_case() {
    struct Reset : ::testing::EmptyTestEventListener {
        void OnTestEnd(const ::testing::TestInfo&) override { reset_pointer(); }
    };
    static const bool installed = [] {
        ::testing::UnitTest::GetInstance()->listeners().Append(new Reset);
        return true;
    }();
    (void)installed;
}

}  // namespace quorvane::test
