#pragma once
// The end of the simulated desktop session when a scheduled restart falls due.
//
// "shutdown /r /t N" records, beside "pending_restart", machine.json's
//   "session_end": {token, due (epoch ms), programs: [{pid, start}]}
// where the programs are the owners of the root's windows at that moment, and
// starts a watcher of its own ("winsim session-end <token>") that lives apart
// from the caller. When the restart falls due, as Windows does, the watcher asks
// each of those programs still running to close (SIGTERM, this platform's end of
// the session), ends those still there after kGraceSeconds, records the restart
// ("restarts": [{time, comment}]) and clears the pending one. "shutdown /a", or
// a root that has gone, ends the watcher with nothing done. Either outcome is a
// line of winsim.log: command "session_end" or "session_end_aborted".

#include <string>

#include <nlohmann/json.hpp>

#include "sim_machine.h"

namespace quorvane::winsim {

// The schedule to keep beside a new pending restart of `seconds`.
nlohmann::json schedule_session_end(int seconds);

// Starts the watcher of a schedule kept in machine.json; it outlives this process.
void start_session_end_watcher(const std::string& token);

// The watcher's own run; returns its exit status.
int watch_session_end(const std::string& token);

}  // namespace quorvane::winsim
