#include "platform/user_rights.h"

#include <unistd.h>

#include "platform/environment.h"

namespace quorvane::platform {

bool is_user_admin() {
    if (auto sim = environment_folder("QRVN_SIM_ADMIN")) return *sim == "1";
    return ::geteuid() == 0;
}

}  // namespace quorvane::platform
