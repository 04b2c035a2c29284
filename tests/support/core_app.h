#pragma once
// The test program's QCoreApplication: the one there is, or one made now and
// kept, so cases that run one after another in a process never make a second.

#include <QCoreApplication>

namespace quorvane::test {

inline QCoreApplication& core_app() {
    if (QCoreApplication* existing = QCoreApplication::instance()) return *existing;
    static int argc = 1;
    static char name[] = "quorvane_test";
    static char* argv[] = {name, nullptr};
    return *new QCoreApplication(argc, argv);
}

}  // namespace quorvane::test
