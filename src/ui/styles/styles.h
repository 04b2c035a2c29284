#pragma once
// The style package: every style function under its own name. Callers include
// this header only, never a family header.

#include "ui/styles/common.h"        // IWYU pragma: export
#include "ui/styles/common_pages.h"  // IWYU pragma: export
#include "ui/styles/theme.h"         // IWYU pragma: export
