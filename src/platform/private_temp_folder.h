#pragma once
// A private working folder that belongs to one piece of work: made new, readable
// by its owner only, and removed with everything in it when its owner goes.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace quorvane::platform {

class PrivateTempFolder {
public:
    // A new folder "<prefix><random>" (owner only) in `parent`, or in the system's
    // temporary folder when `parent` is empty, where the name begins with
    // program_prefix(). Nothing when it cannot be made; `error` then says where and why.
    static std::optional<PrivateTempFolder> create(const std::string& prefix, const std::filesystem::path& parent = {},
                                                   std::string* error = nullptr);

    PrivateTempFolder(PrivateTempFolder&& other) noexcept;
    PrivateTempFolder& operator=(PrivateTempFolder&& other) noexcept;
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;
    // Removes the folder; a failure to remove it is ignored.
    ~PrivateTempFolder();

    // "<name of the running program>." ("" when it cannot be told): the mark of
    // this program's folders in the shared temporary folder.
    static std::string program_prefix();
    // Removes what runs of this program that were ended before they could clean
    // up left in the system's temporary folder: folders (no links) named with
    // program_prefix(), owned by this user, last changed before `older_than`
    // (this process's start unless given). Nothing inside them is followed
    // through a link or a mount point, and nothing else is touched. Returns how
    // many went; never throws.
    static std::size_t remove_stale(std::optional<std::chrono::system_clock::time_point> older_than = std::nullopt);

    // Absolute.
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

    // Removes the folder now; false with `error` set when something of it stays.
    bool remove(std::string* error = nullptr);
    // Leaves the folder on disk for good (a started program runs from it) and
    // returns its path; the object then owns nothing.
    std::filesystem::path release() { return std::exchange(path_, {}); }

private:
    explicit PrivateTempFolder(std::filesystem::path path) : path_(std::move(path)) {}
    std::filesystem::path path_;  // empty once removed or moved from
};

}  // namespace quorvane::platform
