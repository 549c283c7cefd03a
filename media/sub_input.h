// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVIOContext;

namespace MediaPlayer {

// An external subtitle file opened as an input. FFmpeg's text readers cannot split UTF-16 text
// without a byte-order mark into lines at all, and with one they lose the tail of a non-ASCII
// character that starts a line; such files, and UTF-32 ones, are converted to UTF-8 in memory and
// read from there. Text subtitle files then pass the tolerant reading step (media/sub_tolerant.h),
// and what it rewrites is read from memory too.
class SubtitleInput {
public:
    SubtitleInput();
    virtual ~SubtitleInput();
    SubtitleInput(const SubtitleInput&) = delete;
    SubtitleInput& operator=(const SubtitleInput&) = delete;

    // Opens the file and reads its stream information; with `detectCharset` the character set is
    // detected first. Returns 0 or a negative FFmpeg error. Only local files are read.
    int Open(const std::string& path, bool detectCharset);
    // Off: FFmpeg reads the file as it stands (after a Unicode conversion). On by default.
    void SetTolerant(bool on) { m_tolerant = on; }
    void Close();

    AVFormatContext* Format() const { return m_format; }
    // The name to hand as "sub_charenc": none when detection was off or the file unreadable,
    // empty when no conversion is wanted (marked text, or text already converted here).
    const std::optional<std::string>& Charset() const { return m_charset; }
    bool ConvertedInMemory() const { return m_converted; }
    // The tolerant reading step rewrote the file.
    bool ReadTolerantly() const { return m_readTolerantly; }

private:
    int OpenFromMemory(const std::string& path, const char* demuxer);

    AVFormatContext* m_format = nullptr;  // owned
    AVIOContext* m_io = nullptr;          // owned, reads m_text
    std::string m_text;                   // the file as read from memory
    size_t m_readPos = 0;
    bool m_converted = false;  // from UTF-16 or UTF-32
    bool m_tolerant = true;
    bool m_readTolerantly = false;
    std::optional<std::string> m_charset;
};

}  // namespace MediaPlayer
