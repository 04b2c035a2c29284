// Entry of the crash reporter.

#include "platform/app_logger.h"

int main() {
    quorvane::AppLogger::initialize();
    return 0;
}
