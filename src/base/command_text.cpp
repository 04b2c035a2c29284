/*
 * Turns text into argument words and back, and makes captured output uniform. The splitter follows
 * shell quoting and the joiner follows Windows quoting, so they are not inverses: an unquoted
 * backslash that the joiner leaves alone is an escape to the splitter. The functions share no
 * state, and each builds its result in one pass.
 */
#include "base/command_text.h"

#include <stdexcept>

namespace quorvane {

std::vector<std::string> split_command_words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    // Tracks that a word has begun even if it holds no characters, so that a pair of empty quotes
    // yields an empty word while a run of blanks yields none.
    bool in_word = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (in_word) words.push_back(std::move(word));
            // The moved-from string has an unspecified value, so it is cleared before the next
            // word.
            word.clear();
            in_word = false;
        } else if (c == '\'') {
            const auto end = text.find('\'', i + 1);
            if (end == std::string::npos) throw std::invalid_argument("No closing quotation");
            // Everything between single quotes is literal, backslashes included. The word stays
            // open afterwards, so a'b c'd becomes the one word ab cd.
            word.append(text, i + 1, end - i - 1);
            i = end;
            in_word = true;
        } else if (c == '"') {
            bool closed = false;
            for (++i; i < text.size(); ++i) {
                if (text[i] == '"') {
                    closed = true;
                    break;
                }
                // Inside double quotes a backslash escapes only these.
                if (text[i] == '\\' && i + 1 < text.size() &&
                    std::string_view("\\\"$`\n").find(text[i + 1]) != std::string_view::npos)
                    ++i;
                word.push_back(text[i]);
            }
            if (!closed) throw std::invalid_argument("No closing quotation");
            in_word = true;
        } else if (c == '\\') {
            if (i + 1 >= text.size()) throw std::invalid_argument("No escaped character");
            word.push_back(text[++i]);
            in_word = true;
        } else {
            word.push_back(c);
            in_word = true;
        }
    }
    if (in_word) words.push_back(std::move(word));
    return words;
}

std::string join_command_line(const std::vector<std::string>& args) {
    std::string line;
    for (const auto& arg : args) {
        if (!line.empty()) line += ' ';
        // An empty argument needs quotes too, or it would vanish from the line.
        const bool quote = arg.empty() || arg.find_first_of(" \t\"") != std::string::npos;
        if (!quote) {
            line += arg;
            continue;
        }
        line += '"';
        // Backslashes are held back until the next character shows whether they need doubling.
        std::size_t backslashes = 0;
        for (char c : arg) {
            if (c == '\\') {
                ++backslashes;
            } else if (c == '"') {
                // Before a quote each backslash is doubled and one more escapes the quote: one
                // backslash becomes three.
                line.append(backslashes * 2 + 1, '\\');
                backslashes = 0;
            } else {
                line.append(backslashes, '\\');
                backslashes = 0;
            }
            if (c != '\\') line += c;
        }
        line.append(backslashes * 2, '\\');
        line += '"';
    }
    return line;
}

std::string decode_utf8_replacing(std::string_view bytes) {
    static constexpr char kReplacement[] = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    while (i < bytes.size()) {
        const unsigned char c = byte(i);
        std::size_t len = 0;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (c < 0x80) len = 1;
        else if (c >= 0xC2 && c <= 0xDF)
            len = 2;
        else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            // Rejects overlong forms, as the 0x90 bound for 0xF0 does.
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;  // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;
            // Keeps the result at or below U+10FFFF.
            if (c == 0xF4) hi = 0x8F;
        }
        if (len == 0) {
            out += kReplacement;
            ++i;
            continue;
        }
        std::size_t k = 1;
        for (; k < len && i + k < bytes.size(); ++k) {
            const unsigned char b = byte(i + k);
            const bool ok = k == 1 ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xBF);
            if (!ok) break;
        }
        if (k == len) {
            out.append(bytes.substr(i, len));
            i += len;
        } else {
            // The valid start of a broken sequence becomes one replacement.
            out += kReplacement;
            // k is at least 1, so the loop advances, and the offending byte is examined afresh: E2
            // 82 41 gives one replacement, then A.
            i += k;
        }
    }
    return out;
}

std::string normalise_line_ends(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            // Skips the second half of a pair, so "\r\r\n" gives two line ends, not three.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace quorvane
