/*
 * Loads the simulated machine from disk, answers lookups from that in-memory copy, and writes
 * changes and log lines back under file locks. A loaded object is a snapshot: an update works on a
 * fresh read of the file and leaves the object's own data as it was. Failures to find, open or
 * replace files are thrown as SimError with exit code 3.
 */
#include "sim_machine.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace quorvane::winsim {

SimMachine SimMachine::load() {
    const char* root = std::getenv("QRVN_SIM_ROOT");
    if (!root || !*root) throw SimError{3, "QRVN_SIM_ROOT is not set"};
    SimMachine machine;
    machine.root_ = root;
    const auto file = machine.root_ / "machine.json";
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SimError{3, "cannot read " + file.string()};
    std::ostringstream text;
    text << in.rdbuf();
    try {
        machine.data_ = nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::exception& e) {
        throw SimError{3, "machine.json is not valid JSON: " + std::string(e.what())};
    }
    if (!machine.data_.is_object()) throw SimError{3, "machine.json must hold an object"};
    return machine;
}

// The result is a reference, so the empty fallback is static and outlives the call. A missing list
// and one that is not an array both read as no devices.
const nlohmann::json& SimMachine::devices() const {
    static const nlohmann::json none = nlohmann::json::array();
    const auto it = data_.find("devices");
    return it != data_.end() && it->is_array() ? *it : none;
}

Knob SimMachine::knob(const std::string& tool, const std::string& command) const {
    Knob knob;
    const auto knobs = data_.find("knobs");
    if (knobs == data_.end() || !knobs->is_object()) return knob;
    // The tool's knob is applied first and the command's second, each field defaulting to the
    // value so far. With delay_ms 200 on the tool and mode "fail" on the command, the result fails
    // after 200 ms.
    for (const auto& name : {tool, command}) {
        const auto it = knobs->find(name);
        if (it == knobs->end() || !it->is_object()) continue;
        knob.mode = it->value("mode", knob.mode);
        knob.delay_ms = it->value("delay_ms", knob.delay_ms);
        knob.exit_code = it->value("exit_code", knob.exit_code);
        knob.message = it->value("message", knob.message);
    }
    return knob;
}

void SimMachine::log_invocation(const std::string& tool, const std::vector<std::string>& args,
                                const std::string& command) const {
    nlohmann::json line = {{"tool", tool}, {"args", args}, {"command", command}, {"pid", ::getpid()}};
    // Arguments may hold bytes that are not UTF-8; the replace handler substitutes them, where the
    // default one would throw.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    const auto file = root_ / "winsim.log";
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) throw SimError{3, "cannot write " + file.string()};
    ::flock(fd, LOCK_EX);
    const char* p = text.data();
    size_t left = text.size();
    // One write may take only part of the line, so the loop goes on from where it stopped, still
    // under the lock.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n <= 0) break;
        p += n;
        left -= static_cast<size_t>(n);
    }
    ::flock(fd, LOCK_UN);
    ::close(fd);
}

void update_state_file(const std::filesystem::path& file, const std::function<void(nlohmann::json&)>& change,
                       const std::function<nlohmann::json()>& read) {
    // The lock is on a file of its own because the rename below puts a new file in place of the
    // old one; a lock on the state file would stay with the replaced one.
    const auto lock_file = file.string() + ".lock";
    const int lock = ::open(lock_file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0) throw SimError{3, "cannot lock " + file.string()};
    ::flock(lock, LOCK_EX);
    // Releases the lock on every way out, including an exception from read or change, in which
    // case the state file is untouched.
    struct Unlock {
        int fd;
        ~Unlock() {
            ::flock(fd, LOCK_UN);
            ::close(fd);
        }
    } unlock{lock};

    // Reading has to come after locking, or a change made by another process in between would be
    // overwritten.
    nlohmann::json data = read();
    change(data);
    // The temporary file sits in the same folder, which keeps the rename within one file system,
    // and the process id keeps processes apart. The inner block closes the stream before the
    // rename.
    const auto temp = file.string() + "." + std::to_string(::getpid()) + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << data.dump(2);
        if (!out) throw SimError{3, "cannot write " + temp};
    }
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (ec) throw SimError{3, "cannot replace " + file.string() + ": " + ec.message()};
}

void SimMachine::update(const std::function<void(nlohmann::json&)>& change) const {
    update_state_file(root_ / "machine.json", change, [] { return load().data_; });
}

}  // namespace quorvane::winsim
