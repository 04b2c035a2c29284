#pragma once
// The embedded picture tree (":/assets/...") and the icon glyph font.

namespace quorvane::ui {

// Registers the compiled tree with Qt; safe to call more than once. The
// programs call it first thing, before any window or picture exists.
void load_resources();

}  // namespace quorvane::ui
