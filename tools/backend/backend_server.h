#pragma once
// Routes of the reference backend and the fault injection used by tests.

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

namespace backend {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 0;  // 0: any free port
    std::filesystem::path state_dir = "backend-state";
    std::filesystem::path cert_out;   // default: <state_dir>/ca.pem
    std::filesystem::path port_file;  // written once listening
    std::filesystem::path catalogue_dir;
    long long clock_skew = 0;
    long long time_window = 300;
    bool test_control = false;
};

// Runs until stop() is called from another thread; returns the process exit code.
class BackendServer {
public:
    explicit BackendServer(ServerOptions options);
    ~BackendServer();
    int run();
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace backend
