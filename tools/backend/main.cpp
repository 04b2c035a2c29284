// quorvane-backend: the reference backend for development and tests.

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <pthread.h>
#include <string>
#include <thread>

#include "backend_server.h"

namespace {

// The defaults quoted here repeat those in ServerOptions, so a change to one needs the same change
// in the other.
const char* const USAGE = R"(Usage: quorvane-backend [options]

A small HTTPS server that speaks the Quorvane client interface: health, time,
machine enrolment, driver update check, package download, program update check
and crash-report upload. Every /api/client request is checked for its Ed25519
signature, timestamp window and replay. A fresh self-signed certificate is made
at every start; point QRVN_CA_BUNDLE at the file it is written to.

Options:
  --host ADDRESS        address to listen on (default 127.0.0.1)
  --port N              port to listen on; 0 picks a free one (default 0)
  --state-dir DIR       folder for the machine database and crash reports
                        (default ./backend-state)
  --cert-out FILE       where the certificate is written (default DIR/ca.pem)
  --port-file FILE      write the port here once listening
  --catalogue DIR       folder with catalogue.json and packages/
  --clock-skew SECONDS  run the server clock this far from the real one
  --time-window SECONDS accepted distance of X-Timestamp (default 300)
  --test-control        enable /__control/* (fault injection, clock, request log)
  --help                show this text
)";

// Succeeds only when the whole text is a number: "300" and "-5" pass, "30s" leaves *end at 's',
// and an empty string leaves end equal to text.
bool parse_number(const char* text, long long& out) {
    char* end = nullptr;
    out = std::strtoll(text, &end, 10);
    return end && *end == '\0' && end != text;
}

}  // namespace

int main(int argc, char** argv) {
    backend::ServerOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the following argument whatever it looks like, so "--host --port" sets the host to
        // "--port". Advancing the captured i keeps the loop from reading the value as an option.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "quorvane-backend: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        long long number = 0;
        if (arg == "--help" || arg == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        } else if (arg == "--host") {
            options.host = value();
        } else if (arg == "--port" || arg == "--clock-skew" || arg == "--time-window") {
            const char* text = value();
            if (!parse_number(text, number)) {
                std::fprintf(stderr, "quorvane-backend: %s wants a whole number, got '%s'\n", arg.c_str(), text);
                return 2;
            }
            if (arg == "--port") options.port = static_cast<int>(number);
            else if (arg == "--clock-skew")
                options.clock_skew = number;
            else
                options.time_window = number;
        } else if (arg == "--state-dir") {
            options.state_dir = value();
        } else if (arg == "--cert-out") {
            options.cert_out = value();
        } else if (arg == "--port-file") {
            options.port_file = value();
        } else if (arg == "--catalogue") {
            options.catalogue_dir = value();
        } else if (arg == "--test-control") {
            options.test_control = true;
        } else {
            std::fprintf(stderr, "quorvane-backend: unknown option '%s' (see --help)\n", arg.c_str());
            return 2;
        }
    }

    // SIGINT/SIGTERM end the server from a thread of its own.
    sigset_t signals;
    // The mask must be set before any thread starts, because new threads inherit it. Otherwise
    // SIGINT or SIGTERM could reach a worker and end the process by default action; sigwait also
    // needs the signals blocked.
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Writing to a connection the client has closed then fails with an error instead of killing
    // the process.
    std::signal(SIGPIPE, SIG_IGN);

    backend::BackendServer server(options);
    std::atomic<bool> finished{false};
    std::thread stopper([&] {
        int sig = 0;
        // Waits for a signal from outside or for the SIGTERM that main sends after run() returns.
        // In the second case finished is already set and there is nothing left to stop.
        sigwait(&signals, &sig);
        if (finished) return;
        server.stop();
        // Idle keep-alive connections can hold the worker threads for their whole
        // time-out; the state is committed, so do not wait for them.
        for (int i = 0; i < 100 && !finished; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Ends the process with status 0, running no destructors and flushing no stdio buffers.
        if (!finished) std::_Exit(0);
    });
    const int code = server.run();
    // Must be set before the signal below, or the woken thread would take it for an outside
    // request and call stop().
    finished = true;
    if (stopper.joinable()) {
        // The handle stays valid until join, even if the thread has already returned. The join
        // must come before main returns, since the thread uses server, signals and finished by
        // reference.
        pthread_kill(stopper.native_handle(), SIGTERM);
        stopper.join();
    }
    return code;
}
