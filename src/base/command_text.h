#pragma once
// Command-line text: splitting a command text into words, joining words the
// way Windows programs parse them, and tidying what a command printed.

#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// Shell-style word splitting (blanks separate, quotes group, backslash escapes).
// Throws std::invalid_argument on an unclosed quote or a trailing backslash.
std::vector<std::string> split_command_words(const std::string& text);
// The argument list as one command line, quoting as Windows programs expect.
std::string join_command_line(const std::vector<std::string>& args);
// UTF-8 text with each invalid byte sequence replaced by U+FFFD.
std::string decode_utf8_replacing(std::string_view bytes);
// Every "\r\n" and lone "\r" turned into "\n".
std::string normalise_line_ends(std::string_view text);

}  // namespace quorvane
