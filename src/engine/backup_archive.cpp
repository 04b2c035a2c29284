/*
 * Packs a folder tree into one zip. The files are listed and queued as libzip sources, the
 * metadata text is added after them, and zip_close then reads, compresses and writes everything in
 * one go, so the source files must stay in place until it returns. During that call CloseProgress
 * turns libzip's fraction into per-file reports. The finished archive still has its temporary
 * name, and a rename that refuses to overwrite gives it the final one. Listing, metadata and zip
 * errors come back as text in the result.
 */
#include "engine/backup_archive.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

#include <zip.h>

#include "platform/private_files.h"

namespace quorvane {
namespace fs = std::filesystem;

namespace {

void walk(const fs::path& root, const fs::path& folder, std::vector<std::string>& out) {
    std::vector<fs::path> subfolders;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const auto status = entry.symlink_status();
        // symlink_status describes the link itself, so a link to a folder matches neither branch
        // and cannot lead the walk out of the root or into a loop.
        if (fs::is_directory(status)) {
            subfolders.push_back(entry.path());
        } else if (fs::is_regular_file(status)) {
            out.push_back(entry.path().lexically_relative(root).generic_string());
        }
    }
    for (const auto& sub : subfolders) walk(root, sub, out);
}

std::string zip_error_text(zip_t* za) {
    const char* text = za ? zip_strerror(za) : nullptr;
    return text ? text : "unknown zip error";
}

std::string random_suffix() {
    static constexpr char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device rd;
    // The array size counts the closing NUL and the bounds are inclusive: 37 - 2 = 35 is the index
    // of the last digit.
    std::uniform_int_distribution<int> pick(0, sizeof(digits) - 2);
    std::string out(8, 'x');
    for (auto& c : out) c = digits[pick(rd)];
    return out;
}

// Turns libzip's overall fraction during close into "file j of F written".
struct CloseProgress {
    const ArchiveFileProgressFn* progress = nullptr;
    std::size_t files = 0;
    std::size_t reported = 0;

    // Catches up one file at a time, so a jump from 2 to 5 still gives the calls 3, 4 and 5, and a
    // repeated or smaller value gives none.
    void report_up_to(std::size_t done) {
        done = std::min(done, files);
        while (reported < done) {
            ++reported;
            if (progress && *progress) (*progress)(reported, files);
        }
    }
    static void callback(zip_t*, double fraction, void* self) {
        auto* p = static_cast<CloseProgress*>(self);
        // Entries are the files plus metadata.json, written in order.
        const double entries = static_cast<double>(p->files + 1);
        // With 3 files there are 4 entries: a fraction of 0.5 means 2 files are done, and 1.0
        // gives 4, which is capped to 3. The small addend keeps a product just under a whole
        // number from losing a file.
        p->report_up_to(static_cast<std::size_t>(std::floor(fraction * entries + 1e-9)));
    }
};

}  // namespace

std::string zip_open_error(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // Copied into a string before zip_error_fini releases the text.
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

std::vector<std::string> list_backup_files(const fs::path& root) {
    std::vector<std::string> out;
    walk(root, root, out);
    return out;
}

std::string backup_metadata_text(const nlohmann::ordered_json& metadata) {
    // The replace handler substitutes invalid UTF-8, for example in a driver name, where the
    // default handler would throw and lose the backup.
    return metadata.dump(4, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
}

BackupArchiveResult write_backup_archive(const fs::path& root, const fs::path& folder, const ArchiveNameFn& name_for,
                                         const std::function<nlohmann::ordered_json()>& metadata,
                                         const ArchiveFileProgressFn& progress, int compression_level) {
    BackupArchiveResult result;
    std::vector<std::string> files;
    try {
        files = list_backup_files(root);
    } catch (const std::exception& e) {
        result.error = std::string("Cannot list the exported files: ") + e.what();
        return result;
    }

    // Kept for the first rename attempt, since name_for may give a different name on each call.
    const std::string first_name = name_for(0);
    const fs::path temp_path = folder / ("." + first_name + "." + random_suffix() + ".part");
    auto discard_temp = [&] {
        std::error_code ec;
        fs::remove(temp_path, ec);
    };

    int zerr = 0;
    zip_t* za = zip_open(temp_path.c_str(), ZIP_CREATE | ZIP_EXCL, &zerr);
    if (!za) {
        result.error = "Cannot create the archive: " + zip_open_error(zerr);
        return result;
    }
    // Only for use while `za` is open. Callers build the message first, because zip_discard frees
    // the handle that the error text is read from.
    auto fail = [&](const std::string& what) {
        result.error = what;
        zip_discard(za);
        discard_temp();
        return result;
    };

    for (const auto& rel : files) {
        zip_source_t* src = zip_source_file(za, (root / rel).c_str(), 0, -1);
        if (!src) return fail("Cannot read " + rel + ": " + zip_error_text(za));
        const zip_int64_t index = zip_file_add(za, rel.c_str(), src, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // A source belongs to the archive only once zip_file_add succeeds; until then it has
            // to be freed here.
            zip_source_free(src);
            return fail("Cannot add " + rel + ": " + zip_error_text(za));
        }
        if (zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                     static_cast<zip_uint32_t>(compression_level)) < 0)
            return fail("Cannot compress " + rel + ": " + zip_error_text(za));
    }

    std::string text;
    try {
        text = backup_metadata_text(metadata());
    } catch (const std::exception& e) {
        return fail(std::string("Cannot write metadata.json: ") + e.what());
    }
    // Must come from malloc, as libzip releases the buffer with free once the source owns it. At
    // least one byte is requested because malloc(0) may return null.
    void* buffer = std::malloc(std::max<std::size_t>(text.size(), 1));
    if (!buffer) return fail("Out of memory");
    std::memcpy(buffer, text.data(), text.size());
    zip_source_t* meta = zip_source_buffer(za, buffer, text.size(), 1);
    if (!meta) {
        std::free(buffer);
        return fail("Cannot write metadata.json: " + zip_error_text(za));
    }
    const zip_int64_t meta_index = zip_file_add(za, BACKUP_METADATA_NAME, meta, ZIP_FL_ENC_UTF_8);
    if (meta_index < 0) {
        zip_source_free(meta);
        return fail("Cannot write metadata.json: " + zip_error_text(za));
    }
    zip_set_file_compression(za, static_cast<zip_uint64_t>(meta_index), ZIP_CM_DEFLATE,
                             static_cast<zip_uint32_t>(compression_level));

    CloseProgress close_progress{&progress, files.size(), 0};
    zip_register_progress_callback_with_state(za, 0.001, &CloseProgress::callback, nullptr, &close_progress);
    // A failed close leaves the handle open, so fail can still discard it. After success the
    // handle is gone and the later error paths remove just the temporary file.
    if (zip_close(za) < 0) return fail("Cannot write the archive: " + zip_error_text(za));
    close_progress.report_up_to(files.size());

    // Claim a free final name; a file that appeared meanwhile is left as it is.
    for (int attempt = 0; attempt < 50; ++attempt) {
        const fs::path target = folder / (attempt == 0 ? first_name : name_for(attempt));
        std::string error;
        bool exists = false;
        if (platform::rename_no_replace(temp_path, target, &error, &exists)) {
            result.ok = true;
            result.path = target;
            return result;
        }
        // Only a taken name is worth another attempt; other rename errors end the run at once.
        if (!exists) {
            discard_temp();
            result.error = "Cannot move the archive to " + target.string() + ": " + error;
            return result;
        }
    }
    discard_temp();
    result.error = "No free archive name in " + folder.string();
    return result;
}

}  // namespace quorvane
