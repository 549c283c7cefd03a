// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Byte-level text helpers shared by the playlist readers and writers. Everything the parsers return
// is UTF-8; the only other encodings they meet are byte-order-marked UTF-16, Latin-1 and the 8-bit
// strings of old archives (Windows-1252).
namespace playlistParser_ {

bool IsValidUtf8(std::string_view text);

// Every byte from 0x80 up becomes its two-byte UTF-8 form.
std::string Latin1ToUtf8(std::string_view text);

// Windows-1252: 0x80-0x9F carry typographic characters; undefined codes become U+FFFD.
std::string Cp1252ToUtf8(std::string_view text);

// Invalid sequences and lone surrogates become U+FFFD.
std::string Utf16ToUtf8(const std::u16string& text);
std::u16string Utf8ToUtf16(std::string_view text);

// Keeps valid UTF-8, otherwise decodes as Latin-1.
std::string LenientToUtf8(std::string_view text);

enum class TextEncoding { Unmarked, Utf8Bom, Utf16LE, Utf16BE };

// Looks at the byte-order mark; UTF-16 text is converted to UTF-8 and every mark is removed.
struct DecodedText {
    TextEncoding encoding = TextEncoding::Unmarked;
    std::string text;
};
DecodedText DecodeByByteOrderMark(std::string_view data);

// Whole lines split at LF, each without its trailing CR (exports and Windows files end lines in CR LF).
std::vector<std::string_view> SplitLines(std::string_view text);

bool StartsWithNoCase(std::string_view text, std::string_view prefix);
bool EqualsNoCase(std::string_view a, std::string_view b);
std::string ToLowerAscii(std::string_view text);

// Line breaks become blanks: a field holding one would split its entry in a line-based file.
std::string OneLine(std::string_view text);

// Lines written with CR LF, as the exports have always been.
std::string ToCrLf(std::string_view text);

// Leading blanks, an optional sign and digits; 0 when there are none. Saturates instead of overflowing.
int64_t ParseInt64(std::string_view text);

}  // namespace playlistParser_
