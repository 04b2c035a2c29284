/*
 * Reads PowerShell single-quoted literals as UTF-8 bytes, with one quote test that the other two
 * parsers build on. The array parser calls the literal parser once for each element and looks only
 * at the commas and the closing bracket itself. Positions are byte offsets that move past whatever
 * was read.
 */
#include "ps_literal.h"

namespace quorvane::winsim {

size_t single_quote_length(std::string_view text) {
    if (text.empty()) return 0;
    if (text[0] == '\'') return 1;
    // U+2018..U+201B in UTF-8: E2 80 98..9B.
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xE2 &&
        static_cast<unsigned char>(text[1]) == 0x80) {
        const auto third = static_cast<unsigned char>(text[2]);
        if (third >= 0x98 && third <= 0x9B) return 3;
    }
    return 0;
}

std::optional<std::string> parse_ps_literal(std::string_view text, size_t& pos) {
    size_t q = single_quote_length(text.substr(pos));
    if (q == 0) return std::nullopt;
    pos += q;
    std::string value;
    while (pos < text.size()) {
        q = single_quote_length(text.substr(pos));
        if (q == 0) {
            value += text[pos++];
            continue;
        }
        // A quote ends the literal only when no second quote follows it. In 'b''c' the quote at
        // offset 2 has a partner at 3, so one is kept and reading resumes at 4; the quote at 5 has
        // none, so the value is b'c and pos becomes 6. The two quotes of a pair may differ, and
        // the first is the one kept.
        const size_t next = single_quote_length(text.substr(pos + q));
        if (next == 0) {
            pos += q;
            return value;
        }
        // A doubled quote stands for one quote character.
        value.append(text.substr(pos, q));
        pos += q + next;
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> parse_ps_array(std::string_view text, size_t& consumed) {
    if (!text.starts_with("@(")) return std::nullopt;
    size_t pos = 2;
    std::vector<std::string> values;
    if (pos < text.size() && text[pos] == ')') {
        consumed = pos + 1;
        return values;
    }
    // A literal must follow at once after the opening and after each comma, so spaces and a
    // trailing comma are refused. For @('a','b''c') the bracket stands at offset 12 and consumed
    // becomes 13; on failure consumed keeps its old value.
    while (true) {
        auto value = parse_ps_literal(text, pos);
        if (!value) return std::nullopt;
        values.push_back(std::move(*value));
        if (pos >= text.size()) return std::nullopt;
        if (text[pos] == ',') {
            ++pos;
            continue;
        }
        if (text[pos] == ')') {
            consumed = pos + 1;
            return values;
        }
        return std::nullopt;
    }
}

}  // namespace quorvane::winsim
