// SPDX-License-Identifier: GPL-3.0-or-later
#include "subtitles/web_page.h"

#include <cctype>
#include <charconv>

#include <re2/re2.h>

namespace web_page {

// Each byte outside the unreserved set becomes % and two upper-case hex digits: "a b/é" in UTF-8
// gives "a%20b%2F%C3%A9".
std::string UrlEncode(std::string_view text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

// Each match becomes a single space: "Tom & Jerry: The Movie" gives "Tom Jerry The Movie" before
// encoding.
std::string NormaliseQuery(const std::string& title)
{
    // RE2 is linear in the title.
    static const RE2 kNoise("(?i) and | *[!?&':] *");
    std::string text = title;
    RE2::GlobalReplace(&text, kNoise, " ");
    return UrlEncode(text);
}

// Block("<b>x</b>", "<b>", "</b>") gives "x"; a missing `end` runs to the end of `text`.
std::string_view Block(std::string_view text, std::string_view start, std::string_view end, bool* found)
{
    const std::size_t at = text.find(start);
    if (found) *found = at != std::string_view::npos;
    if (at == std::string_view::npos) return {};
    const std::string_view rest = text.substr(at + start.size());
    return rest.substr(0, rest.find(end));
}

// Unlike Block, a missing `close` gives an empty view instead of the rest.
std::string_view Between(std::string_view text, std::string_view prefix, std::string_view close)
{
    const std::size_t at = text.find(prefix);
    if (at == std::string_view::npos) return {};
    const std::string_view rest = text.substr(at + prefix.size());
    const std::size_t stop = rest.find(close);
    return stop == std::string_view::npos ? std::string_view() : rest.substr(0, stop);
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

int ParseInt(std::string_view text, int fallback)
{
    text = Trim(text);
    int value = 0;
    // from_chars takes no leading "+": "12 CD" gives 12, while "CD" or an out-of-range number
    // gives the fallback.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end != text.data() ? value : fallback;
}

double ParseDouble(std::string_view text, double fallback)
{
    text = Trim(text);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end != text.data() ? value : fallback;
}

bool IsSameHostPath(std::string_view path)
{
    // "/" and "/sub/1" pass; "", "//host/x", "/\x" and full addresses fail.
    return path.size() >= 1 && path[0] == '/' && (path.size() == 1 || (path[1] != '/' && path[1] != '\\'));
}

}  // namespace web_page
