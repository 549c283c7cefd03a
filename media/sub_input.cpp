#include "media/sub_input.h"

#include <cstdio>
#include <cstring>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/mem.h>
}

#include "media/charset_convert.h"
#include "media/charset_detect.h"

namespace MediaPlayer {

namespace {

constexpr int kIoBufferSize = 32 << 10;

bool ReadWhole(const std::string& path, std::string* bytes)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bytes->clear();
    char buf[64 << 10];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        bytes->append(buf, n);
        if (bytes->size() > static_cast<size_t>(kMaxCharsetDetectBytes)) {
            std::fclose(f);
            return false;
        }
    }
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// The UTF-16 byte order of text marked or detected as such, or null.
const char* Utf16Order(const std::string& bytes, const std::string& detected)
{
    if (bytes.size() >= 2) {
        const auto b0 = static_cast<unsigned char>(bytes[0]), b1 = static_cast<unsigned char>(bytes[1]);
        const bool utf32 = bytes.size() >= 4 && b0 == 0xFF && b1 == 0xFE && bytes[2] == 0 && bytes[3] == 0;
        if (b0 == 0xFF && b1 == 0xFE && !utf32) return "UTF-16LE";
        if (b0 == 0xFE && b1 == 0xFF) return "UTF-16BE";
    }
    if (detected == "UTF-16LE" || detected == "UTF-16BE") return detected == "UTF-16LE" ? "UTF-16LE" : "UTF-16BE";
    return nullptr;
}

}  // namespace

SubtitleInput::SubtitleInput() = default;

SubtitleInput::~SubtitleInput()
{
    Close();
}

void SubtitleInput::Close()
{
    avformat_close_input(&m_format);
    if (m_io) {
        av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }
    m_text.clear();
    m_readPos = 0;
    m_charset.reset();
}

int SubtitleInput::Open(const std::string& path, bool detectCharset)
{
    Close();
    std::string bytes;
    const bool read = ReadWhole(path, &bytes);
    std::string detected;
    if (detectCharset && read) {
        detected = DetectCharset(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        m_charset = detected;
    }
    if (read) {
        if (const char* order = Utf16Order(bytes, detected)) {
            const size_t even = bytes.size() & ~size_t(1);
            if (auto text = ConvertToUtf8(reinterpret_cast<const uint8_t*>(bytes.data()), even, order)) {
                if (text->compare(0, 3, "\xEF\xBB\xBF") == 0) text->erase(0, 3);  // the mark, now in UTF-8
                m_text = std::move(*text);
                if (m_charset) m_charset = std::string();  // already UTF-8
                return OpenFromMemory(path);
            }
        }
    }
    AVDictionary* opts = nullptr;
    // A file that only looks like a subtitle (a playlist, say) must not reach out to the network.
    av_dict_set(&opts, "protocol_whitelist", "file", 0);
    int ret = avformat_open_input(&m_format, path.c_str(), nullptr, &opts);
    av_dict_free(&opts);
    if (ret < 0) return ret;
    ret = avformat_find_stream_info(m_format, nullptr);
    if (ret < 0) avformat_close_input(&m_format);
    return ret;
}

int SubtitleInput::OpenFromMemory(const std::string& path)
{
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
    if (!buffer) return AVERROR(ENOMEM);
    m_io = avio_alloc_context(
        buffer, kIoBufferSize, 0, this,
        [](void* opaque, uint8_t* dst, int size) -> int {
            auto* self = static_cast<SubtitleInput*>(opaque);
            const size_t left = self->m_text.size() - self->m_readPos;
            if (left == 0) return AVERROR_EOF;
            const size_t n = std::min(left, static_cast<size_t>(size));
            std::memcpy(dst, self->m_text.data() + self->m_readPos, n);
            self->m_readPos += n;
            return static_cast<int>(n);
        },
        nullptr,
        [](void* opaque, int64_t offset, int whence) -> int64_t {
            auto* self = static_cast<SubtitleInput*>(opaque);
            const int64_t size = static_cast<int64_t>(self->m_text.size());
            if (whence == AVSEEK_SIZE) return size;
            int64_t pos = offset;
            if ((whence & ~AVSEEK_FORCE) == SEEK_CUR)
                pos += static_cast<int64_t>(self->m_readPos);
            else if ((whence & ~AVSEEK_FORCE) == SEEK_END)
                pos += size;
            if (pos < 0 || pos > size) return AVERROR(EINVAL);
            self->m_readPos = static_cast<size_t>(pos);
            return pos;
        });
    if (!m_io) {
        av_free(buffer);
        return AVERROR(ENOMEM);
    }
    m_format = avformat_alloc_context();
    if (!m_format) return AVERROR(ENOMEM);
    m_format->pb = m_io;
    m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // The name still guides the format probe (".srt", ".ass").
    int ret = avformat_open_input(&m_format, path.c_str(), nullptr, nullptr);
    if (ret < 0) return ret;
    ret = avformat_find_stream_info(m_format, nullptr);
    if (ret < 0) avformat_close_input(&m_format);
    return ret;
}

}  // namespace MediaPlayer
