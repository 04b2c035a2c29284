#pragma once
// What the backend remembers: enrolled machines and received crash reports (SQLite).

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

struct sqlite3;

namespace backend {

struct MachineRecord {
    std::string machine_id;
    std::string public_key_pem;
};

class BackendState {
public:
    explicit BackendState(const std::filesystem::path& db_file);
    ~BackendState();
    BackendState(const BackendState&) = delete;
    BackendState& operator=(const BackendState&) = delete;

    // Enrols a machine; a public key seen before keeps its machine id.
    std::string add_machine(const std::map<std::string, std::string>& fields);
    std::optional<MachineRecord> find_machine(const std::string& machine_id);
    void add_crash_report(const std::string& machine_id, const std::string& stored_file, size_t size);

private:
    void exec(const char* sql);
    sqlite3* db_ = nullptr;
    std::mutex mutex_;
};

}  // namespace backend
