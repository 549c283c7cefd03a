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
// character that starts a line; such files are converted to UTF-8 in memory and read from there.
class SubtitleInput {
public:
    SubtitleInput();
    virtual ~SubtitleInput();
    SubtitleInput(const SubtitleInput&) = delete;
    SubtitleInput& operator=(const SubtitleInput&) = delete;

    // Opens the file and reads its stream information; with `detectCharset` the character set is
    // detected first. Returns 0 or a negative FFmpeg error. Only local files are read.
    int Open(const std::string& path, bool detectCharset);
    void Close();

    AVFormatContext* Format() const { return m_format; }
    // The name to hand as "sub_charenc": none when detection was off or the file unreadable,
    // empty when no conversion is wanted (marked text, or text already converted here).
    const std::optional<std::string>& Charset() const { return m_charset; }
    bool ConvertedInMemory() const { return !m_text.empty(); }

private:
    int OpenFromMemory(const std::string& path);

    AVFormatContext* m_format = nullptr;  // owned
    AVIOContext* m_io = nullptr;          // owned, reads m_text
    std::string m_text;                   // the file as UTF-8 when converted
    size_t m_readPos = 0;
    std::optional<std::string> m_charset;
};

}  // namespace MediaPlayer
