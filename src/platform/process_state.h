#pragma once
// Whether a process is still alive, and which one is this.

#include <sys/types.h>

namespace quorvane::platform {

// True while the process runs; false once it has ended, also while it waits
// as a zombie for a parent that does not reap it.
bool process_is_running(pid_t pid);

// The id of the calling process.
pid_t current_process_id();

}  // namespace quorvane::platform
