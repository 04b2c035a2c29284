// Entry of the tray program.

#include "platform/app_logger.h"

int main() {
    quorvane::AppLogger::initialize();
    return 0;
}
