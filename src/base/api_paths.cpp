#include "base/api_paths.h"

#include <cctype>
#include <cstdlib>
#include <regex>
#include <string_view>

#include "quorvane/build_settings.h"

namespace quorvane {
namespace {

bool is_ipv4(std::string_view text) {
    int parts = 0;
    while (true) {
        std::size_t digits = 0;
        int value = 0;
        while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) {
            value = value * 10 + (text[digits] - '0');
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255 || (digits > 1 && text[0] == '0')) return false;
        ++parts;
        text.remove_prefix(digits);
        if (text.empty()) return parts == 4;
        if (text[0] != '.' || parts == 4) return false;
        text.remove_prefix(1);
    }
}

// The textual IPv6 forms: eight groups of up to four hex digits, one "::"
// for a run of zero groups, and a dotted IPv4 address as the last two groups.
bool is_ipv6(const std::string& host) {
    std::string_view rest = host;
    if (rest.size() < 2) return false;
    int groups = 0;
    bool gap = false;
    if (rest.starts_with("::")) {
        gap = true;
        rest.remove_prefix(2);
    } else if (rest[0] == ':') {
        return false;
    }
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string_view group = rest.substr(0, colon);
        if (colon == std::string_view::npos && group.find('.') != std::string_view::npos) {
            if (!is_ipv4(group)) return false;
            groups += 2;
            break;
        }
        if (group.empty() || group.size() > 4) return false;
        for (char c : group)
            if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        ++groups;
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
        if (rest.starts_with(":")) {
            if (gap) return false;
            gap = true;
            rest.remove_prefix(1);
        } else if (rest.empty()) {
            return false;  // a single trailing colon
        }
    }
    return gap ? groups < 8 : groups == 8;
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
