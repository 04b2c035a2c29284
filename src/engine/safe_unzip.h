#pragma once
// Unpacking archives that come from outside (driver packages, backups the user
// picked): every member name is checked by one rule before anything is written,
// every file is written new and only inside the caller's folder, and what an
// archive may unpack to is capped.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvane {

struct UnzipLimits {
    std::uint64_t max_entries = 100000;
    std::uint64_t max_total_bytes = 16ull << 30;   // all members unpacked by one extraction
    std::uint64_t max_ratio = 1000;                // unpacked size per packed byte
    std::uint64_t ratio_floor_bytes = 1ull << 20;  // smaller members are not ratio-checked
};

// Why a member name (of a ZIP or a CAB) cannot be unpacked safely; empty when it
// can. "/" and "\" both separate parts (Windows tools write either). Refused:
// empty names, absolute and drive or stream forms (":"), control characters, and
// empty, "." or ".." parts. A trailing separator marks a folder.
std::string unsafe_member_reason(const std::string& name);

// True when `path` lies strictly inside `root`, after resolving the links of the
// parts of both that exist.
bool path_inside(const std::filesystem::path& root, const std::filesystem::path& path);

// What went wrong, for callers that word their own failures.
enum class UnzipFault {
    Unreadable,
    UnsafeName,
    Link,
    NotPlainFile,
    Encrypted,
    Duplicate,
    TooMany,
    TooLarge,
    Corrupt,
    Write
};

struct UnzipError {
    UnzipFault fault = UnzipFault::Unreadable;
    std::string member;  // the member's name as the archive gives it; empty for the archive as a whole
    std::string text;    // a whole sentence
};

class SafeZip {
public:
    struct Member {
        std::uint64_t index = 0;
        std::string name;  // "/" between the parts
        std::uint64_t size = 0;
        bool is_folder = false;
    };

    ~SafeZip();
    SafeZip(SafeZip&&) noexcept;
    SafeZip& operator=(SafeZip&&) noexcept;

    // Opens the archive and checks every member (name, kind, encryption, repeats,
    // count, plausible size); nothing on failure, with `error` set.
    static std::optional<SafeZip> open(const std::filesystem::path& zip_path, const UnzipLimits& limits,
                                       UnzipError* error);

    const std::vector<Member>& members() const;
    const Member* find(const std::string& name) const;

    // One member's bytes, refused above `max_bytes`.
    std::optional<std::string> read(const Member& member, std::uint64_t max_bytes, UnzipError* error) const;

    // Unpacks the members `wanted` accepts (every member without it) into `dest`,
    // an existing folder of the caller. Their declared sizes together must stay
    // under the cap; each file is created new (never through an existing name or
    // link) and must unpack to exactly what it declares. False with `error` set on
    // the first failure; what was written by then stays for the caller's folder
    // to take away.
    bool extract(const std::filesystem::path& dest, const std::function<bool(const Member&)>& wanted,
                 UnzipError* error) const;

private:
    struct Impl;
    explicit SafeZip(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace quorvane
