// SPDX-License-Identifier: GPL-3.0-or-later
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
#include "media/sub_tolerant.h"

namespace MediaPlayer {

namespace {

constexpr int kIoBufferSize = 32 << 10;

// Reads in 64 KiB pieces. A file longer than kMaxCharsetDetectBytes counts as unread, so it is
// neither detected, converted nor rewritten and goes to FFmpeg from disk; a read error gives false
// too.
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

// The Unicode form of text marked or detected as such, or null. Marked UTF-32 is read like UTF-16:
// FFmpeg's text readers know neither.
const char* UnicodeForm(const std::string& bytes, const std::string& detected)
{
    // b(i) gives 0x100, a value no byte has, past the end, so a short file never matches a mark.
    const auto b = [&](size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0x100; };
    // UTF-32LE is tested before UTF-16LE because its mark starts with the same two bytes, FF FE.
    if (b(0) == 0xFF && b(1) == 0xFE && b(2) == 0 && b(3) == 0) return "UTF-32LE";
    if (b(0) == 0 && b(1) == 0 && b(2) == 0xFE && b(3) == 0xFF) return "UTF-32BE";
    if (b(0) == 0xFF && b(1) == 0xFE) return "UTF-16LE";
    if (b(0) == 0xFE && b(1) == 0xFF) return "UTF-16BE";
    // Without a mark, only detection naming UTF-16 picks a form; a literal is returned so the
    // result outlives `detected`.
    if (detected == "UTF-16LE" || detected == "UTF-16BE") return detected == "UTF-16LE" ? "UTF-16LE" : "UTF-16BE";
    return nullptr;
}

// The file as UTF-8 without its mark, or none when it is in no Unicode form or does not convert.
std::optional<std::string> ToUtf8(const std::string& bytes, const std::string& detected)
{
    const char* form = UnicodeForm(bytes, detected);
    if (!form) return std::nullopt;
    // The length is cut to whole code units, so 7 bytes of UTF-16 convert as 6.
    const size_t unit = std::strncmp(form, "UTF-32", 6) == 0 ? 4 : 2;
    auto text = ConvertToUtf8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size() / unit * unit, form);
    if (text && text->compare(0, 3, "\xEF\xBB\xBF") == 0) text->erase(0, 3);  // the mark, now in UTF-8
    return text;
}

// Unlike snapshot's form, the dot is left out: "x/a.srt" gives "srt", and "x.d/a" gives "".
std::string Extension(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? std::string()
                                                                                   : path.substr(dot + 1);
}

// Text read from memory only ever meets these demuxers: the text was converted or rewritten here, and
// must not turn into a playlist or a concat list that opens other files.
constexpr const char* kTextSubtitleDemuxers =
    "aqtitle,ass,jacosub,lrc,mcc,microdvd,mpl2,mpsub,pjs,realtext,sami,scc,srt,stl,subviewer,subviewer1,"
    "tedcaptions,vplayer,webvtt";

// A file that only looks like a subtitle (a playlist, say) must not reach out to the network.
AVDictionary* InputOptions(bool fromMemory)
{
    AVDictionary* opts = nullptr;
    // Only the file protocol may be opened, whatever a demuxer asks for.
    av_dict_set(&opts, "protocol_whitelist", "file", 0);
    if (fromMemory) av_dict_set(&opts, "format_whitelist", kTextSubtitleDemuxers, 0);
    return opts;
}

}  // namespace

SubtitleInput::SubtitleInput() = default;

SubtitleInput::~SubtitleInput()
{
    Close();
}

void SubtitleInput::Close()
{
    // With custom I/O, closing the input leaves pb alone, so the AVIO context and its buffer are
    // freed here, through m_io->buffer, since the buffer in use may not be the one first
    // allocated.
    avformat_close_input(&m_format);
    if (m_io) {
        av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }
    m_text.clear();
    // Resetting the read state lets the same object open another file.
    m_readPos = 0;
    m_converted = false;
    m_readTolerantly = false;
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
        // m_charset is set only when detection ran on a file that was read.
        m_charset = detected;
    }
    if (read) {
        if (auto text = ToUtf8(bytes, detected)) {
            bytes = std::move(*text);
            m_converted = true;
            // Set to empty rather than reset: detection ran, but no conversion is wanted now.
            if (m_charset) m_charset = std::string();  // already UTF-8
        }
    }
    // The tolerant step sees the UTF-8 text when a conversion happened, and the raw bytes
    // otherwise; a rewrite takes priority and is read with the demuxer it gives.
    if (read && m_tolerant) {
        if (auto rewritten = ReadSubtitleTolerantly(bytes, Extension(path))) {
            m_text = std::move(rewritten->text);
            m_readTolerantly = true;
            return OpenFromMemory(path, rewritten->demuxer);
        }
    }
    // Converted text that was not rewritten is read from memory with the format probed.
    if (m_converted) {
        m_text = std::move(bytes);
        return OpenFromMemory(path, nullptr);
    }
    AVDictionary* opts = InputOptions(false);
    int ret = avformat_open_input(&m_format, path.c_str(), nullptr, &opts);
    av_dict_free(&opts);
    if (ret < 0) return ret;
    ret = avformat_find_stream_info(m_format, nullptr);
    // On failure the context is closed and nulled, so Format() never returns a half-opened input.
    if (ret < 0) avformat_close_input(&m_format);
    return ret;
}

int SubtitleInput::OpenFromMemory(const std::string& path, const char* demuxer)
{
    // From here on the AVIO context owns the buffer, except when making that context fails.
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
    if (!buffer) return AVERROR(ENOMEM);
    m_io = avio_alloc_context(
        buffer, kIoBufferSize, 0, this,
        [](void* opaque, uint8_t* dst, int size) -> int {
            auto* self = static_cast<SubtitleInput*>(opaque);
            const size_t left = self->m_text.size() - self->m_readPos;
            // An exhausted text gives AVERROR_EOF rather than 0.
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
            // AVSEEK_SIZE asks only for the length. AVSEEK_FORCE is masked off, so offset 10 from
            // SEEK_CUR at position 5 moves to 15, and a target outside 0..size fails without
            // moving.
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
    // m_io stays owned and is freed by Close if this fails.
    if (!m_format) return AVERROR(ENOMEM);
    m_format->pb = m_io;
    m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Without a demuxer, the name still guides the format probe (".srt", ".ass").
    AVDictionary* opts = InputOptions(true);
    // On failure avformat_open_input frees the context and nulls m_format, while m_io stays for
    // Close to free.
    int ret = avformat_open_input(&m_format, path.c_str(), demuxer ? av_find_input_format(demuxer) : nullptr, &opts);
    av_dict_free(&opts);
    if (ret < 0) return ret;
    ret = avformat_find_stream_info(m_format, nullptr);
    if (ret < 0) avformat_close_input(&m_format);
    return ret;
}

}  // namespace MediaPlayer
