// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/formats/text_codec.h"

#include <limits>

namespace playlistParser_ {

namespace {

// U+FFFD, put in place of UTF-16 surrogates that have no partner and of bytes that start no valid
// UTF-8 sequence.
constexpr char32_t kReplacement = 0xFFFD;

// Encodes one code point as 1 to 4 bytes chosen by its range. For example U+00E9 is below 0x800,
// so it becomes 0xC0|(0xE9>>6)=0xC3 followed by 0x80|(0xE9&0x3F)=0xA9.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[i]; returns its length, or 0 when it is invalid.
size_t DecodeUtf8(std::string_view text, size_t i, char32_t& cp)
{
    // Precondition: i < text.size(), which the loops of both callers in this file keep.
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    size_t len;
    char32_t min;
    // The lead byte fixes the length and its payload bits. `min` is the smallest code point that
    // needs that length, and it is used below to reject overlong forms.
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        // Continuation bytes (10xxxxxx) and bytes from 0xF8 up cannot start a sequence.
        return 0;
    }
    // A sequence cut off by the end of the text is invalid, so nothing past the end is read.
    if (i + len > text.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Rejects overlong encodings (C0 80 decodes to 0, below its min of 0x80), values beyond
    // U+10FFFF, and UTF-16 surrogate values.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

}  // namespace

bool IsValidUtf8(std::string_view text)
{
    // Stops at the first undecodable sequence; empty text counts as valid.
    for (size_t i = 0; i < text.size();) {
        char32_t cp;
        const size_t len = DecodeUtf8(text, i, cp);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

std::string Latin1ToUtf8(std::string_view text)
{
    std::string out;
    // Bytes from 0x80 up take two UTF-8 bytes, so the reserve allows for one byte in eight being
    // high.
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) AppendUtf8(out, static_cast<unsigned char>(c));
    return out;
}

std::string Cp1252ToUtf8(std::string_view text)
{
    static constexpr char16_t kHigh[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                           0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        // Only 0x80-0x9F go through the table, indexed from 0. Every other byte is its own code
        // point, as in Latin-1.
        AppendUtf8(out, (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : b);
    }
    return out;
}

std::string Utf16ToUtf8(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        // A high surrogate followed by a low one joins into one code point: D800 DC00 gives
        // 0x10000 + (0 << 10) + 0 = U+10000, and the low unit is consumed.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t cp;
        size_t len = DecodeUtf8(text, i, cp);
        // Each byte that starts no valid sequence yields one U+FFFD, and decoding resumes at the
        // next byte.
        if (len == 0) {
            cp = kReplacement;
            len = 1;
        }
        i += len;
        // Code points above U+FFFF split into a pair: U+1F600 minus 0x10000 is 0xF600, giving
        // 0xD800+0x3D=D83D and 0xDC00+0x200=DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string LenientToUtf8(std::string_view text)
{
    // The Latin-1 fallback cannot fail, so the result is always valid UTF-8.
    return IsValidUtf8(text) ? std::string(text) : Latin1ToUtf8(text);
}

DecodedText DecodeByByteOrderMark(std::string_view data)
{
    DecodedText result;
    auto u8 = [&](size_t i) { return static_cast<unsigned char>(data[i]); };
    if (data.size() >= 3 && u8(0) == 0xEF && u8(1) == 0xBB && u8(2) == 0xBF) {
        result.encoding = TextEncoding::Utf8Bom;
        // The UTF-8 text after the mark is taken as it is, without validation.
        result.text = std::string(data.substr(3));
    } else if (data.size() >= 2 && ((u8(0) == 0xFF && u8(1) == 0xFE) || (u8(0) == 0xFE && u8(1) == 0xFF))) {
        // FF FE marks little-endian and FE FF big-endian; starting the loop at 2 skips the mark.
        const bool little = u8(0) == 0xFF;
        result.encoding = little ? TextEncoding::Utf16LE : TextEncoding::Utf16BE;
        std::u16string units;
        units.reserve(data.size() / 2);
        // Pairs bytes into code units; an odd last byte has no partner and is dropped.
        for (size_t i = 2; i + 1 < data.size(); i += 2)
            units += static_cast<char16_t>(little ? (u8(i) | (u8(i + 1) << 8)) : ((u8(i) << 8) | u8(i + 1)));
        result.text = Utf16ToUtf8(units);
    } else {
        // Without a mark the bytes are returned unchanged and `encoding` stays Unmarked.
        result.text = std::string(data);
    }
    return result;
}

std::vector<std::string_view> SplitLines(std::string_view text)
{
    // The views point into `text`, which must outlive them. A final LF adds no empty line:
    // "a\r\n\nb\n" gives "a", "", "b". Empty text gives no lines.
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        const size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Only one CR is removed, and only one that stands right before the LF or at the end.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = next;
    }
    return lines;
}

// Folds only A-Z, so bytes outside that range, UTF-8 bytes included, compare exactly.
static char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (LowerAscii(text[i]) != LowerAscii(prefix[i])) return false;
    }
    return true;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    // Equal sizes turn the prefix test into a whole-string test.
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

std::string ToLowerAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out) c = LowerAscii(c);
    return out;
}

std::string OneLine(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return out;
}

std::string ToCrLf(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        // Every LF gets a CR put before it; text with no LF comes back unchanged.
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

int64_t ParseInt64(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
    bool negative = false;
    // The sign is consumed before any digits, so "- 5" gives 0 because a blank follows the sign.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    // Parsing stops at the first non-digit: "  -42abc" gives -42, and "abc" gives 0.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        // value*10+digit would pass the maximum exactly when value > (max-digit)/10. In that case
        // the result saturates at the maximum (negated to -max after a minus sign), and the
        // remaining digits are skipped.
        if (value > (kMax - digit) / 10) {
            value = kMax;
            while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
            break;
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

}  // namespace playlistParser_
