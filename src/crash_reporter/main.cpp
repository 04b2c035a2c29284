// Entry of the crash reporter.

#include "base/app_logger.h"

int main() {
    quorvane::AppLogger::initialize();
    return 0;
}
