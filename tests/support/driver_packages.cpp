/*
 * Builds driver packages and catalogue folders on disk. PackageFiles is the common form:
 * driver_files makes one, and the ZIP and CAB writers consume it, while text from driver_inf_text
 * can also be embedded in a setup script. package_record then hashes the finished file, and
 * write_catalogue takes that record together with the file. A package therefore needs its final
 * content before its record is made.
 */
#include "support/driver_packages.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>
#include <openssl/evp.h>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace quorvane::test {
namespace {

namespace fs = std::filesystem;

// Gives lower-case hex with the high half of each byte first: 0xA7 becomes "a7", and the 32 bytes
// make 64 characters.
std::string sha256_of(const fs::path& file) {
    const std::string bytes = read_file(file);
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), out, &size, EVP_sha256(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string text;
    for (unsigned i = 0; i < size; ++i) {
        text += hex[out[i] >> 4];
        text += hex[out[i] & 15];
    }
    return text;
}

zip_t* open_new(const fs::path& path) {
    int err = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za) throw std::runtime_error("cannot create " + path.string());
    return za;
}

void add_member(zip_t* za, const std::string& name, const std::string& content) {
    // libzip reads the data at zip_close, so it gets a copy that does not depend on `content`. The
    // final argument 1 below lets libzip release it with free(), hence malloc; the extra byte
    // keeps the request above zero for an empty member.
    char* copy = static_cast<char*>(malloc(content.size() + 1));
    memcpy(copy, content.data(), content.size());
    zip_source_t* source = zip_source_buffer(za, copy, content.size(), 1);
    // A second member of the same name replaces the first. On success the archive owns the source,
    // so it is freed here only on failure.
    if (zip_file_add(za, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(source);
        throw std::runtime_error(std::string("cannot add ") + name + ": " + zip_strerror(za));
    }
}

}  // namespace

std::string driver_inf_text(const std::string& hardware_id, const std::string& version, const std::string& date,
                            const std::string& inf_stem) {
    return "; test driver package\r\n[Version]\r\nSignature = \"$WINDOWS NT$\"\r\nClass = System\r\n"
           "Provider = %Provider%\r\nDriverVer = " +
           date + "," + version + "\r\nCatalogFile = " + inf_stem +
           ".cat\r\n\r\n[Manufacturer]\r\n%Provider% = Models,NTamd64\r\n\r\n[Models.NTamd64]\r\n%Device0% = Install, " +
           hardware_id + "\r\n\r\n[Install]\r\nCopyFiles = Files\r\n\r\n[Strings]\r\nProvider = \"Test Maker\"\r\n";
}

PackageFiles driver_files(const std::string& stem, const std::string& hardware_id, const std::string& version) {
    return {{stem + ".inf", driver_inf_text(hardware_id, version, "06/01/2024", stem)},
            {stem + ".sys", "driver binary " + version},
            {stem + ".cat", "catalog of " + stem}};
}

void write_zip(const fs::path& path, const PackageFiles& files) { write_zip_raw(path, files); }

void write_zip_raw(const fs::path& path, const PackageFiles& files) {
    zip_t* za = open_new(path);
    for (const auto& [name, content] : files) add_member(za, name, content);
    if (zip_close(za) != 0) throw std::runtime_error("cannot write " + path.string());
}

void write_zip_with_link(const fs::path& path, const std::string& name, const std::string& target) {
    zip_t* za = open_new(path);
    add_member(za, name, target);
    const zip_int64_t index = zip_name_locate(za, name.c_str(), 0);
    // The upper 16 bits hold the Unix mode: 0120000 marks a symbolic link and 0777 its
    // permissions. The member's content, written above, is the link's target.
    zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX, (0120777u) << 16);
    if (zip_close(za) != 0) throw std::runtime_error("cannot write " + path.string());
}

void write_cab(const fs::path& path, const PackageFiles& files) {
    TempDir staging;
    // The archive path is made absolute because the shell changes folder before gcab runs.
    std::vector<std::string> argv{"gcab", "-c", fs::absolute(path).string()};
    for (const auto& [name, content] : files) {
        write_file(staging / name, content);
        argv.push_back(name);
    }
    // gcab stores the names relative to the folder it runs in.
    std::vector<std::string> command{"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", staging.path().string()};
    // The shell takes the staging folder as $0 and the gcab command as "$@", so names with spaces
    // stay whole. Through exec, the exit code is gcab's own.
    command.insert(command.end(), argv.begin(), argv.end());
    const ChildResult result = run_child(command);
    if (result.exit_code != 0) throw std::runtime_error("gcab failed: " + result.err + result.out);
}

void write_setup_program(const fs::path& path, const fs::path& record_file, const std::string& inf_text,
                         int exit_code) {
    std::string script = "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + record_file.string() + "'\n";
    if (!inf_text.empty()) {
        // The quoted 'QRVN_INF' marker stops the shell from expanding the text; otherwise the
        // "$WINDOWS" in the INF signature would be replaced as a variable.
        script += "dir=$(mktemp -d)\ncat > \"$dir/setup_payload.inf\" <<'QRVN_INF'\n" + inf_text +
                  "\nQRVN_INF\npnputil /add-driver \"$dir/setup_payload.inf\" /install >/dev/null 2>&1\n"
                  "rm -rf \"$dir\"\n";
    }
    // Codes past 255 reach the runner through its exit-code file.
    script += "[ -n \"$QRVN_WIN_EXIT_CODE_FILE\" ] && echo " + std::to_string(exit_code) +
              " > \"$QRVN_WIN_EXIT_CODE_FILE\"\n";
    // A process status keeps only the low eight bits: 3010 would arrive as 194, while the file
    // written above holds the full number.
    script += "exit " + std::to_string(exit_code) + "\n";
    write_file(path, script);
}

nlohmann::json package_record(const fs::path& file, const std::string& device_id, const std::string& device_name,
                              const std::string& latest_version, const std::string& category) {
    // For a file "pkg.zip" the driver_id is "pkg" and the download_url
    // "/drivers/download/pkg.zip".
    return {{"device_id", device_id},
            {"driver_id", file.stem().string()},
            {"device_name", device_name},
            {"category", category},
            {"current_version", "1.0.0.0"},
            {"latest_version", latest_version},
            {"download_url", "/drivers/download/" + file.filename().string()},
            {"file_name", file.filename().string()},
            {"sha256", sha256_of(file)}};
}

void write_catalogue(const fs::path& folder, const std::vector<std::pair<nlohmann::json, fs::path>>& entries) {
    fs::create_directories(folder / "packages");
    nlohmann::json drivers = nlohmann::json::array();
    for (const auto& [entry, file] : entries) {
        // Files land side by side under their bare names, so of two entries with the same file
        // name the later copy remains.
        fs::copy_file(file, folder / "packages" / file.filename(), fs::copy_options::overwrite_existing);
        nlohmann::json e = entry;
        // Replaces any name in the entry, so the catalogue names the file just copied.
        e["file_name"] = file.filename().string();
        drivers.push_back(e);
    }
    write_file(folder / "catalogue.json", nlohmann::json{{"drivers", drivers}}.dump(2));
}

}  // namespace quorvane::test
