// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/sub_decoder.h"

#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include "engine/demuxer.h"
#include "media/sub_text_file.h"

namespace MediaPlayer {

namespace {

// Deleters for unique_ptr; the free functions take a pointer's address, here that of a local copy.
struct CodecFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

// One decoded ASS event with its start and duration in milliseconds, kept until the whole stream
// has been read.
struct Line {
    std::string text;
    int64_t startMs;
    int64_t durationMs;
};

}  // namespace

CSubDecoder::~CSubDecoder()
{
    StopPreload();
}

void CSubDecoder::StartPreload(const std::string& path, int stream_index, const std::optional<std::string>& charset)
{
    // At most one preload runs: the previous one is stopped and joined, and m_preloaded cleared,
    // before the abort flag is reset.
    StopPreload();
    m_preload_abort = false;
    try {
        // The path and charset are captured by value, so the thread keeps its own copies.
        m_preload = std::thread([this, path, stream_index, charset] { Preload(path, stream_index, charset); });
    } catch (const std::system_error&) {
        // Without the thread m_preloaded stays false, and the subtitle thread's lines keep going
        // to libass.
        av_log(nullptr, AV_LOG_WARNING, "Cannot create subtitle preload thread!\n");
    }
}

void CSubDecoder::StopPreload()
{
    m_preload_abort = true;
    if (m_preload.joinable()) m_preload.join();
    // Cleared after the join, so ProcessDecoded and FlushForSeek go back to handling the subtitle
    // thread's lines.
    m_preloaded = false;
}

// Decodes every packet of the stream into lines first, then swaps them in at once: the subtitle
// thread's lines so far go, and from then on it hands libass nothing.
void CSubDecoder::Preload(const std::string& path, int stream_index, const std::optional<std::string>& charset)
{
    Demuxer input(0, 0);
    if (input.OpenInput(path, nullptr, nullptr) < 0) return;
    AVFormatContext* format = input.Context();
    if (stream_index >= static_cast<int>(format->nb_streams)) return;
    for (unsigned i = 0; i < format->nb_streams; ++i)
        format->streams[i]->discard = static_cast<int>(i) == stream_index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    AVCodecContext* raw = nullptr;
    if (OpenSubtitleDecoder(format->streams[stream_index], charset, &raw) < 0) return;
    std::unique_ptr<AVCodecContext, CodecFree> decoder(raw);
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    if (!packet) return;
    std::vector<Line> lines;
    while (!m_preload_abort) {
        const int ret = input.ReadPacket(packet.get());
        // EAGAIN retries; any other negative result ends reading, and the lines read up to then
        // are still handed over.
        if (ret == AVERROR(EAGAIN)) continue;
        if (ret < 0) break;
        if (packet->stream_index == stream_index) {
            AVSubtitle sub{};
            int got = 0;
            if (avcodec_decode_subtitle2(decoder.get(), &sub, &got, packet.get()) >= 0 && got) {
                // sub.pts is in AV_TIME_BASE microseconds, so 12500000 gives 12500 ms;
                // end_display_time, in ms from that start, serves as the duration.
                const int64_t startMs = sub.pts == AV_NOPTS_VALUE ? 0 : sub.pts / 1000;
                // Stops at the first rectangle that has no ASS text.
                for (unsigned i = 0; i < sub.num_rects && sub.rects[i]->ass; ++i)
                    lines.push_back({sub.rects[i]->ass, startMs, sub.end_display_time});
                avsubtitle_free(&sub);
            }
        }
        av_packet_unref(packet.get());
    }
    // On abort the lines are dropped and the libass track is left as it was.
    if (m_preload_abort) return;
    // The lock keeps ProcessDecoded and FlushForSeek out while the events are replaced, and
    // m_preloaded turns true before it is released, so no decoded line lands on the preloaded
    // track.
    std::lock_guard lock(m_events_mutex);
    m_ass.FlushEvents();
    for (const Line& line : lines)
        m_ass.ProcessChunk(line.text.c_str(), static_cast<int>(line.text.size()), line.startMs, line.durationMs);
    m_preloaded = true;
    av_log(nullptr, AV_LOG_VERBOSE, "Subtitle stream %d read whole: %zu lines\n", stream_index, lines.size());
}

void CSubDecoder::ProcessDecoded(const AVSubtitle& subtitle)
{
    std::lock_guard lock(m_events_mutex);
    if (!m_preloaded) ProcessSubtitle(m_ass, subtitle);
}

void CSubDecoder::FlushForSeek()
{
    {
        std::lock_guard lock(m_events_mutex);
        // A preloaded track keeps its events across seeks, so lines that began before the new
        // position still show.
        if (!m_preloaded) m_ass.FlushEvents();
    }
    Decoder::FlushForSeek();
}

void CSubDecoder::Close()
{
    // The preload thread stops first, so it cannot reach m_ass after FreeLibass.
    StopPreload();
    m_bitmap_index.Stop();
    Destroy();
    m_ass.FreeLibass();
}

}  // namespace MediaPlayer
