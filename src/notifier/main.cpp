// Entry of the tray program.

#include "base/app_logger.h"

int main() {
    quorvane::AppLogger::initialize();
    return 0;
}
