#include "platform/session_end.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <system_error>

namespace quorvane::platform {
namespace {

// A pipe that lives as long as the process: the handler may run at any moment
// until the very end.
int g_pipe[2] = {-1, -1};

// Only what is safe in a signal handler: one write, errno kept.
void on_terminate(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);  // a full pipe has one waiting already
    errno = saved;
}

}  // namespace

int session_end_requests() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
            throw std::system_error(errno, std::generic_category(), "cannot make the session-end pipe");
        struct sigaction action {};
        action.sa_handler = on_terminate;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        if (::sigaction(SIGTERM, &action, nullptr) != 0)
            throw std::system_error(errno, std::generic_category(), "cannot handle SIGTERM");
    });
    return g_pipe[0];
}

bool take_session_end_request() {
    if (g_pipe[0] < 0) return false;
    bool taken = false;
    char buffer[64];
    for (;;) {
        const ssize_t n = ::read(g_pipe[0], buffer, sizeof buffer);
        if (n > 0) {
            taken = true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return taken;
    }
}

}  // namespace quorvane::platform
