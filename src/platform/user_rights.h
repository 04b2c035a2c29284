#pragma once
// Whether the user runs with administrator rights.

namespace quorvane::platform {

// True when the process may change the machine's drivers. The stand-in answers
// from the effective user (root), unless QRVN_SIM_ADMIN ("1" or "0") says otherwise
// for the simulated machine.
bool is_user_admin();

}  // namespace quorvane::platform
