// A second process for the window-message tests.
//   window_peer serve <class> <title> <count>   makes a window, logs "ready <pid>", then
//                                               each message as "msg <n> <wparam> <lparam> <sender pid>",
//                                               and ends 300 ms after the <count>th (or after 10 s)
//   window_peer post <title> <message> <wparam> posts to the window with that title
//   window_peer [anything else]                 logs "started <args...>" (as a started main program)
// Lines go to the file named by QRVN_PEER_OUT.
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/window_messages.h"

using namespace quorvane::platform;

namespace {

void note(const std::string& line) {
    const char* out = std::getenv("QRVN_PEER_OUT");
    if (!out) return;
    std::ofstream(out, std::ios::app) << line << "\n" << std::flush;
}

int serve(const std::string& class_name, const std::string& title, int count) {
    MessageWindow window(class_name, title);
    note("ready " + std::to_string(::getpid()));
    using Clock = std::chrono::steady_clock;
    auto end = Clock::now() + std::chrono::seconds(10);
    int seen = 0;
    while (Clock::now() < end) {
        pollfd p{window.fd(), POLLIN, 0};
        ::poll(&p, 1, 50);
        while (auto m = window.receive()) {
            note("msg " + std::to_string(m->message) + " " + std::to_string(m->wparam) + " " +
                 std::to_string(m->lparam) + " " + std::to_string(m->sender_pid));
            if (++seen == count) end = Clock::now() + std::chrono::milliseconds(300);
        }
    }
    note("done");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "serve" && argc == 5) return serve(argv[2], argv[3], std::atoi(argv[4]));
    if (mode == "post" && argc == 5) {
        const auto window = find_window(std::nullopt, std::string(argv[2]));
        return post_message(window, static_cast<std::uint32_t>(std::atoi(argv[3])), std::strtoull(argv[4], nullptr, 10),
                            0)
                   ? 0
                   : 1;
    }
    std::string line = "started";
    for (int i = 1; i < argc; ++i) line += std::string(" ") + argv[i];
    note(line);
    return 0;
}
