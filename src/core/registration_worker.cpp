#include "core/registration_worker.h"

#include <spdlog/spdlog.h>

#include "base/api_paths.h"
#include "core/api_client.h"
#include "core/releases_db_connection.h"

namespace quorvane {

RegistrationWorker::RegistrationWorker(APIClient& client, ReportSection report, QObject* parent)
    : Worker(parent), api_client(&client), report_(std::move(report)) {}

bool RegistrationWorker::enrol(std::string& machine_id) {
    nlohmann::ordered_json payload;
    try {
        payload = build_machine_payload(api_client->database(), report_);
    } catch (const std::exception&) {
        return false;  // logged where it failed
    }
    const ApiResult result = api_client->post(ApiPaths::ADD_MACHINE_ENDPOINT, payload);
    if (!result.ok || !result.body.is_object()) return false;
    const auto id = result.body.find("machine_id");
    if (id == result.body.end() || id->is_null()) return false;
    machine_id = id->is_string() ? id->get<std::string>() : id->dump();
    if (machine_id.empty()) return false;
    // An id the store did not keep would leave every later request unsigned.
    return api_client->database().save_key_id(machine_id);
}

void RegistrationWorker::work() { releases_db_connection(*this, &RegistrationWorker::run_once); }

void RegistrationWorker::run_once() {
    std::string machine_id;
    bool enrolled = false;
    try {
        enrolled = enrol(machine_id);
    } catch (const std::exception& error) {
        spdlog::error("Machine registration failed: {}", error.what());
    } catch (...) {
        spdlog::error("Machine registration failed with an unknown error.");
    }
    if (enrolled) emit finished(true, QVariant(QString::fromStdString(machine_id)));
    else
        emit finished(false, QVariant());
}

}  // namespace quorvane
