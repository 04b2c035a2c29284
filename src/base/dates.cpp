#include "base/dates.h"

#include <array>
#include <cctype>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "base/app_state.h"

namespace quorvane {
namespace {

namespace chr = std::chrono;

constexpr std::array<const char*, 12> kMonths = {"January", "February", "March",     "April",   "May",      "June",
                                                 "July",    "August",   "September", "October", "November", "December"};

struct DateTime {
    int year = 1900, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// Reads 1 to `max_digits` digits (exactly 4 for the year).
bool read_number(std::string_view text, std::size_t& pos, int min_digits, int max_digits, int& out) {
    int digits = 0, value = 0;
    while (pos < text.size() && digits < max_digits && std::isdigit(static_cast<unsigned char>(text[pos]))) {
        value = value * 10 + (text[pos++] - '0');
        ++digits;
    }
    out = value;
    return digits >= min_digits;
}

// Matches the whole text against a strftime-style pattern.
std::optional<DateTime> parse(std::string_view text, std::string_view pattern) {
    DateTime dt;
    int hour12 = -1;
    std::optional<bool> pm;
    std::size_t pos = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char p = pattern[i];
        if (p == '%' && i + 1 < pattern.size()) {
            const char code = pattern[++i];
            int value = 0;
            switch (code) {
                case 'Y':
                    if (!read_number(text, pos, 4, 4, dt.year)) return std::nullopt;
                    break;
                case 'm':
                    if (!read_number(text, pos, 1, 2, value) || value < 1 || value > 12) return std::nullopt;
                    dt.month = value;
                    break;
                case 'd':
                    if (!read_number(text, pos, 1, 2, value) || value < 1 || value > 31) return std::nullopt;
                    dt.day = value;
                    break;
                case 'H':
                    if (!read_number(text, pos, 1, 2, value) || value > 23) return std::nullopt;
                    dt.hour = value;
                    break;
                case 'I':
                    if (!read_number(text, pos, 1, 2, value) || value < 1 || value > 12) return std::nullopt;
                    hour12 = value;
                    break;
                case 'M':
                    if (!read_number(text, pos, 1, 2, value) || value > 59) return std::nullopt;
                    dt.minute = value;
                    break;
                case 'S':
                    if (!read_number(text, pos, 1, 2, value) || value > 61) return std::nullopt;
                    dt.second = value;
                    break;
                case 'p': {
                    if (pos + 2 > text.size()) return std::nullopt;
                    const char a = static_cast<char>(std::toupper(static_cast<unsigned char>(text[pos])));
                    const char m = static_cast<char>(std::toupper(static_cast<unsigned char>(text[pos + 1])));
                    if ((a != 'A' && a != 'P') || m != 'M') return std::nullopt;
                    pm = a == 'P';
                    pos += 2;
                    break;
                }
                default:
                    return std::nullopt;
            }
        } else if (p == ' ') {
            const std::size_t start = pos;
            while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
            if (pos == start) return std::nullopt;
        } else {
            if (pos >= text.size() ||
                std::tolower(static_cast<unsigned char>(text[pos])) != std::tolower(static_cast<unsigned char>(p)))
                return std::nullopt;
            ++pos;
        }
    }
    if (pos != text.size()) return std::nullopt;
    if (hour12 >= 0) dt.hour = hour12 % 12 + (pm.value_or(false) ? 12 : 0);
    const chr::year_month_day ymd{chr::year(dt.year), chr::month(static_cast<unsigned>(dt.month)),
                                  chr::day(static_cast<unsigned>(dt.day))};
    if (!ymd.ok()) return std::nullopt;
    return dt;
}

std::string two(int value) {
    std::string s = std::to_string(value);
    return s.size() < 2 ? "0" + s : s;
}

std::string four(int value) {
    std::string s = std::to_string(value);
    while (s.size() < 4) s = "0" + s;
    return s;
}

std::string render_day(const DateTime& dt) {
    return two(dt.day) + " " + kMonths[static_cast<std::size_t>(dt.month - 1)] + " " + four(dt.year);
}

std::string render_day_and_time(const DateTime& dt) {
    const int h12 = dt.hour % 12 == 0 ? 12 : dt.hour % 12;
    return render_day(dt) + ", " + two(h12) + ":" + two(dt.minute) + " " + (dt.hour < 12 ? "AM" : "PM");
}

}  // namespace

std::string formatDateTime(const std::string& text, bool include_time) {
    if (text.empty()) return "";
    static constexpr std::array<std::string_view, 10> kPatterns = {
        "%d-%m-%Y %I:%M %p", "%d-%m-%Y %H:%M", "%Y-%m-%d %H:%M:%S", "%Y-%m-%d %H:%M", "%Y-%m-%d %I:%M %p",
        "%Y-%m-%dT%H:%M:%S", "%Y-%m-%d",       "%d/%m/%Y %I:%M %p", "%d/%m/%Y %H:%M", "%d/%m/%Y"};
    for (const auto pattern : kPatterns) {
        if (const auto dt = parse(text, pattern)) return include_time ? render_day_and_time(*dt) : render_day(*dt);
    }
    return text;
}

std::string getNextDate(const std::string& text) {
    if (text.empty()) return "";
    const auto dt = parse(text, "%d-%m-%Y %I:%M %p");
    if (!dt) return text;
    const chr::sys_days day = chr::year_month_day{chr::year(dt->year), chr::month(static_cast<unsigned>(dt->month)),
                                                  chr::day(static_cast<unsigned>(dt->day))};
    const chr::year_month_day next{day + chr::days(AppConstants::DAYS_FOR_NEXT_SCAN)};
    DateTime out;
    out.year = static_cast<int>(next.year());
    out.month = static_cast<int>(static_cast<unsigned>(next.month()));
    out.day = static_cast<int>(static_cast<unsigned>(next.day()));
    return render_day(out);
}

std::string reverse_date(const std::string& text) {
    if (text.empty()) return "";
    const auto first = text.find('-');
    const auto second = first == std::string::npos ? std::string::npos : text.find('-', first + 1);
    if (second == std::string::npos || text.find('-', second + 1) != std::string::npos)
        throw std::invalid_argument("reverse_date needs exactly three parts separated by '-': '" + text + "'");
    return text.substr(second + 1) + "-" + text.substr(first + 1, second - first - 1) + "-" + text.substr(0, first);
}

}  // namespace quorvane
