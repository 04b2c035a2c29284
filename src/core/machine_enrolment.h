#pragma once
// The machine payload that enrols this PC with the backend.

#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "core/client_store.h"

namespace quorvane {

// A section of the process-wide system report by its request name ("system",
// "os", "hostname"); throws when the report cannot be had.
using ReportSection = std::function<nlohmann::ordered_json(const std::string& component)>;

// The process-wide system report (collected on first use, on the calling thread).
ReportSection process_report_section();

class EnrolmentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// public_key, machine_uuid, hostname, manufacturer, model, os_name, os_build, os_arch,
// app_version, in this order. Makes and stores the key pair first when the store has
// none; throws when the keys cannot be made or stored, or the report fails.
nlohmann::ordered_json build_machine_payload(ClientStore& store, const ReportSection& report);

}  // namespace quorvane
