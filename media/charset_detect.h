// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

struct uchardet;

namespace MediaPlayer {

// Guesses the character set of a text subtitle file, as the name handed to FFmpeg's "sub_charenc".
// uchardet gives the first guess; the answer is then checked by decoding the whole text with iconv,
// since a name that fails on one byte makes FFmpeg drop that line. An empty answer means "hand no
// charset": empty input, or a byte-order mark, which FFmpeg's text reader already converts itself.
std::string DetectCharset(const uint8_t* data, size_t size);

// Same, with a detector the caller keeps (it is reset first).
std::string DetectCharset(uchardet* detector, const uint8_t* data, size_t size);

// Files above this size are not read for detection; the subtitle opens without a charset.
inline constexpr long kMaxCharsetDetectBytes = 64L << 20;

class CodePageDetect {
public:
    // Opens the file at `path` (UTF-8) for reading; a missing path or a failed open leaves no file.
    explicit CodePageDetect(const char* path = nullptr);
    virtual ~CodePageDetect();

    CodePageDetect(const CodePageDetect&) = delete;
    CodePageDetect& operator=(const CodePageDetect&) = delete;

    // The charset name (possibly empty, see DetectCharset), or none when the file cannot be read.
    std::optional<std::string> Detect();

private:
    struct FileCloser {
        void operator()(FILE* f) const { std::fclose(f); }
    };
    struct DetectorDeleter {
        void operator()(uchardet* d) const;
    };
    std::unique_ptr<FILE, FileCloser> m_file;
    std::unique_ptr<uchardet, DetectorDeleter> m_detector;
};

}  // namespace MediaPlayer
