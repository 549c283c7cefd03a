// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/demuxer.h"

#include <cmath>
#include <cstring>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
}

namespace MediaPlayer {

// The interrupt callback gets this object, so any blocking FFmpeg call on the context ends once
// m_abort is set.
Demuxer::Demuxer(int seek_flags, int seek_by_bytes)
    : m_seek_by_bytes(seek_by_bytes), m_context(avformat_alloc_context()), m_seek_flags(seek_flags)
{
    if (m_context) {
        m_context->interrupt_callback.callback = &Demuxer::InterruptCallback;
        m_context->interrupt_callback.opaque = this;
    }
}

Demuxer::~Demuxer()
{
    // Set before closing, so a read still blocked on another thread returns.
    m_abort = true;
    CloseInput();
    avformat_free_context(m_context);
}

int Demuxer::InterruptCallback(void* opaque)
{
    auto* self = static_cast<Demuxer*>(opaque);
    // A non-zero result tells FFmpeg to interrupt. Without an owner it always interrupts.
    return self ? self->m_abort.load() : 1;
}

int Demuxer::OpenInput(const std::string& address, const AVInputFormat* format, AVDictionary** options)
{
    // A failed open or CloseInput leaves the context null, so a new one is allocated and given the
    // callback again.
    if (!m_context) {
        m_context = avformat_alloc_context();
        if (!m_context) return AVERROR(ENOMEM);
        m_context->interrupt_callback.callback = &Demuxer::InterruptCallback;
        m_context->interrupt_callback.opaque = this;
    }
    int ret = avformat_open_input(&m_context, address.c_str(), format, options);
    if (ret < 0) {
        char text[128];
        av_strerror(ret, text, sizeof text);  // falls back to the system's text (thread-safe) for unknown codes
        av_log(nullptr, AV_LOG_ERROR, "%s: %s\n", address.c_str(), text);
        return ret;  // avformat_open_input freed the context on failure
    }
    // A negative value means choose automatically. Byte seeking is used for formats with timestamp
    // discontinuities, unless the format forbids byte seeks or is ogg.
    if (m_seek_by_bytes < 0) {
        const AVInputFormat* f = m_context->iformat;
        // Formats that cannot byte-seek (HLS) stay on time seeking.
        m_seek_by_bytes =
            (f->flags & AVFMT_TS_DISCONT) && !(f->flags & AVFMT_NO_BYTE_SEEK) && strcmp("ogg", f->name) != 0;
    }
    m_opened = true;
    return ret;
}

int Demuxer::FindStreamInfo(AVDictionary** stream_options)
{
    int ret = avformat_find_stream_info(m_context, stream_options);
    if (ret < 0) av_log(nullptr, AV_LOG_WARNING, "%s: could not find codec parameters\n", Address().c_str());
    return ret;
}

int Demuxer::FindBestStream(int media_type, int wanted, int related) const
{
    return av_find_best_stream(m_context, static_cast<AVMediaType>(media_type), wanted, related, nullptr, 0);
}

int Demuxer::ReadPacket(AVPacket* packet)
{
    return av_read_frame(m_context, packet);
}

int Demuxer::PauseInput()
{
    return av_read_pause(m_context);
}

int Demuxer::PlayInput()
{
    return av_read_play(m_context);
}

int Demuxer::SeekInput(int stream_index)
{
    // Any landing point before or after the target is accepted. m_seek_position is read as bytes
    // or as microseconds, depending on the byte flag that RequestSeek set.
    int ret = avformat_seek_file(m_context, stream_index, INT64_MIN, m_seek_position, INT64_MAX, m_seek_flags);
    if (ret < 0) av_log(nullptr, AV_LOG_ERROR, "%s: error while seeking\n", Address().c_str());
    return ret;
}

int64_t Demuxer::RelativeTarget(double increment, double reference) const
{
    // Without a positive duration, no target is given.
    if (!m_opened || !m_context || m_context->duration == AV_NOPTS_VALUE || m_context->duration <= 0)
        return AV_NOPTS_VALUE;
    if (m_seek_by_bytes == 1) {
        // A negative reference means the current byte position. The rate is bytes per second:
        // 8,000,000 bit/s gives 1,000,000, so +10 s from byte 5,000,000 lands at 15,000,000.
        // Without a bit rate, 180000 bytes/s is assumed.
        if (reference < 0) reference = m_context->pb ? static_cast<double>(avio_tell(m_context->pb)) : 0;
        double rate = m_context->bit_rate ? m_context->bit_rate / 8.0 : 180000.0;
        return static_cast<int64_t>(reference + increment * rate);
    }
    // Whole seconds, like the seek target the read thread reports.
    if (std::isnan(reference))
        reference = static_cast<double>(m_seek_position / 1000000);  // NOLINT(bugprone-integer-division)
    // For example, a last seek of 12,500,000 µs gives 12 s, and +10 gives 22,000,000 µs. A target
    // before the start time is raised to it.
    double t = reference + increment;
    if (m_context->start_time != AV_NOPTS_VALUE && m_context->start_time / 1000000.0 > t)
        t = m_context->start_time / 1000000.0;
    return static_cast<int64_t>(t * 1000000.0);
}

int64_t Demuxer::AbsoluteTarget(int64_t time_us) const
{
    // Without a positive duration there is nothing to scale against (and no division by zero).
    if (!m_opened || !m_context || m_context->duration == AV_NOPTS_VALUE || m_context->duration <= 0)
        return AV_NOPTS_VALUE;
    if (m_seek_by_bytes == 1) {
        int64_t size = m_context->pb ? avio_size(m_context->pb) : -1;
        if (size <= 0) return AV_NOPTS_VALUE;
        // Time maps to the same share of the file: 30 s of 120 s in a 100 MB file is 25 MB. An
        // unknown or empty size gives no target.
        return static_cast<int64_t>(static_cast<double>(size) *
                                    (static_cast<double>(time_us) / static_cast<double>(m_context->duration)));
    }
    // With start time 2,000,000 µs, a target of 30 s becomes 32,000,000.
    return time_us + TargetOrigin();
}

int64_t Demuxer::TargetOrigin() const
{
    // Always the start time, also past the duration: a tuner's recording starts hours into its clock.
    if (!m_context || m_context->start_time == AV_NOPTS_VALUE) return 0;
    return m_context->start_time;
}

void Demuxer::RequestSeek(int64_t position)
{
    m_seek_position = position;
    // The flag follows the current mode, so SeekInput reads the stored position in the matching
    // unit.
    if (m_seek_by_bytes == 1)
        m_seek_flags |= AVSEEK_FLAG_BYTE;
    else
        m_seek_flags &= ~AVSEEK_FLAG_BYTE;
}

bool Demuxer::IsRealtime() const
{
    if (!m_context || !m_context->iformat) return false;
    const char* name = m_context->iformat->name;
    // These formats, and rtp: or udp: addresses with an I/O context, count as live.
    if (!strcmp(name, "rtp") || !strcmp(name, "rtsp") || !strcmp(name, "sdp") || !strcmp(name, "hls")) return true;
    return m_context->pb && m_context->url &&
           (!strncmp(m_context->url, "rtp:", 4) || !strncmp(m_context->url, "udp:", 4));
}

void Demuxer::CloseInput()
{
    // Closing frees the context and leaves it null, which is why OpenInput can allocate it again.
    if (m_context && m_opened) avformat_close_input(&m_context);
    m_opened = false;
}

std::string Demuxer::Address() const
{
    return m_context && m_context->url ? m_context->url : "";
}

}  // namespace MediaPlayer
