#pragma once

namespace quorvane {

// The notifier's entry: logging, the launch token, the one-per-user lock, then
// the tray until it quits. The process's exit status.
int tray_app();

}  // namespace quorvane
