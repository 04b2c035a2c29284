#pragma once
// Starts the reference backend on a free loopback port for one test and stops it after.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace quorvane::test {

class BackendProcess {
public:
    // `extra_args` go to the backend after the fixture's own (--test-control is always on).
    explicit BackendProcess(std::vector<std::string> extra_args = {});
    ~BackendProcess();
    BackendProcess(const BackendProcess&) = delete;
    BackendProcess& operator=(const BackendProcess&) = delete;

    int port() const { return port_; }
    std::string server_base() const { return "https://127.0.0.1:" + std::to_string(port_); }
    std::string client_base() const { return server_base() + "/api/client"; }
    std::string ca_bundle() const { return (dir_ / "ca.pem").string(); }
    std::filesystem::path state_dir() const { return dir_ / "state"; }
    std::string log() const;

    // The control interface of the backend (fault injection, clock, request log).
    nlohmann::json control(const std::string& method, const std::string& path,
                           const nlohmann::json& body = nlohmann::json::object()) const;
    void arm_fault(const nlohmann::json& fault) const { control("POST", "/__control/fault", fault); }
    void set_clock_skew(long long seconds) const { control("POST", "/__control/clock", {{"skew", seconds}}); }
    nlohmann::json requests() const { return control("GET", "/__control/requests"); }
    void reset() const { control("POST", "/__control/reset"); }

    void stop();

private:
    TempDir dir_;
    int pid_ = -1;
    int port_ = 0;
};

std::string backend_executable();

}  // namespace quorvane::test
