/*
 * Runs the backend as a child process for one test and talks to it over HTTPS. The constructor
 * launches it and polls for the port file, whose number then goes into the URLs that control()
 * builds. The certificate, state, port and log files share dir_, and pid_ goes back to -1 once the
 * child has been reaped, which makes a second stop() do nothing.
 */
#include "support/backend_fixture.h"

#include <curl/curl.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "support/child_process.h"

namespace quorvane::test {
namespace {

// libcurl may call this several times for one answer, so it appends; returning any other count
// would make the transfer fail.
size_t collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

}  // namespace

std::string backend_executable() { return QRVN_BACKEND_EXE; }

BackendProcess::BackendProcess(std::vector<std::string> extra_args) {
    const auto port_file = dir_ / "port";
    std::vector<std::string> argv = {backend_executable(), "--state-dir", state_dir().string(), "--cert-out",
                                     ca_bundle(),          "--port-file", port_file.string(),   "--test-control"};
    argv.insert(argv.end(), extra_args.begin(), extra_args.end());
    const auto log_path = dir_ / "backend.log";
    // A test process that is killed takes its backend with it.
    pid_ = start_watched_child(argv, {}, log_path);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
        if (std::filesystem::exists(port_file)) {
            port_ = std::stoi(read_file(port_file));
            return;
        }
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // waitpid has already reaped the child, so its number must not be signalled or waited
            // for again.
            pid_ = -1;
            throw std::runtime_error("backend exited at start: " + log());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // No destructor runs for an object whose constructor throws, so the child has to be ended
    // here.
    stop();
    throw std::runtime_error("backend did not start: " + log());
}

BackendProcess::~BackendProcess() { stop(); }

void BackendProcess::stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

std::string BackendProcess::log() const {
    const auto path = dir_ / "backend.log";
    return std::filesystem::exists(path) ? read_file(path) : std::string();
}

nlohmann::json BackendProcess::control(const std::string& method, const std::string& path,
                                       const nlohmann::json& body) const {
    CURL* curl = curl_easy_init();
    std::string answer;
    const std::string url = server_base() + path;
    // CURLOPT_POSTFIELDS keeps the pointer without copying, so this string has to outlive
    // curl_easy_perform.
    const std::string payload = body.dump();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, ca_bundle().c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    if (method == "POST") curl_easy_setopt(curl, CURLOPT_POSTFIELDS, payload.c_str());
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    // An HTTP error status still counts as CURLE_OK here; its body goes on to the JSON parser,
    // which throws on other text.
    if (code != CURLE_OK) throw std::runtime_error("control request failed: " + std::string(curl_easy_strerror(code)));
    return nlohmann::json::parse(answer);
}

}  // namespace quorvane::test
