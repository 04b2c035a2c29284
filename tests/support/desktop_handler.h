#pragma once
// The desktop's default handler as tests see it: a stand-in `xdg-open`, first
// on PATH while the object lives, that records what it was asked to open.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace quorvane::test {

// Puts `path` in place of PATH for the life of the object.
class PathOverride {
public:
    explicit PathOverride(const std::string& path) {
        if (const char* old = std::getenv("PATH")) saved_ = old;
        ::setenv("PATH", path.c_str(), 1);
    }
    ~PathOverride() { ::setenv("PATH", saved_.c_str(), 1); }
    PathOverride(const PathOverride&) = delete;
    PathOverride& operator=(const PathOverride&) = delete;

private:
    std::string saved_;
};

class DesktopHandlerStandIn {
public:
    // `printed`: the printf arguments of the line it records; by default the target.
    explicit DesktopHandlerStandIn(const std::string& printed = "'%s' \"$1\"") {
        const auto handler = dir_.path() / "xdg-open";
        // Written aside and moved, so a reader never sees half a record.
        write_file(handler, "#!/bin/sh\nprintf " + printed + " > '" + record().string() + ".tmp'\nmv '" +
                                record().string() + ".tmp' '" + record().string() + "'\n");
        std::filesystem::permissions(handler, std::filesystem::perms::owner_all);
        path_.emplace(dir_.path().string() + ":/usr/bin:/bin");
    }

    // The file that holds the record once the handler has run.
    std::filesystem::path record() const { return dir_.path() / "opened.txt"; }

private:
    TempDir dir_;
    std::optional<PathOverride> path_;
};

}  // namespace quorvane::test
