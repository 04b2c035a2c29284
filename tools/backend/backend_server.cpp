/*
 * Runs an HTTPS backend under a self-signed certificate: machine registration, driver update
 * checks and downloads, a release check with its installer, and crash report uploads. run() builds
 * the state, the authenticator, the catalogue and the TLS server in that order, then adds the
 * routes, binds, and blocks until stop(). Routes outside /__control pass through guarded(), which
 * logs the request, spends a matching fault, checks the signature on client routes and only then
 * calls the handler. The control routes write the fault list, request log and clock skew that the
 * guarded routes use, so a mutex covers the first two and the skew is atomic.
 */
#include "backend_server.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "backend_state.h"
#include "catalogue.h"
#include "request_auth.h"
#include "self_signed_cert.h"

namespace backend {
namespace {

using json = nlohmann::ordered_json;

// A fault armed through the control interface for the next `count` matching requests.
struct Fault {
    std::string path;    // exact request path (without query)
    std::string method;  // empty: any
    std::string mode;    // status, garbage, empty, huge, drip, short, redirect, delay, slow, unsized
    // The modes "empty" and "redirect" read 500 as "not set" and answer 200 and 302 instead.
    int status = 500;
    std::string retry_after;
    std::string body;
    std::string content_type = "application/json";
    std::string location;
    // take_fault() lowers this after a match and drops the fault at zero, so a count of 0 still
    // fires once.
    int count = 1;
    int interval_ms = 1000;
    // A fixed pause, except when a passing fault has after_path set: then it is the longest wait.
    int delay_ms = 0;
    std::string after_path;  // "slow": answer once this path was asked for, within delay_ms
    // Used by "huge" alone; the default is 67,108,864 bytes.
    size_t size = 64u << 20;
};

// Keys go out in the order they were inserted, since json is the ordered variant. dump() throws on
// text that is not UTF-8, which guarded() turns into a 500.
void send_json(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

// The detail is either a plain sentence or the array that missing_field() builds.
void send_detail(httplib::Response& res, int status, const json& detail) {
    send_json(res, status, json{{"detail", detail}});
}

// For "drivers" this gives [{"loc": ["body", "drivers"], "msg": "Field required: drivers", "type":
// "missing"}].
json missing_field(const std::string& field) {
    return json::array(
        {json{{"loc", json::array({"body", field})}, {"msg", "Field required: " + field}, {"type", "missing"}}});
}

// Keeps an absent header (nullopt) apart from one sent with an empty value, which get_header_value
// alone would not.
std::optional<std::string> header(const httplib::Request& req, const char* name) {
    if (!req.has_header(name)) return std::nullopt;
    return req.get_header_value(name);
}

// Reads the real clock, not the skewed one. gmtime_r fills a local struct, so request threads do
// not share a buffer; the text is 20 characters and fits with its terminator.
std::string utc_now_text() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

// A key of another kind, such as RSA, parses but fails the type test; text that is no PEM key
// leaves key null. Both free calls accept null, so one exit path serves every case. The BIO reads
// pem in place without copying it.
bool is_ed25519_public_pem(const std::string& pem) {
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    EVP_PKEY* key = bio ? PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr) : nullptr;
    const bool ok = key && EVP_PKEY_get_id(key) == EVP_PKEY_ED25519;
    EVP_PKEY_free(key);
    BIO_free(bio);
    return ok;
}

}  // namespace

// The route lambdas keep a pointer to this object, so it must stay alive and in place while the
// server runs. auth is built on *state and declared after it, so it is destroyed first.
struct BackendServer::Impl {
    ServerOptions options;
    std::unique_ptr<httplib::SSLServer> server;
    std::unique_ptr<BackendState> state;
    std::unique_ptr<RequestAuthenticator> auth;
    Catalogue catalogue;
    // Seconds added to the real clock, negative to go back. Atomic because a control request may
    // change it while other threads read it.
    std::atomic<long long> skew{0};
    // Guards faults and received. Do not sleep while holding it, or other requests cannot be
    // logged.
    std::mutex control_mutex;
    std::vector<Fault> faults;
    // Starts as an array so that reading it before the first request gives [] and not null. It
    // grows until a control reset.
    json received = json::array();
    std::atomic<long long> report_counter{0};

    // The one clock for /api/time, the authenticator and crash report names, so a changed skew
    // moves them together.
    long long server_now() const { return static_cast<long long>(std::time(nullptr)) + skew.load(); }

    using Handler = std::function<void(const httplib::Request&, httplib::Response&, const std::string& machine_id)>;

    // Keeps the method, the target with its query, and selected headers, but not the body. The
    // entry is prepared before the lock is taken, so the lock covers only part of the work.
    void note_request(const httplib::Request& req) {
        json headers = json::object();
        // The prefix test is case-sensitive, so "x-key-id" is left out. A repeated header keeps
        // the last value seen.
        for (const auto& [name, value] : req.headers)
            if (name.rfind("X-", 0) == 0 || name == "Content-Type") headers[name] = value;
        // The real clock with fractions of a second, so changing the skew does not distort the
        // gaps between entries.
        const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        std::lock_guard lock(control_mutex);
        received.push_back(json{{"method", req.method}, {"target", req.target}, {"headers", headers}, {"time", now}});
    }

    // Lets a held answer wait for another request, so a test can have two in flight at once.
    void wait_for_request(const std::string& path, int most_ms) {
        // A steady clock keeps the deadline right even if the system time is changed during the
        // wait.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(most_ms);
        for (;;) {
            {
                // The inner block frees the lock before the sleep; otherwise note_request() could
                // not add the very request being waited for.
                std::lock_guard lock(control_mutex);
                // The scan covers the whole log, so a request that came before the wait began
                // counts too, back to the last reset.
                for (const auto& r : received) {
                    const std::string target = r["target"];
                    // Compares only the part before the query: for "/a/b?x=1" find gives 4 and
                    // "/a/b" is compared. Without a "?" it gives npos, which takes the whole
                    // target.
                    if (target.compare(0, target.find('?'), path) == 0) return;
                }
            }
            // Tested after the scan, so a limit of 0 still looks at the log once. The caller is
            // not told whether the request came or the time ran out.
            if (std::chrono::steady_clock::now() >= until) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // The fault armed first wins when several match, and an empty method matches any. With a count
    // of 2, the first request leaves 1 and the second leaves 0 and removes the entry.
    std::optional<Fault> take_fault(const httplib::Request& req) {
        std::lock_guard lock(control_mutex);
        for (auto it = faults.begin(); it != faults.end(); ++it) {
            if (it->path != req.path || (!it->method.empty() && it->method != req.method)) continue;
            // Copied before the erase, which would leave a reference or iterator to the entry
            // dangling.
            Fault fault = *it;
            if (--it->count <= 0) faults.erase(it);
            return fault;
        }
        return std::nullopt;
    }

    // Writes the entire answer in place of the route's handler. It sleeps on the request's own
    // thread without the lock, so other requests go on meanwhile.
    static void apply_fault(const Fault& fault, httplib::Response& res) {
        if (fault.delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(fault.delay_ms));
        if (!fault.retry_after.empty()) res.set_header("Retry-After", fault.retry_after);
        const std::string& mode = fault.mode;
        if (mode == "garbage") {
            res.status = 200;
            // The length is given by hand and must follow the literal: a smaller number would cut
            // it short, a larger one would read beyond its text.
            res.set_content(std::string("\x89PNG\r\n\x1a\n\xff\xfe garbage {", 20), "application/json");
        } else if (mode == "empty") {
            res.status = fault.status == 500 ? 200 : fault.status;
            res.set_content("", fault.content_type);
        } else if (mode == "huge") {
            const size_t total = fault.size;
            res.status = 200;
            // The full length is announced up front, but httplib asks for the data piece by piece,
            // so memory use does not grow with the size.
            res.set_content_provider(total, "application/json",
                                     [total](size_t offset, size_t, httplib::DataSink& sink) {
                                         static const std::string block(64 * 1024, ' ');
                                         // The last piece must not pass the announced length: a
                                         // size of 100,000 goes out as 65,536 and then 34,464
                                         // bytes.
                                         const size_t n = std::min(block.size(), total - offset);
                                         return sink.write(block.data(), n);
                                     });
        } else if (mode == "drip") {
            const int interval = fault.interval_ms;
            res.status = 200;
            // Sends "{" and then spaces, one byte after each pause, so the JSON is never
            // completed. Offsets 0 to 200 each send a byte, 201 in total; at the default interval
            // of 1000 ms that takes about 201 seconds.
            res.set_chunked_content_provider("application/json", [interval](size_t offset, httplib::DataSink& sink) {
                if (offset > 200) {
                    sink.done();
                    return true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(interval));
                return sink.write(offset == 0 ? "{" : " ", 1);
            });
        } else if (mode == "short") {
            const std::string body = fault.body.empty() ? std::string(R"({"machine_id": "never-complete"})")
                                                        : fault.body;
            res.status = 200;
            // Announces twice what it sends: the default body has 32 bytes, so the client is
            // promised 64 and loses the connection after 32.
            res.set_content_provider(body.size() * 2, "application/json",
                                     [body](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset == 0) sink.write(body.data(), body.size());
                                         return offset == 0;  // false closes the connection early
                                     });
        } else if (mode == "redirect") {
            res.status = fault.status == 500 ? 302 : fault.status;
            res.set_header("Location", fault.location);
        } else {
            // Takes "status", "delay" and any mode not named above. "delay" needs no branch of its
            // own, as the pause has already happened at the top.
            res.status = fault.status;
            res.set_content(fault.body, fault.content_type);
        }
    }

    // The answer's body in chunks, without a content-length.
    static void send_unsized(httplib::Response& res) {
        // Also leaves alone an answer set up with a content provider, such as the package
        // download, because its body string is empty.
        if (res.body.empty()) return;
        // The provider runs after this function has returned, so it shares ownership of the text;
        // copies of the lambda then point to the same string.
        auto body = std::make_shared<std::string>(std::move(res.body));
        // A moved-from string has no promised content, so it is emptied explicitly.
        res.body.clear();
        std::string type = res.get_header_value("Content-Type");
        // The call below adds the type again and headers may hold duplicates, so the old entry has
        // to go first. Its value was copied above.
        res.headers.erase("Content-Type");
        res.set_chunked_content_provider(type, [body](size_t offset, httplib::DataSink& sink) {
            if (offset >= body->size()) {
                sink.done();
                return true;
            }
            // Chunks of at most 16 KiB: 40,000 bytes go out as 16,384, 16,384 and 7,232, and the
            // next call finishes the answer.
            return sink.write(body->data() + offset, std::min<size_t>(16 * 1024, body->size() - offset));
        });
    }

    // Every route: recorded, then a pending fault, then (for the client interface) the signature.
    httplib::Server::Handler guarded(Handler handler, bool client_route, bool allow_unsigned = false) {
        // allow_unsigned is passed on to the authenticator and has no effect unless client_route
        // is set.
        return [this, handler, client_route, allow_unsigned](const httplib::Request& req, httplib::Response& res) {
            try {
                // Comes first so that faulted and refused requests are logged too, and so that a
                // held answer on another thread can see this one.
                note_request(req);
                // The fault is spent here even if the signature is refused later.
                auto fault = take_fault(req);
                // "slow" and "unsized" let the route answer, later or without a length.
                const bool passes = fault && (fault->mode == "slow" || fault->mode == "unsized");
                // Skips both the signature check and the handler, so such a fault leaves the state
                // untouched.
                if (fault && !passes) return apply_fault(*fault, res);
                // Here delay_ms limits the wait instead of fixing it; the route answers as soon as
                // the other path shows up.
                if (passes && !fault->after_path.empty()) wait_for_request(fault->after_path, fault->delay_ms);
                else if (passes && fault->delay_ms > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(fault->delay_ms));
                std::string machine_id;
                if (client_route) {
                    // The target includes the query string. httplib splits a multipart upload into
                    // parts, so the content of the "file" part stands in for the body; if that
                    // part is absent, the content is empty.
                    SignedRequest signed_request{req.method,
                                                 req.target,
                                                 header(req, "X-Key-ID"),
                                                 header(req, "X-Timestamp"),
                                                 header(req, "X-Signature"),
                                                 header(req, "X-Body-SHA256"),
                                                 req.is_multipart_form_data() ? req.get_file_value("file").content
                                                                              : req.body};
                    const auto outcome = auth->check(signed_request, allow_unsigned);
                    if (!outcome.ok) return send_detail(res, outcome.status, outcome.detail);
                    machine_id = outcome.machine_id;
                }
                handler(req, res, machine_id);
                // Must follow the handler, since it repackages the finished body. An answer
                // refused by the signature check has returned before this and keeps its length.
                if (fault && fault->mode == "unsized") send_unsized(res);
            } catch (const std::exception& error) {
                // Failed JSON conversions inside handlers end up here as well. The cause goes to
                // stderr, while the client gets a fixed text.
                std::fprintf(stderr, "%s handler error on %s: %s\n", utc_now_text().c_str(), req.path.c_str(),
                             error.what());
                send_detail(res, 500, "Internal server error");
            }
        };
    }

    // The release entry as the check hands it out; the installer's address is absolute,
    // on the host the client reached, and its digest is the file's unless the entry sets them.
    json release_info(const httplib::Request& req) const {
        json info = json::object();
        // These two keys are for the server's own use and are not passed to the client.
        for (const auto& [key, value] : catalogue.app_update().items())
            if (key != "installer_file" && key != "version_code") info[key] = value;
        if (!catalogue.installer_name().empty()) {
            if (!info.contains("download_url"))
                info["download_url"] = "https://" + req.get_header_value("Host") + "/downloads/" +
                                       catalogue.installer_name();
            if (!info.contains("sha256_checksum")) info["sha256_checksum"] = catalogue.installer_sha256();
        }
        return info;
    }

    // On nullopt the 400 answer is already written, so the caller must simply return. Parsing runs
    // without exceptions and marks bad input as discarded.
    static std::optional<nlohmann::json> json_body(const httplib::Request& req, httplib::Response& res) {
        auto body = nlohmann::json::parse(req.body, nullptr, false);
        if (body.is_discarded() || !body.is_object()) {
            send_detail(res, 400, "Request body must be a JSON object");
            return std::nullopt;
        }
        return body;
    }

    // Needs the server to exist and must run before it listens. The booleans after each handler
    // are client_route and, where given, allow_unsigned.
    void add_routes() {
        auto& s = *server;
        s.Get("/api/health", guarded(
                                 [](auto&, auto& res, auto&) {
                                     send_json(res, 200, json{{"status", "ok"}});
                                 },
                                 false));
        // Gives the same skewed time that the authenticator works with, and needs no signature.
        s.Get("/api/time", guarded(
                               [this](auto&, auto& res, auto&) {
                                   send_json(res, 200, json{{"server_time", server_now()}});
                               },
                               false));

        // The only client route that sets allow_unsigned.
        s.Post("/api/client/add-machine",
               guarded(
                   [this](const httplib::Request& req, httplib::Response& res, auto&) {
                       auto body = json_body(req, res);
                       if (!body) return;
                       // Stops at the first field that is absent, not a string or empty. This must
                       // come before the key test, which converts the value to a string and would
                       // throw on another type.
                       for (const char* field : {"public_key", "machine_uuid"}) {
                           if (!body->contains(field) || !(*body)[field].is_string() ||
                               (*body)[field].template get<std::string>().empty())
                               return send_detail(res, 422, missing_field(field));
                       }
                       if (!is_ed25519_public_pem((*body)["public_key"]))
                           return send_detail(res, 422, "public_key is not an Ed25519 public key");
                       std::map<std::string, std::string> fields;
                       // Only string values are kept: {"machine_uuid": "u", "cores": 8} loses
                       // "cores".
                       for (const auto& [key, value] : body->items())
                           if (value.is_string()) fields[key] = value.template get<std::string>();
                       const std::string id = state->add_machine(fields);
                       send_json(res, 201, json{{"machine_id", id}, {"status", "registered"}});
                   },
                   true, true));

        s.Post("/api/client/drivers/check-updates",
               guarded(
                   [this](const httplib::Request& req, httplib::Response& res, auto&) {
                       auto body = json_body(req, res);
                       if (!body) return;
                       // Checks presence only; the value goes to the catalogue whatever its type.
                       if (!body->contains("drivers")) return send_detail(res, 422, missing_field("drivers"));
                       send_json(res, 200,
                                 json{{"status", "success"}, {"updates", catalogue.updates_for((*body)["drivers"])}});
                   },
                   true));

        // A name with a character outside this set matches no route, so httplib answers 404 itself
        // and the request is not logged.
        s.Get(R"(/api/client/drivers/download/([A-Za-z0-9._-]+))",
              guarded(
                  [this](const httplib::Request& req, httplib::Response& res, auto&) {
                      const auto file = catalogue.package_file(req.matches[1]);
                      if (!file) return send_detail(res, 404, "Package not found");
                      const auto size = std::filesystem::file_size(*file);
                      // The stream is read after the handler has returned, and the provider must
                      // be copyable, which an ifstream is not; hence the shared pointer.
                      auto stream = std::make_shared<std::ifstream>(*file, std::ios::binary);
                      res.status = 200;
                      res.set_content_provider(
                          size, "application/octet-stream",
                          [stream](size_t offset, size_t length, httplib::DataSink& sink) {
                              // Sends at most 128 KiB per call, and httplib calls again with the
                              // next offset: 300,000 bytes take 131,072, 131,072 and 37,856.
                              std::vector<char> buffer(std::min<size_t>(length, 128 * 1024));
                              stream->seekg(static_cast<std::streamoff>(offset));
                              stream->read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
                              // Reading nothing, for instance because the file has shrunk since
                              // its size was taken, returns false and ends the transfer early.
                              return stream->gcount() > 0 &&
                                     sink.write(buffer.data(), static_cast<size_t>(stream->gcount()));
                          });
                  },
                  true));

        s.Post("/api/client/check-update",
               guarded(
                   [this](const httplib::Request& req, httplib::Response& res, auto&) {
                       auto body = json_body(req, res);
                       if (!body) return;
                       // A string such as "12" or a fraction is refused just like an absent field.
                       if (!body->contains("version_code") || !(*body)["version_code"].is_number_integer())
                           return send_detail(res, 422, missing_field("version_code"));
                       const auto& update = catalogue.app_update();
                       // The object test guards value(), which throws on other types. A release
                       // without a version_code counts as 0, and an equal version is not newer: 13
                       // against 12 is, 12 against 12 is not.
                       const bool newer = update.is_object() && update.value("version_code", 0) >
                                                                    static_cast<long long>((*body)["version_code"]);
                       json answer = {
                           {"success", true},
                           {"update_available", newer},
                           {"message", newer ? "A new version is available." : "You are using the latest version."}};
                       // The key is left out entirely when there is nothing newer.
                       if (newer) answer["update_info"] = release_info(req);
                       send_json(res, 200, answer);
                   },
                   true));

        // The installer of the release on offer, as a static file host serves it: no signature.
        s.Get(R"(/downloads/([A-Za-z0-9._-]+))",
              guarded(
                  [this](const httplib::Request& req, httplib::Response& res, auto&) {
                      // Serves just the one installer; any other name gets the 404, even if such a
                      // file exists beside it.
                      if (catalogue.installer_name().empty() || req.matches[1] != catalogue.installer_name())
                          return send_detail(res, 404, "File not found");
                      std::ifstream in(catalogue.installer_file(), std::ios::binary);
                      // Read whole into memory, unlike the package route, which streams.
                      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                      res.status = 200;
                      res.set_content(bytes, "application/octet-stream");
                  },
                  false));

        s.Post("/api/client/crash-reports",
               guarded(
                   [this](const httplib::Request& req, httplib::Response& res, const std::string& machine) {
                       if (!req.has_file("file")) return send_detail(res, 422, missing_field("file"));
                       const auto& file = req.get_file_value("file");
                       const auto folder = options.state_dir / "crash-reports";
                       std::filesystem::create_directories(folder);
                       // The atomic increment gives simultaneous uploads different numbers.
                       // Counting starts again at 1 with each process, so the file name carries
                       // the time as well.
                       const long long n = ++report_counter;
                       // Machine "m1" at time 1000 with report 3 gives "m1-1000-3.zip".
                       const auto path = folder / ((machine.empty() ? std::string("anonymous") : machine) + "-" +
                                                   std::to_string(server_now()) + "-" + std::to_string(n) + ".zip");
                       // The temporary stream closes at the end of this statement, so the file is
                       // complete before the state records its path and size.
                       std::ofstream(path, std::ios::binary)
                           .write(file.content.data(), static_cast<std::streamsize>(file.content.size()));
                       state->add_crash_report(machine, path.string(), file.content.size());
                       send_json(res, 201,
                                 json{{"success", true}, {"message", "Crash report received."}, {"report_id", n}});
                   },
                   true));

        if (options.test_control) add_control_routes();
    }

    // Only with --test-control: tests arm faults, move the clock and read what arrived.
    void add_control_routes() {
        // These routes bypass guarded(): they are not logged, cannot be faulted and need no
        // signature. An exception here is handled by httplib.
        auto& s = *server;
        s.Post("/__control/fault", [this](const httplib::Request& req, httplib::Response& res) {
            const auto body = nlohmann::json::parse(req.body, nullptr, false);
            // Unparsable input gives a discarded value, which is not an object, so this one test
            // covers it too.
            if (!body.is_object() || !body.contains("path")) return send_detail(res, 400, "fault needs a path");
            Fault fault;
            fault.path = body["path"];
            // The defaults from here on repeat those in Fault, except that the mode becomes
            // "status"; change both places together.
            fault.method = body.value("method", "");
            fault.mode = body.value("mode", "status");
            fault.status = body.value("status", 500);
            fault.retry_after = body.value("retry_after", "");
            fault.body = body.value("body", "");
            fault.content_type = body.value("content_type", "application/json");
            fault.location = body.value("location", "");
            fault.count = body.value("count", 1);
            fault.interval_ms = body.value("interval_ms", 1000);
            fault.delay_ms = body.value("delay_ms", 0);
            fault.after_path = body.value("after_path", "");
            fault.size = body.value("size", size_t{64} << 20);
            // Taken only after every field has converted, so a wrong type throws before the list
            // changes. New faults go to the end, behind earlier ones for the same path.
            std::lock_guard lock(control_mutex);
            faults.push_back(fault);
            send_json(res, 200, json{{"armed", true}});
        });
        s.Post("/__control/clock", [this](const httplib::Request& req, httplib::Response& res) {
            const auto body = nlohmann::json::parse(req.body, nullptr, false);
            if (!body.is_object() || !body.contains("skew")) return send_detail(res, 400, "clock needs a skew");
            // Replaces the skew and does not add to it: 60 followed by 30 leaves 30.
            skew = body["skew"].get<long long>();
            send_json(res, 200, json{{"skew", skew.load()}});
        });
        s.Get("/__control/requests", [this](const httplib::Request&, httplib::Response& res) {
            // Held while the log is turned into text, since other threads may be adding to it.
            std::lock_guard lock(control_mutex);
            send_json(res, 200, received);
        });
        s.Post("/__control/reset", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(control_mutex);
            // Set to an empty array, not null. The clock skew and the report counter are not
            // reset.
            received = json::array();
            faults.clear();
            send_json(res, 200, json{{"reset", true}});
        });
    }
};

BackendServer::BackendServer(ServerOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
    // Read from the stored copy, because the parameter has just been moved from.
    impl_->skew = impl_->options.clock_skew;
}

// Defined here because deleting Impl through its unique_ptr needs the complete type.
BackendServer::~BackendServer() = default;

// Does nothing before run() has created the server. Afterwards it makes the listen call return,
// which lets run() end, so it has to be called from another thread.
void BackendServer::stop() {
    if (impl_->server) impl_->server->stop();
}

// Blocks while serving. Returns 1 if setup, binding or listening fails, and 0 after a normal stop.
int BackendServer::run() {
    auto& o = impl_->options;
    try {
        std::filesystem::create_directories(o.state_dir);
        if (o.cert_out.empty()) o.cert_out = o.state_dir / "ca.pem";
        impl_->state = std::make_unique<BackendState>(o.state_dir / "backend.db");
        // Must follow the state it is built on. The lambda reads the clock at each call, so a
        // later change of skew takes effect without a new authenticator.
        impl_->auth = std::make_unique<RequestAuthenticator>(
            *impl_->state, [this] { return impl_->server_now(); }, o.time_window);
        // Without a folder the catalogue stays as default-constructed. Warnings are printed but do
        // not stop the start.
        if (!o.catalogue_dir.empty()) {
            std::vector<std::string> warnings;
            impl_->catalogue = Catalogue::load(o.catalogue_dir, warnings);
            for (const auto& w : warnings) std::fprintf(stderr, "warning: %s\n", w.c_str());
        }
        auto identity = make_self_signed_identity();
        // The TLS context takes its own references to the certificate and key, so identity may go
        // out of scope with this block.
        impl_->server = std::make_unique<httplib::SSLServer>(identity.cert.get(), identity.key.get());
        if (!impl_->server->is_valid()) throw std::runtime_error("the TLS server could not be set up");
        {
            // Written under another name and then renamed, so a program waiting for the
            // certificate does not find it half written. The stream closes before the rename.
            const auto tmp = o.cert_out.string() + ".tmp";
            std::ofstream(tmp) << identity.cert_pem;
            std::filesystem::rename(tmp, o.cert_out);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quorvane-backend: %s\n", error.what());
        return 1;
    }

    auto& s = *impl_->server;
    s.set_tcp_nodelay(true);  // headers and body go out in separate writes
    s.set_keep_alive_max_count(100000);
    s.set_keep_alive_timeout(30);
    // 268,435,456 bytes; httplib refuses larger bodies before a handler sees them.
    s.set_payload_max_length(size_t{256} << 20);
    s.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        std::printf("%s %s %s %d\n", utc_now_text().c_str(), req.method.c_str(), req.target.c_str(), res.status);
        // Flushed per line so that a reader on a pipe sees each request at once.
        std::fflush(stdout);
    });
    impl_->add_routes();

    // Port 0 lets the system choose, and the chosen number is returned. A failed bind becomes -1
    // and is caught below.
    const int port = o.port == 0 ? s.bind_to_any_port(o.host) : (s.bind_to_port(o.host, o.port) ? o.port : -1);
    if (port <= 0) {
        std::fprintf(stderr, "quorvane-backend: cannot listen on %s:%d\n", o.host.c_str(), o.port);
        return 1;
    }
    std::printf("Listening on https://%s:%d (certificate: %s)\n", o.host.c_str(), port, o.cert_out.c_str());
    std::fflush(stdout);
    // Written only after binding, so whoever finds the file can rely on the port being taken by
    // this server. It holds the real port even when 0 was asked for.
    if (!o.port_file.empty()) {
        const auto tmp = o.port_file.string() + ".tmp";
        std::ofstream(tmp) << port << "\n";
        std::filesystem::rename(tmp, o.port_file);
    }
    return s.listen_after_bind() ? 0 : 1;
}

}  // namespace backend
