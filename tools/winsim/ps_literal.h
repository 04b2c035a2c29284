#pragma once
// Reading PowerShell single-quoted string literals the way PowerShell does:
// the ASCII apostrophe and U+2018..U+201B all open, close and (doubled) escape.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::winsim {

// Length in bytes of the single-quote character at the start of `text`, 0 when there is none.
size_t single_quote_length(std::string_view text);

// The value of the single-quoted literal at `pos` of `text`; moves `pos` past
// its closing quote. Nothing (pos undefined) when there is no whole literal.
std::optional<std::string> parse_ps_literal(std::string_view text, size_t& pos);

// Parses `@('a','b''c')` at the start of `text`; on success returns the values
// and sets `consumed` to the bytes read. Anything else gives nullopt.
std::optional<std::vector<std::string>> parse_ps_array(std::string_view text, size_t& consumed);

}  // namespace quorvane::winsim
