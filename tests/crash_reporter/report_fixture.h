/*
 * Builds a working client in one constructor: folders first, then the database, its key pair, and
 * an enrolment call whose answer supplies the key id kept in the store. Each step needs the one
 * before it. Tests then look at both ends of an upload: the rows still pending in the local store,
 * and the requests and archives at the backend. The zip reader works on an archive's bytes in
 * memory, so a stored report can be unpacked without another file.
 */
#pragma once
// A store with an enrolled machine key, a log folder and the reference backend,
// for the crash report tests; and a reader of the zip archives they make.

#include <zip.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/api_paths.h"
#include "base/app_state.h"
#include "base/config.h"
#include "core/api_client.h"
#include "core/database/database.h"
#include "support/backend_fixture.h"
#include "support/temp_dir.h"

namespace quorvane::test {

struct ZipMember {
    std::string name;
    int method = -1;
    std::time_t modified = 0;
    std::string bytes;
};

// Reads every member into memory and throws if the archive does not open or a member cannot be
// read in full. The source only borrows the bytes of `archive` (the 0 means libzip must not free
// them), so the string has to outlive the reading, which ends before the return.
inline std::vector<ZipMember> read_zip(const std::string& archive) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
    // ZIP_CHECKCONS adds libzip's stricter consistency checks, so a damaged archive is refused at
    // opening.
    zip_t* za = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    if (!za) {
        // Copied into a string first, because zip_error_fini() below may free the text.
        const std::string text = zip_error_strerror(&error);
        // After a failed open the source still belongs to the caller. After a successful one the
        // archive owns it, which is why it is not freed further down.
        if (source) zip_source_free(source);
        zip_error_fini(&error);
        throw std::runtime_error("not a zip archive: " + text);
    }
    zip_error_fini(&error);
    std::vector<ZipMember> members;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
        // The buffer takes the uncompressed size at once, so a single read must fill it; a shorter
        // read counts as an error.
        ZipMember m{st.name, st.comp_method, st.mtime, std::string(st.size, '\0')};
        zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
        if (!f || zip_fread(f, m.bytes.data(), st.size) != static_cast<zip_int64_t>(st.size))
            throw std::runtime_error("cannot read member " + m.name);
        zip_fclose(f);
        members.push_back(std::move(m));
    }
    zip_close(za);
    return members;
}

inline std::vector<std::string> names_of(const std::vector<ZipMember>& members) {
    std::vector<std::string> names;
    for (const auto& m : members) names.push_back(m.name);
    return names;
}

class ReportFixture {
public:
    ReportFixture() {
        // Also creates app_folder(), the parent of logs(), where the database file is placed next.
        std::filesystem::create_directories(logs());
        StoreSettings settings;
        settings.db_path = db_path();
        store = std::make_unique<Database>(std::move(settings));
        // Must come before the enrolment, which dereferences the stored public key.
        generate_and_store_keys(*store);
        APIClient client(backend.client_base(), *store, backend.ca_bundle());
        const auto answer = client.post(ApiPaths::ADD_MACHINE_ENDPOINT,
                                        nlohmann::ordered_json{{"public_key", *store->fetch_public_key_pem()},
                                                               {"machine_uuid", std::string(64, 'c')}});
        // Throwing here fails the test during setup, before its body could run with a machine the
        // backend does not know.
        if (!answer.ok) throw std::runtime_error("enrolment failed: " + answer.body.dump());
        store->save_key_id(answer.body["machine_id"].get<std::string>());
        backend.reset();
    }
    ~ReportFixture() {
        if (store) store->close();
    }

    // Laid out as the programs find it under APPDATA.
    std::filesystem::path app_data() const { return dir / "AppData" / "Roaming"; }
    std::filesystem::path app_folder() const { return app_data() / Config::APP_COMPANY / AppConstants::APP_FOLDER; }
    std::filesystem::path db_path() const { return app_folder() / "system.bin"; }
    std::filesystem::path logs() const { return app_folder() / "logs"; }

    // The archives the backend stored, oldest first.
    std::vector<std::string> stored_reports() const {
        std::vector<std::filesystem::path> files;
        const auto folder = backend.state_dir() / "crash-reports";
        // A missing folder counts as no reports and gives an empty list.
        if (std::filesystem::exists(folder))
            for (const auto& e : std::filesystem::directory_iterator(folder)) files.push_back(e.path());
        std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
            return std::filesystem::last_write_time(a) < std::filesystem::last_write_time(b);
        });
        std::vector<std::string> bytes;
        for (const auto& f : files) bytes.push_back(read_file(f));
        return bytes;
    }
    std::size_t upload_attempts() const {
        std::size_t n = 0;
        // Each match adds 1. Failed, delayed and broken-off uploads count too, since only the
        // request's target is compared.
        for (const auto& r : backend.requests()) n += r["target"] == "/api/client/crash-reports";
        return n;
    }
    // Ids of the rows of `table` still waiting to be sent.
    std::vector<std::int64_t> unsent(const std::string& table) {
        std::vector<std::int64_t> ids;
        // Only the id column is fetched, so it is row[0]. The ids are sorted below to let tests
        // compare them with a literal list.
        for (const auto& row : store->fetch_pending_logs({"id"}, table)) ids.push_back(std::get<std::int64_t>(row[0]));
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // Members are destroyed in reverse order: the store, then the backend, then the folder. Keep
    // `dir` first so that the files outlive their users.
    TempDir dir;
    BackendProcess backend;
    std::unique_ptr<Database> store;
};

}  // namespace quorvane::test
