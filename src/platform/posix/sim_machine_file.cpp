#include "platform/posix/sim_machine_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/host_root.h"
#include "platform/posix/fd_io.h"

namespace quorvane::platform {
namespace {

class StateLock {
public:
    StateLock(const std::filesystem::path& file, bool exclusive)
        : fd_(::open((file.string() + ".lock").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600)) {
        if (fd_ >= 0 && ::flock(fd_, exclusive ? LOCK_EX : LOCK_SH) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~StateLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    StateLock(const StateLock&) = delete;
    StateLock& operator=(const StateLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_;
};

void set(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// The file's object; `when_missing` (when given) for a file that is not there.
std::optional<nlohmann::json> load(const std::filesystem::path& file, const nlohmann::json* when_missing,
                                   std::string* error) {
    if (when_missing) {
        std::error_code ec;
        const bool there = std::filesystem::exists(file, ec);
        if (ec) {
            set(error, "cannot look for " + file.filename().string());
            return std::nullopt;
        }
        if (!there) return *when_missing;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        set(error, "cannot read " + file.filename().string());
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    auto doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        set(error, file.filename().string() + " holds no JSON object");
        return std::nullopt;
    }
    return doc;
}

}  // namespace

std::optional<std::filesystem::path> sim_state_file(const std::string& name) {
    const auto root = simulated_root();
    if (!root) return std::nullopt;
    return *root / name;
}

std::optional<nlohmann::json> read_sim_state(const std::filesystem::path& file, std::string* error) {
    StateLock lock(file, false);
    if (!lock.held()) {
        set(error, "cannot lock " + file.filename().string());
        return std::nullopt;
    }
    return load(file, nullptr, error);
}

bool change_sim_state(const std::filesystem::path& file, const std::function<bool(nlohmann::json&)>& change,
                      std::string* error, const nlohmann::json& when_missing) {
    StateLock lock(file, true);
    if (!lock.held()) {
        set(error, "cannot lock " + file.filename().string());
        return false;
    }
    auto doc = load(file, &when_missing, error);
    if (!doc) return false;
    if (!change(*doc)) return true;
    const std::string text = doc->dump(2);
    const auto temp = file.string() + "." + std::to_string(::getpid()) + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        set(error, "cannot write " + file.filename().string());
        return false;
    }
    const bool ok = write_all(fd, text.data(), text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(temp.c_str(), file.c_str()) != 0) {
        ::unlink(temp.c_str());
        set(error, "cannot replace " + file.filename().string());
        return false;
    }
    return true;
}

}  // namespace quorvane::platform
