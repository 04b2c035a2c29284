#pragma once
// Contract cases: one table per platform facility, written once and built
// twice. On Linux each case is a Google Test case over the stand-in; in the
// Windows build (tests/win32/contract_main.cpp, run under wine) the same case
// runs over the Win32 body. So a behaviour that differs between the two
// bodies fails on one of them.
//
//   CONTRACT_CASE(Facility, Name) { ... }
//   CHECK(condition)  CHECK_EQ(actual, expected)  REQUIRE(condition)
//
// REQUIRE ends the case on failure, as ASSERT_TRUE does. Every case runs on a
// ContractMachine: a fresh simulated root on Linux, the wine prefix on Windows.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <winioctl.h>

#include <cstdio>
#include <cstring>
#include <functional>
#else
#include <unistd.h>

#include <gtest/gtest.h>
#endif

namespace quorvane::contract {

namespace fs = std::filesystem;

// A text unlikely to be met twice, for names that two copies of the suite share
// (mutexes, registry values, window titles).
inline std::string unique_name(const std::string& stem) {
    static std::mt19937_64 random{std::random_device{}()};
#ifdef _WIN32
    const unsigned long pid = ::GetCurrentProcessId();
#else
    const unsigned long pid = static_cast<unsigned long>(::getpid());
#endif
    return stem + "-" + std::to_string(pid) + "-" + std::to_string(random() % 1000000000u);
}

#ifdef _WIN32
inline std::wstring wide(const std::string& utf8) {
    std::wstring out(utf8.size(), L'\0');
    out.resize(static_cast<std::size_t>(::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                                              out.data(), static_cast<int>(out.size()))));
    return out;
}

inline std::string narrow(const std::wstring& text) {
    std::string out(text.size() * 3, '\0');
    out.resize(
        static_cast<std::size_t>(::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                                       out.data(), static_cast<int>(out.size()), nullptr, nullptr)));
    return out;
}
#endif

// The variable as UTF-8; nothing when unset or empty.
inline std::optional<std::string> get_variable(const std::string& name) {
#ifdef _WIN32
    const wchar_t* value = ::_wgetenv(wide(name).c_str());
    if (!value || !*value) return std::nullopt;
    return narrow(value);
#else
    const char* value = std::getenv(name.c_str());
    if (!value || !*value) return std::nullopt;
    return std::string(value);
#endif
}

inline void set_variable(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
    // Through the C runtime, which passes it on to the process environment too.
    ::_wputenv_s(wide(name).c_str(), value ? wide(*value).c_str() : L"");
#else
    if (value) ::setenv(name.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name.c_str());
#endif
}

// A fresh folder, removed with the object.
class ContractFolder {
public:
    ContractFolder() : path_(fs::temp_directory_path() / unique_name("qrvn-contract")) {
        fs::create_directories(path_);
        path_ = fs::canonical(path_);
    }
    ~ContractFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    ContractFolder(const ContractFolder&) = delete;
    ContractFolder& operator=(const ContractFolder&) = delete;
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

// The machine a case runs on. The stand-ins keep their state under a
// simulated root and their window sockets in a runtime folder: both are fresh
// for each case. The Win32 bodies use the real system of the wine prefix.
class ContractMachine {
public:
    ContractMachine() {
#ifndef _WIN32
        fs::create_directories(folder_ / "runtime");
        fs::permissions(folder_ / "runtime", fs::perms::owner_all);
        set("QRVN_SIM_ROOT", folder_.path().string());
        set("QRVN_RUNTIME_DIR", (folder_ / "runtime").string());
        // The profile of the simulated user, as Windows sets it up for a session.
        const fs::path profile = folder_ / "Users" / "contract";
        fs::create_directories(profile / "AppData" / "Roaming");
        fs::create_directories(profile / "AppData" / "Local" / "Temp");
        fs::create_directories(folder_ / "Windows" / "Temp");
        set("USERPROFILE", profile.string());
        set("APPDATA", (profile / "AppData" / "Roaming").string());
        set("LOCALAPPDATA", (profile / "AppData" / "Local").string());
        set("TEMP", (profile / "AppData" / "Local" / "Temp").string());
        set("TMP", (profile / "AppData" / "Local" / "Temp").string());
        // A machine whose System Restore service answers, with no points yet.
        std::ofstream(folder_ / "machine.json") << R"({"system_restore": {"points": []}})";
#endif
    }
    ~ContractMachine() {
        for (const auto& [name, old] : saved_) set_variable(name, old);
    }
    ContractMachine(const ContractMachine&) = delete;
    ContractMachine& operator=(const ContractMachine&) = delete;

    // The user of the case has administrator rights: the stand-in is told so; the
    // user of the wine prefix has them.
    void as_administrator() {
#ifndef _WIN32
        set("QRVN_SIM_ADMIN", "1");
#endif
    }

    // The stand-in's simulated root (empty for the Win32 bodies).
    fs::path root() const {
#ifdef _WIN32
        return {};
#else
        return folder_.path();
#endif
    }

    // A folder of this case for files of its own.
    const ContractFolder& scratch() const { return scratch_; }

    // Sets an environment variable for the life of the machine.
    void set(const std::string& name, const std::optional<std::string>& value) {
        if (!saved_.count(name)) saved_[name] = get_variable(name);
        set_variable(name, value);
    }

private:
    ContractFolder folder_;
    ContractFolder scratch_;
    std::map<std::string, std::optional<std::string>> saved_;
};

// Makes `link` a link to the folder `target`: a symbolic link, or on Windows
// a junction where the system makes no symbolic links for this user. False
// when the system makes neither (wine keeps no reparse points).
inline bool make_folder_link(const fs::path& target, const fs::path& link) {
#ifdef _WIN32
    const auto is_reparse_point = [&] {
        const DWORD attributes = ::GetFileAttributesW(link.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    };
    if (::CreateSymbolicLinkW(link.c_str(), target.c_str(),
                              SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
        is_reparse_point())
        return true;
    ::RemoveDirectoryW(link.c_str());
    if (!::CreateDirectoryW(link.c_str(), nullptr)) return false;
    const HANDLE folder = ::CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return false;
    // A mount-point record: the NT path to substitute, then the printed path.
    const std::wstring substitute = L"\\??\\" + target.wstring(), printed = target.wstring();
    const auto bytes = [](const std::wstring& t) { return static_cast<USHORT>(t.size() * sizeof(wchar_t)); };
    std::vector<char> record(16 + bytes(substitute) + bytes(printed) + 4, '\0');
    const USHORT fields[6] = {static_cast<USHORT>(record.size() - 8),
                              0,
                              0,
                              bytes(substitute),
                              static_cast<USHORT>(bytes(substitute) + 2),
                              bytes(printed)};
    const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    std::memcpy(record.data(), &tag, 4);
    std::memcpy(record.data() + 4, fields, sizeof fields);
    std::memcpy(record.data() + 16, substitute.c_str(), bytes(substitute));
    std::memcpy(record.data() + 18 + bytes(substitute), printed.c_str(), bytes(printed));
    DWORD returned = 0;
    const bool made = ::DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, record.data(),
                                        static_cast<DWORD>(record.size()), nullptr, 0, &returned, nullptr) != 0;
    ::CloseHandle(folder);
    if (made && is_reparse_point()) return true;
    ::RemoveDirectoryW(link.c_str());
    return false;
#else
    std::error_code ec;
    fs::create_directory_symlink(target, link, ec);
    return !ec;
#endif
}

// True under wine, whose libraries answer some calls with no implementation.
inline bool under_wine() {
#ifdef _WIN32
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
#else
    return false;
#endif
}

// A helper program of the contract tables, built for each body: beside the
// Windows contract program, in the folder of the test helpers on Linux.
inline fs::path contract_helper(const std::string& name) {
#ifdef _WIN32
    wchar_t buffer[MAX_PATH];
    const DWORD n = ::GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    return fs::path(std::wstring(buffer, n)).parent_path() / (name + ".exe");
#else
    return fs::path(QRVN_CONTRACT_HELPER_DIR) / name;
#endif
}

// True while the process runs (an ended one that nobody has waited for yet counts as ended).
inline bool process_running(long pid) {
#ifdef _WIN32
    const HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (!process) return false;
    const bool running = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    ::CloseHandle(process);
    return running;
#else
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
#endif
}

// Waits on a state, with a bound far past any busy machine's delay.
template <typename Ready>
bool wait_until(Ready ready) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

inline std::string read_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

#ifdef _WIN32

// How a value shows in a failure line.
template <typename T>
std::string describe(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return value ? "true" : "false";
    } else if constexpr (std::is_same_v<T, std::string> || std::is_convertible_v<T, const char*>) {
        return "\"" + std::string(value) + "\"";
    } else if constexpr (std::is_same_v<T, std::nullopt_t>) {
        return "nothing";
    } else if constexpr (requires {
                             value.has_value();
                             *value;
                         }) {
        return value.has_value() ? describe(*value) : "nothing";
    } else if constexpr (requires {
                             value.begin();
                             value.end();
                         }) {
        std::string out = "{";
        for (const auto& item : value) out += (out.size() > 1 ? ", " : "") + describe(item);
        return out + "}";
    } else if constexpr (std::is_enum_v<T>) {
        return std::to_string(static_cast<long long>(value));
    } else {
        std::ostringstream s;
        s << value;
        return s.str();
    }
}

struct Case {
    const char* facility;
    const char* name;
    void (*run)();
};

inline std::vector<Case>& cases() {
    static std::vector<Case> all;
    return all;
}

inline int& failures() {
    static int count = 0;
    return count;
}

struct Registration {
    Registration(const char* facility, const char* name, void (*run)()) { cases().push_back({facility, name, run}); }
};

inline void fail(const char* file, int line, const std::string& what) {
    ++failures();
    std::printf("  FAILED %s:%d: %s\n", file, line, what.c_str());
    std::fflush(stdout);
}

#define CONTRACT_CASE(facility, name)                                                          \
    static void contract_##facility##_##name();                                                \
    static const ::quorvane::contract::Registration contract_registration_##facility##_##name( \
        #facility, #name, &contract_##facility##_##name);                                      \
    static void contract_##facility##_##name()

#define CHECK(condition) ((condition) ? void() : ::quorvane::contract::fail(__FILE__, __LINE__, #condition))

#define CHECK_EQ(actual, expected)                                                                         \
    do {                                                                                                   \
        const auto contract_actual = (actual);                                                             \
        const auto contract_expected = (expected);                                                         \
        if (!(contract_actual == contract_expected))                                                       \
            ::quorvane::contract::fail(__FILE__, __LINE__,                                                 \
                                       std::string(#actual " == " #expected ": ") +                        \
                                           ::quorvane::contract::describe(contract_actual) + " against " + \
                                           ::quorvane::contract::describe(contract_expected));             \
    } while (0)

// Ends the case without a verdict where the system cannot set up what it needs.
#define SKIP_CASE(why)                       \
    do {                                     \
        std::printf("  SKIPPED: %s\n", why); \
        std::fflush(stdout);                 \
        return;                              \
    } while (0)

#define REQUIRE(condition)                                                           \
    do {                                                                             \
        if (!(condition)) {                                                          \
            ::quorvane::contract::fail(__FILE__, __LINE__, "required: " #condition); \
            return;                                                                  \
        }                                                                            \
    } while (0)

#else

#define CONTRACT_CASE(facility, name) TEST(facility##Contract, name)
#define CHECK(condition) EXPECT_TRUE(condition)
#define CHECK_EQ(actual, expected) EXPECT_EQ(actual, expected)
#define REQUIRE(condition) ASSERT_TRUE(condition)
#define SKIP_CASE(why) GTEST_SKIP() << why

#endif

}  // namespace quorvane::contract
