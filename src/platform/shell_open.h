#pragma once
// Opening a web page or a file with the desktop's default handler
// (ShellExecute's "open"). Stand-in: `xdg-open`, started detached, since it
// may stay in the foreground for as long as the browser it starts runs.

#include <functional>
#include <string>

namespace quorvane::platform {

// Starts the default handler for `target` and does not wait for it. False
// when no handler could be started, or when `target` is empty or would read
// as an option.
bool open_with_default_handler(const std::string& target);

// Hands an address to the desktop's default handler; false when it could not.
// Windows and tabs that open addresses take one, so tests can record them.
using UrlOpener = std::function<bool(const std::string&)>;

}  // namespace quorvane::platform
