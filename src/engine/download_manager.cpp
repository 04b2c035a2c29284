#include "engine/download_manager.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <stdexcept>
#include <thread>

#include "base/digest.h"
#include "core/api_client.h"
#include "core/database/database.h"
#include "core/database/store_event_logger.h"
#include "base/text.h"
#include "platform/private_files.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

const char* const BAD_NAME = "Invalid manifest data: missing or unsafe file name.";
const char* const NO_URL = "Invalid manifest data: Missing download URL field.";
const char* const BAD_DIGEST = "Invalid manifest data: missing or malformed SHA-256 digest.";

// 64 hexadecimal digits, either case.
bool is_sha256_hex(const std::string& text) {
    return text.size() == 64 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

bool reserved_device_name(const std::string& name) {
    std::string stem = lower(name.substr(0, name.find('.')));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    static const std::set<std::string> plain{"con", "prn", "aux", "nul", "conin$", "conout$"};
    if (plain.count(stem)) return true;
    return stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) &&
           std::isdigit(static_cast<unsigned char>(stem[3]));
}

// Hashes on a thread of its own while the transfer goes on, so the digest
// costs the download no time. Buffers go round: the reader fills one, hands it
// over and gets an emptied one back.
class BackgroundSha256 {
public:
    explicit BackgroundSha256(std::size_t buffer_size) : buffer_size_(buffer_size) {
        try {
            worker_ = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            // no thread to spare: hash on the caller's
        }
    }
    ~BackgroundSha256() { stop(); }
    BackgroundSha256(const BackgroundSha256&) = delete;
    BackgroundSha256& operator=(const BackgroundSha256&) = delete;

    std::vector<char> empty_buffer() {
        std::unique_lock lock(mutex_);
        if (!free_.empty()) {
            std::vector<char> buffer = std::move(free_.back());
            free_.pop_back();
            return buffer;
        }
        if (allocated_ < MAX_BUFFERS || !worker_.joinable()) {
            ++allocated_;
            return std::vector<char>(buffer_size_);
        }
        changed_.wait(lock, [this] { return !free_.empty(); });
        std::vector<char> buffer = std::move(free_.back());
        free_.pop_back();
        return buffer;
    }

    void add(std::vector<char> buffer, std::size_t used) {
        if (!worker_.joinable()) {
            sha_.add(buffer.data(), used);
            free_.push_back(std::move(buffer));
            return;
        }
        {
            const std::lock_guard lock(mutex_);
            filled_.emplace_back(std::move(buffer), used);
        }
        changed_.notify_all();
    }

    std::string hex() {
        stop();
        if (failure_) std::rethrow_exception(failure_);
        return sha_.hex();
    }

private:
    static constexpr std::size_t MAX_BUFFERS = 8;

    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return stopping_ || !filled_.empty(); });
            if (filled_.empty()) return;
            auto [buffer, used] = std::move(filled_.front());
            filled_.pop_front();
            lock.unlock();
            try {
                if (!failure_) sha_.add(buffer.data(), used);
            } catch (...) {
                failure_ = std::current_exception();
            }
            lock.lock();
            free_.push_back(std::move(buffer));
            changed_.notify_all();
        }
    }

    void stop() {
        if (!worker_.joinable()) return;
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        worker_.join();
    }

    const std::size_t buffer_size_;
    Sha256 sha_;
    std::exception_ptr failure_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::pair<std::vector<char>, std::size_t>> filled_;
    std::vector<std::vector<char>> free_;
    std::size_t allocated_ = 0;
    bool stopping_ = false;
    std::thread worker_;  // last: starts once everything it uses exists
};

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};

void remove_quietly(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

long long content_length(const ApiStream& stream) {
    const std::string text = stream.header("content-length");
    if (text.empty()) return 0;
    try {
        return std::max(0LL, std::stoll(text));
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

std::optional<std::string> safe_package_file_name(const std::string& file_name) {
    std::string name =
        file_name.substr(file_name.find_last_of("/\\") == std::string::npos ? 0 : file_name.find_last_of("/\\") + 1);
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) name.erase(0, 2);
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    for (const unsigned char c : name) {
        if (c < 0x20 || c == 0x7f || std::string_view("<>:\"|?*").find(static_cast<char>(c)) != std::string_view::npos)
            return std::nullopt;
    }
    if (name.back() == '.' || name.back() == ' ' || reserved_device_name(name)) return std::nullopt;
    return name;
}

DownloadManager::DownloadManager(APIClient* api_client_, fs::path download_dir_, int workers_, UpdateLogFn log_cb_,
                                 Database* database_)
    : api_client(api_client_),
      download_dir(std::move(download_dir_)),
      workers(std::max(1, workers_)),
      log_cb(std::move(log_cb_)),
      database(database_) {
    fs::create_directories(download_dir);
}

void DownloadManager::log(const std::string& message, const std::string& level) const {
    if (log_cb) log_cb(message, level);
}

std::string DownloadManager::_driver_key(const UpdateRecord& record) {
    std::string key = record.target_id();
    if (key.empty()) key = record.device_name.value_or("");
    return key;
}

void DownloadManager::_update_progress(ProgressState& state, const std::string& key, int percent) {
    int overall = 0;
    {
        std::lock_guard lock(state.lock);
        state.per_driver_percent[key] = percent;
        long long sum = 0;
        for (const auto& [k, value] : state.per_driver_percent) sum += value;
        if (!state.per_driver_percent.empty())
            overall = static_cast<int>(sum / static_cast<long long>(state.per_driver_percent.size()));
    }
    if (state.progress_cb) state.progress_cb(overall);
}

// Called with state.lock held.
void DownloadManager::_emit_current_driver(ProgressState& state, const CurrentDriverFn& current_driver_cb) {
    if (!current_driver_cb || state.active_names.empty()) return;
    std::string text;
    if (state.active_names.size() == 1) {
        text = state.active_names.front().second;
    } else {
        text = std::to_string(state.active_names.size()) + " drivers: ";
        for (std::size_t i = 0; i < state.active_names.size(); ++i) {
            if (i) text += ", ";
            text += state.active_names[i].second;
        }
    }
    try {
        current_driver_cb(text);
    } catch (...) {
    }
}

void DownloadManager::fetch(const UpdateRecord& record, const fs::path& part, const std::string& key,
                            ProgressState& state, std::string& digest) {
    auto stream = api_client->get_stream(record.download_url.value_or(""), true, {10, 300});
    const long long total = content_length(*stream);
    // A stale part file of ours goes first; whatever appears in its place
    // after that (a planted link included) makes the create fail, never
    // redirects the write.
    remove_quietly(part);
    std::string why;
    std::unique_ptr<std::FILE, FileCloser> file(platform::create_new_file(part, &why));
    if (!file) throw std::runtime_error("cannot create " + part.string() + ": " + why);
    BackgroundSha256 sha(CHUNK_SIZE);
    long long received = 0;
    int last_percent = -1;
    for (;;) {
        std::vector<char> buffer = sha.empty_buffer();
        const std::size_t n = stream->read(buffer.data(), buffer.size());
        if (n == 0) break;
        if (std::fwrite(buffer.data(), 1, n, file.get()) != n)
            throw std::runtime_error("cannot write " + part.string());
        sha.add(std::move(buffer), n);
        received += static_cast<long long>(n);
        if (total > 0) {
            const int percent = static_cast<int>(received * 100 / total);
            if (percent != last_percent) {  // one report per step keeps queued signals few
                last_percent = percent;
                _update_progress(state, key, percent);
            }
        }
    }
    if (std::fflush(file.get()) != 0 || std::ferror(file.get()))
        throw std::runtime_error("cannot write " + part.string());
    file.reset();
    stream->close();
    digest = sha.hex();
}

std::pair<UpdateRecord, fs::path> DownloadManager::_download_single(const UpdateRecord& record, ProgressState& state,
                                                                    const CurrentDriverFn& current_driver_cb) {
    const std::string name = record.name_or("Unknown Device");
    const std::string key = _driver_key(record);
    const auto file_name = safe_package_file_name(record.file_name.value_or(""));
    if (!file_name) throw std::runtime_error(BAD_NAME);
    if (record.download_url.value_or("").empty()) throw std::runtime_error(NO_URL);
    // Without a digest to compare, nothing could be called verified.
    if (!is_sha256_hex(record.sha256.value_or(""))) throw std::runtime_error(BAD_DIGEST);

    {
        std::lock_guard lock(state.lock);
        // Two records of one run naming one file would share the partial file.
        if (!state.files_in_flight.insert(lower(*file_name)).second)
            throw std::runtime_error(name + " download cycle dropped: another download is writing " + *file_name);
        // Records with one key share one entry, which keeps its place.
        const auto it = std::find_if(state.active_names.begin(), state.active_names.end(),
                                     [&](const auto& entry) { return entry.first == key; });
        if (it != state.active_names.end()) it->second = name;
        else
            state.active_names.emplace_back(key, name);
        _emit_current_driver(state, current_driver_cb);
    }
    struct Leave {
        ProgressState& state;
        const std::string& key;
        std::string file;
        const CurrentDriverFn& cb;
        ~Leave() {
            std::lock_guard lock(state.lock);
            state.files_in_flight.erase(file);
            const auto it = std::find_if(state.active_names.begin(), state.active_names.end(),
                                         [&](const auto& entry) { return entry.first == key; });
            if (it != state.active_names.end()) state.active_names.erase(it);
            _emit_current_driver(state, cb);
        }
    } leave{state, key, lower(*file_name), current_driver_cb};

    log("Opening connection stream for: " + name, "info");
    const fs::path target = download_dir / *file_name;
    const fs::path part = fs::path(target.string() + ".part");
    try {
        std::string actual;
        fetch(record, part, key, state, actual);
        const std::string expected = record.sha256.value_or("");
        if (actual != lower(expected))
            throw std::runtime_error("SHA256 mismatch for " + name + "\nExpected: " + expected +
                                     "\nActual:   " + actual);
        fs::rename(part, target);
        log("Successfully downloaded and verified: " + name, "success");
        _update_progress(state, key, 100);
        return {record, target};
    } catch (const std::exception& e) {
        remove_quietly(part);
        throw std::runtime_error(name + " download cycle dropped: " + e.what());
    }
}

DownloadManager::TaskOutcome DownloadManager::_download_task(const UpdateRecord& record, ProgressState& state,
                                                             const CurrentDriverFn& current_driver_cb) {
    TaskOutcome outcome;
    try {
        outcome.result = _download_single(record, state, current_driver_cb);
    } catch (const std::exception& e) {
        outcome.error = e.what();
    } catch (...) {
        outcome.error = "unknown error";
    }
    // Signing opened a store connection on this thread; give its slot back.
    ConnectionManager* connections = database;
    if (!connections) connections = dynamic_cast<ConnectionManager*>(&api_client->database());
    if (connections) {
        try {
            connections->close();
        } catch (...) {
        }
    }
    return outcome;
}

DownloadResult DownloadManager::download_all(const std::vector<UpdateRecord>& records,
                                             const CurrentDriverFn& current_driver_cb, const StepPercentFn& progress_cb,
                                             const UnitsFn& total_cb) {
    const int n = static_cast<int>(records.size());
    if (total_cb) total_cb(0, n);
    ProgressState state;
    state.progress_cb = progress_cb;
    for (const auto& record : records) state.per_driver_percent.emplace(_driver_key(record), 0);

    struct Done {
        std::size_t index;
        TaskOutcome outcome;
    };
    std::mutex done_lock;
    std::condition_variable done_ready;
    std::deque<Done> done;
    std::atomic<std::size_t> next{0};

    auto task = [&] {
        for (;;) {
            const std::size_t i = next.fetch_add(1);
            if (i >= records.size()) return;
            Done outcome{i, _download_task(records[i], state, current_driver_cb)};
            {
                std::lock_guard lock(done_lock);
                done.push_back(std::move(outcome));
            }
            done_ready.notify_one();
        }
    };
    std::vector<std::thread> pool;
    const int threads = std::min(workers, n);
    for (int t = 0; t < threads; ++t) {
        try {
            pool.emplace_back(task);
        } catch (const std::system_error& e) {
            // Fewer threads than asked for still get every record done.
            spdlog::warn("Could not start a download thread: {}", e.what());
            break;
        }
    }
    if (pool.empty()) task();

    DownloadResult result;
    for (int finished = 1; finished <= n; ++finished) {
        Done next_done;
        {
            std::unique_lock lock(done_lock);
            done_ready.wait(lock, [&] { return !done.empty(); });
            next_done = std::move(done.front());
            done.pop_front();
        }
        TaskOutcome& outcome = next_done.outcome;
        const UpdateRecord& record = records[next_done.index];
        if (outcome.result) {
            result.success.push_back(std::move(*outcome.result));
        } else {
            const std::string name = record.name_or("Unknown Device");
            log("Error downloading " + name + ": " + outcome.error, "error");
            record_store_event(database, outcome.error, "ERROR", "DownloadManager.download_all -> device=" + name);
            result.failed.push_back(record);
        }
        if (total_cb) total_cb(finished, n);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    for (auto& thread : pool) thread.join();
    if (total_cb) total_cb(n, n);
    return result;
}

}  // namespace quorvane
