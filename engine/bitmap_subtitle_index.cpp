// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/bitmap_subtitle_index.h"

#include <algorithm>
#include <system_error>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include "engine/demuxer.h"

namespace MediaPlayer {

namespace {

// A stream beyond this is not kept: seeks then find only what the input itself gives.
constexpr int64_t kMaxIndexBytes = 64 * 1024 * 1024;

// PGS and DVB sets may only change what earlier sets of their epoch put up (a palette, a region):
// a few sets back give the decoder what the set at the position builds on. A DVD subtitle is whole.
int SetsBack(int codec_id)
{
    return codec_id == AV_CODEC_ID_DVD_SUBTITLE || codec_id == AV_CODEC_ID_XSUB ? 1 : 4;
}

}  // namespace

// Deleter for PacketPtr.
void BitmapSubtitleIndex::PacketFree::operator()(AVPacket* packet) const
{
    av_packet_free(&packet);
}

BitmapSubtitleIndex::~BitmapSubtitleIndex()
{
    Stop();
}

// Stops and clears any earlier index before reading again. on_ready runs on the reader thread. If
// the thread cannot start, the index stays incomplete and every query answers empty.
void BitmapSubtitleIndex::Start(const std::string& path, int stream_index, int codec_id, std::function<void()> on_ready)
{
    Stop();
    m_abort = false;
    {
        std::lock_guard lock(m_mutex);
        m_sets_back = SetsBack(codec_id);
    }
    m_on_ready = std::move(on_ready);
    try {
        m_thread = std::thread([this, path, stream_index] { Read(path, stream_index); });
    } catch (const std::system_error&) {
        av_log(nullptr, AV_LOG_WARNING, "Cannot create subtitle index thread!\n");
    }
}

// The abort flag ends the read loop; joining before clearing means the reader never publishes into
// a cleared index.
void BitmapSubtitleIndex::Stop()
{
    m_abort = true;
    if (m_thread.joinable()) m_thread.join();
    std::lock_guard lock(m_mutex);
    m_entries.clear();
    m_complete = false;
    m_missed = false;
}

// Reads the whole subtitle stream through its own demuxer, discarding every other stream, and
// keeps each timestamped packet with its time in microseconds. It publishes only if it reached the
// end without abort.
void BitmapSubtitleIndex::Read(const std::string& path, int stream_index)
{
    Demuxer input(0, 0);
    if (input.OpenInput(path, nullptr, nullptr) < 0) return;
    AVFormatContext* format = input.Context();
    if (stream_index < 0 || stream_index >= static_cast<int>(format->nb_streams)) return;
    for (unsigned i = 0; i < format->nb_streams; ++i)
        format->streams[i]->discard = static_cast<int>(i) == stream_index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    const AVRational time_base = format->streams[stream_index]->time_base;
    PacketPtr packet(av_packet_alloc());
    if (!packet) return;
    std::vector<Entry> entries;
    int64_t bytes = 0;
    while (!m_abort) {
        const int ret = input.ReadPacket(packet.get());
        if (ret == AVERROR(EAGAIN)) continue;
        if (ret < 0) break;
        if (packet->stream_index == stream_index && packet->pts != AV_NOPTS_VALUE) {
            bytes += packet->size;
            // An oversized stream returns without publishing: m_complete stays false, and every
            // query stays empty.
            if (bytes > kMaxIndexBytes) {
                av_log(nullptr, AV_LOG_VERBOSE, "Subtitle stream %d too large to index\n", stream_index);
                return;
            }
            PacketPtr kept(av_packet_alloc());
            if (!kept) return;
            av_packet_move_ref(kept.get(), packet.get());
            // Rescaled to AV_TIME_BASE units: with time base 1/90000, pts 900000 becomes
            // 10,000,000.
            entries.push_back({av_rescale_q(kept->pts, time_base, AVRational{1, AV_TIME_BASE}), std::move(kept)});
        }
        av_packet_unref(packet.get());
    }
    if (m_abort) return;
    // A stable sort keeps demux order among packets with equal times, which form one set.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.us < b.us; });
    av_log(nullptr, AV_LOG_VERBOSE, "Subtitle stream %d indexed: %zu packets\n", stream_index, entries.size());
    bool missed;
    {
        std::lock_guard lock(m_mutex);
        m_entries = std::move(entries);
        m_complete = true;
        // on_ready runs only if a query came in before the index was done, and it runs outside the
        // mutex.
        missed = m_missed;
    }
    if (missed && m_on_ready) m_on_ready();
}

// Returns copies of the packets the decoder needs to show the subtitle at show_us, through
// until_us. Before the index is complete it returns nothing and asks the reader to call on_ready.
BitmapSubtitleIndex::Packets BitmapSubtitleIndex::PacketsFor(int64_t show_us, int64_t until_us)
{
    Packets result;
    std::lock_guard lock(m_mutex);
    if (!m_complete) {
        m_missed = true;
        return result;
    }
    auto after = [&](int64_t us) {
        return std::upper_bound(m_entries.begin(), m_entries.end(), us,
                                [](int64_t t, const Entry& e) { return t < e.us; });
    };
    // The first entry after show_us; one step back is the last entry at or before it. With no
    // earlier entry, the packets start at the beginning.
    auto first = after(show_us);
    if (first != m_entries.begin()) {
        // Back to the start of the set that began last, and of the sets before it the decoder needs.
        --first;
        // Packets with equal times count as one set, and the walk stops on the first packet of set
        // m_sets_back. For times 1, 2, 2, 3 with show 4 and 4 sets back, it returns all four
        // packets; with 1 set back, only the one at 3.
        int sets = 1;
        while (first != m_entries.begin()) {
            const bool same_set = std::prev(first)->us == first->us;
            if (!same_set && sets == m_sets_back) break;
            if (!same_set) ++sets;
            --first;
        }
    }
    // Taking the later of the two times means an until_us before show_us still returns the packets
    // at show_us.
    const auto end = after(std::max(show_us, until_us));
    for (auto it = first; it != end; ++it) {
        // Clones, so the index keeps its packets; a failed clone ends the list early, and last_us
        // is the time of the last packet returned.
        PacketPtr copy(av_packet_clone(it->packet.get()));
        if (!copy) break;
        result.packets.push_back(std::move(copy));
        result.last_us = it->us;
    }
    return result;
}

}  // namespace MediaPlayer
