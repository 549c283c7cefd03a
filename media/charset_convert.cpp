// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/charset_convert.h"

#include <cerrno>
#include <iconv.h>

namespace MediaPlayer {

std::optional<std::string> ConvertToUtf8(const uint8_t* data, size_t size, const std::string& charset)
{
    iconv_t cd = iconv_open("UTF-8", charset.c_str());
    // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv's failure value
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;

    std::string out;
    // Twice the input plus 16 bytes is the first guess; E2BIG doubles it.
    out.resize(size * 2 + 16);
    // iconv's signature takes a non-const pointer; the input is only read.
    char* in = const_cast<char*>(reinterpret_cast<const char*>(data));
    size_t inLeft = size;
    size_t written = 0;
    bool ok = true;
    for (;;) {
        // Taken fresh each pass because resizing may move the string's buffer.
        char* dst = out.data() + written;
        size_t dstLeft = out.size() - written;
        // A null input flushes the converter's shift state once everything is in.
        size_t r = inLeft ? iconv(cd, &in, &inLeft, &dst, &dstLeft) : iconv(cd, nullptr, nullptr, &dst, &dstLeft);
        // dstLeft is what stays free after the call, so this is the total written so far across
        // resizes.
        written = out.size() - dstLeft;
        if (r != static_cast<size_t>(-1)) {
            if (inLeft == 0) break;
            continue;
        }
        // iconv stops at a full buffer with in and inLeft already advanced, so the next pass
        // resumes where it stopped.
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        ok = false;  // EILSEQ, or EINVAL for a sequence cut off at the end
        break;
    }
    iconv_close(cd);
    if (!ok) return std::nullopt;
    // Drops the unused tail of the buffer.
    out.resize(written);
    return out;
}

bool IsValidUtf8(std::string_view text)
{
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t len;
        uint32_t cp;
        // ASCII bytes stand alone.
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            // Continuation bytes 0x80-0xBF and bytes 0xF8-0xFF cannot start a sequence.
            return false;
        }
        // A sequence cut off by the end of the text is invalid.
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        // Examples: C0 80 yields 0, below 0x80, so it is overlong; ED A0 80 yields U+D800, a
        // surrogate; F4 90 80 80 yields 0x110000, past the limit.
        if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

}  // namespace MediaPlayer
