// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Reading the web services' pages. Pages are outside input: every search here is a plain substring
// search, linear in the page, so no page can make it slow.
namespace web_page {

// Largest search page or answer read from a service; a larger one counts as a failed fetch.
constexpr std::size_t kMaxPageBytes = 4u << 20;

// Percent-encodes everything but the unreserved characters of RFC 3986.
std::string UrlEncode(std::string_view text);

// A title as the search services want it: " and " and the characters !?&': with the blanks around
// them become one space (case ignored), then URL-encoded.
std::string NormaliseQuery(const std::string& title);

// The text from just after `start` up to the next `end` (or the end of `text` when `end` does not
// follow); npos-safe: an absent `start` gives an empty view and `found` false.
std::string_view Block(std::string_view text, std::string_view start, std::string_view end, bool* found = nullptr);

// The value between `prefix` and the next `close` inside `text`; empty when either is missing.
std::string_view Between(std::string_view text, std::string_view prefix, std::string_view close);

// Blanks at both ends removed.
std::string_view Trim(std::string_view text);

// A number at the start of `text` (after blanks); `fallback` when there is none. Parsing ignores
// the process locale.
int ParseInt(std::string_view text, int fallback);
double ParseDouble(std::string_view text, double fallback);

// A path taken from a page, to be appended to a service's base address: only a path on the same
// host qualifies ("/..." but not "//..."), so a page cannot send the next request elsewhere.
bool IsSameHostPath(std::string_view path);

}  // namespace web_page
