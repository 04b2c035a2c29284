#pragma once
// The desktop session asking the program to end (on Windows the session's end;
// here SIGTERM, which a session manager sends every program as it logs out).
// The request is only noted; the program ends itself the way it normally quits.

namespace quorvane::platform {

// Starts noting the requests, once per process, and returns a descriptor that is
// readable while one waits. Throws std::system_error when it cannot be set up.
int session_end_requests();

// Takes the waiting requests; true when there was one.
bool take_session_end_request();

}  // namespace quorvane::platform
