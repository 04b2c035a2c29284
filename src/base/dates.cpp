#include "base/dates.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <locale>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string_view>

// Month names and the AM/PM markers of the C locale, whatever locale the
// program runs in. The optimised Windows build warns that the library's
// seconds reader converts a maybe unset value: it does, after a failed read,
// and then drops it.
#define ONLY_C_LOCALE 1
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <date/date.h>
#pragma GCC diagnostic pop

#include "base/app_state.h"

namespace quorvane {
namespace {

using LocalSeconds = date::local_seconds;

// date::parse takes a year of one to four digits with an optional sign; these
// texts carry it as exactly four digits. The year is the text's n-th run of
// digits, n being the number of fields before %Y in the pattern.
bool four_digit_year(std::string_view text, std::string_view pattern) {
    const auto year_at = pattern.find("%Y");
    const auto fields_before = std::count(pattern.begin(), pattern.begin() + static_cast<long>(year_at), '%');
    constexpr std::string_view digits = "0123456789";
    std::size_t pos = 0;
    for (long run = 0;; ++run) {
        pos = text.find_first_of(digits, pos);
        if (pos == std::string_view::npos) return false;
        const std::size_t end = std::min(text.find_first_not_of(digits, pos), text.size());
        if (run == fields_before) {
            const bool sign_before =
                pos > 0 &&
                (text[pos - 1] == '+' ||
                 (text[pos - 1] == '-' && (pos == 1 || !std::isdigit(static_cast<unsigned char>(text[pos - 2])))));
            return end - pos == 4 && !sign_before;
        }
        pos = end;
    }
}

// Matches the whole text against a strftime-style pattern; letters match in
// any case, a blank matches one or more white-space characters.
std::optional<LocalSeconds> parse(std::string_view text, std::string_view pattern) {
    if (!four_digit_year(text, pattern)) return std::nullopt;
    std::string upper(text);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // date::parse lets a blank match no white space at all; "%n " asks for at least one.
    std::string format;
    for (const char c : pattern) format += c == ' ' ? std::string("%n ") : std::string(1, c);

    std::istringstream in(upper);
    in.imbue(std::locale::classic());
    LocalSeconds when;
    in >> date::parse(format, when);
    if (in.fail() || in.peek() != std::char_traits<char>::eof()) return std::nullopt;
    return when;
}

std::string render(const char* pattern, LocalSeconds when) {
    return date::format(std::locale::classic(), pattern, when);
}

constexpr const char* DAY = "%d %B %Y";
constexpr const char* DAY_AND_TIME = "%d %B %Y, %I:%M %p";

}  // namespace

std::string formatDateTime(const std::string& text, bool include_time) {
    if (text.empty()) return "";
    static constexpr std::array<std::string_view, 10> kPatterns = {
        "%d-%m-%Y %I:%M %p", "%d-%m-%Y %H:%M", "%Y-%m-%d %H:%M:%S", "%Y-%m-%d %H:%M", "%Y-%m-%d %I:%M %p",
        "%Y-%m-%dT%H:%M:%S", "%Y-%m-%d",       "%d/%m/%Y %I:%M %p", "%d/%m/%Y %H:%M", "%d/%m/%Y"};
    for (const auto pattern : kPatterns) {
        if (const auto when = parse(text, pattern)) return render(include_time ? DAY_AND_TIME : DAY, *when);
    }
    return text;
}

std::string getNextDate(const std::string& text) {
    if (text.empty()) return "";
    const auto when = parse(text, "%d-%m-%Y %I:%M %p");
    if (!when) return text;
    return render(DAY, *when + date::days(AppConstants::DAYS_FOR_NEXT_SCAN));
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
