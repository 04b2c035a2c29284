#pragma once
// Backend addresses. The server comes from the build, QRVN_API_BASE overrides it.

#include <string>

namespace quorvane {

struct ApiPaths {
    // Puts a bare IPv6 host in square brackets; any other address comes back as it was.
    static std::string format_url(const std::string& base);

    static const std::string API_SERVER;
    static inline const std::string API_START_POINT = "/api/client";
    static inline const std::string API_HEALTH_POINT = "/api/health";
    static inline const std::string API_TIME_POINT = "/api/time";
    static const std::string _SAFE_SERVER;
    static const std::string API_BASE_URL;
    static const std::string API_HEALTH_URL;
    static const std::string API_TIME_URL;

    static inline const std::string UPDATE_CHECK_ENDPOINT = "/drivers/check-updates";
    static inline const std::string CRASH_REPORT_UPLOAD_ENDPOINT = "/crash-reports";
    static inline const std::string ADD_MACHINE_ENDPOINT = "/add-machine";
    static inline const std::string CHECK_APP_UPD_ENDPOINT = "/check-update";
};

}  // namespace quorvane
