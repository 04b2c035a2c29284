// Entry of the tray program.

#include "notifier/tray_app.h"

int main() { return quorvane::tray_app(); }
