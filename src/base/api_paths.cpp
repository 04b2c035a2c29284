#include "base/api_paths.h"

#include <arpa/inet.h>

#include <cstdlib>
#include <regex>

#include "quorvane/build_settings.h"

namespace quorvane {
namespace {

bool is_ipv6(const std::string& host) {
    in6_addr addr{};
    return !host.empty() && inet_pton(AF_INET6, host.c_str(), &addr) == 1;
}

std::string server_from_environment() {
    const char* value = std::getenv("QRVN_API_BASE");
    return (value && *value) ? std::string(value) : std::string(QRVN_API_SERVER);
}

}  // namespace

std::string ApiPaths::format_url(const std::string& base) {
    const auto scheme_end = base.find("://");
    if (scheme_end != std::string::npos) {
        const std::string authority =
            base.substr(scheme_end + 3, base.find_first_of("/?#", scheme_end + 3) - (scheme_end + 3));
        if (!authority.empty() && authority.front() == '[') {
            const auto close = authority.find(']');
            if (close != std::string::npos && is_ipv6(authority.substr(1, close - 1))) return base;
        }
    }
    static const std::regex shape(R"(^([A-Za-z][A-Za-z0-9+.\-]*)://([0-9A-Fa-f:]*)([\s\S]*)$)");
    std::smatch match;
    if (!std::regex_match(base, match, shape)) return base;
    const std::string host = match[2].str();
    if (!is_ipv6(host)) return base;
    return match[1].str() + "://[" + host + "]" + match[3].str();
}

const std::string ApiPaths::API_SERVER = server_from_environment();
const std::string ApiPaths::_SAFE_SERVER = ApiPaths::format_url(ApiPaths::API_SERVER);
const std::string ApiPaths::API_BASE_URL = ApiPaths::_SAFE_SERVER + ApiPaths::API_START_POINT;
const std::string ApiPaths::API_HEALTH_URL = ApiPaths::_SAFE_SERVER + ApiPaths::API_HEALTH_POINT;
const std::string ApiPaths::API_TIME_URL = ApiPaths::_SAFE_SERVER + ApiPaths::API_TIME_POINT;

}  // namespace quorvane
