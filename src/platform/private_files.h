#pragma once
// File operations that must not race with other users of a shared folder.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace quorvane::platform {

// The system's temporary folder: TEMP, else TMP, else the C++ library's answer.
std::filesystem::path system_temp_folder();

// Creates a new folder "<prefix><random>" in `parent`, readable by the owner only.
// Nothing when it cannot be created; `error` then says why.
std::optional<std::filesystem::path> make_private_folder(const std::filesystem::path& parent, const std::string& prefix,
                                                         std::string* error = nullptr);

// Moves `from` to `to` only when nothing exists at `to`; an existing file is never
// replaced. False with `error` set otherwise (`exists` tells the clash apart).
bool rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to, std::string* error = nullptr,
                       bool* exists = nullptr);

// Creates `path` as a new file for writing, readable by the owner only. A file
// or link already there is an error, and a link is never followed. Null with
// `error` set on failure; the caller closes the stream.
std::FILE* create_new_file(const std::filesystem::path& path, std::string* error = nullptr);

// Makes `folder` (and any missing parent) exist as a folder of this user that
// only this user can enter: a folder made here is 0700 from the start, one
// found open to others loses their rights (the owner's stay as they are).
// False with `error` set when it cannot be made, is no folder (a link
// included) or belongs to another user.
bool ensure_private_folder(const std::filesystem::path& folder, std::string* error = nullptr);

// Takes every right of group and others from an existing file, without
// following a link; the owner's rights stay as they are.
// True when nothing is at `path` or the file now is owner-only.
bool make_owner_only(const std::filesystem::path& path, std::string* error = nullptr);

// Creates an empty owner-only file at `path` unless something is there already.
bool create_private_file_if_missing(const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace quorvane::platform
