#pragma once
// The style package: every style function under its own name. Callers include
// this header only, never a family header.

#include "ui/styles/chrome.h"                   // IWYU pragma: export
#include "ui/styles/cleaner_page.h"             // IWYU pragma: export
#include "ui/styles/common.h"                   // IWYU pragma: export
#include "ui/styles/common_pages.h"             // IWYU pragma: export
#include "ui/styles/dialogs.h"                  // IWYU pragma: export
#include "ui/styles/driver_settings_page.h"     // IWYU pragma: export
#include "ui/styles/driver_widgets_styles.h"    // IWYU pragma: export
#include "ui/styles/general_settings_page.h"    // IWYU pragma: export
#include "ui/styles/overview_page.h"            // IWYU pragma: export
#include "ui/styles/restore_settings_page.h"    // IWYU pragma: export
#include "ui/styles/scan_page.h"                // IWYU pragma: export
#include "ui/styles/scheduler_settings_page.h"  // IWYU pragma: export
#include "ui/styles/theme.h"                    // IWYU pragma: export
