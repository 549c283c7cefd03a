// SPDX-License-Identifier: GPL-3.0-or-later
// Bitmap subtitles after a seek or a track switch (read thread): a seek lands after the display
// set that began before the target, so the sets the track's index holds before where the input
// landed go to the subtitle decoder first, and the input's own copies of them are skipped.
#include <algorithm>
#include <cmath>

#include "engine/pelmora_engine.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace MediaPlayer {

namespace {

int64_t Microseconds(const AVPacket& packet, const AVStream& stream)
{
    return av_rescale_q(packet.pts, stream.time_base, AV_TIME_BASE_Q);
}

}  // namespace

// Byte seeks (MPEG-TS) give no time: the first packet read after any seek says where it landed.
void PelmoraEngine::NoteReadPacket(const AVPacket& packet, const AVStream& stream)
{
    if (packet.pts == AV_NOPTS_VALUE) return;
    const int64_t us = Microseconds(packet, stream);
    m_read_until_us = std::max(m_read_until_us, us);
    if (!m_bitmap_resync_pending) return;
    m_bitmap_resync_pending = false;
    m_landed_us = us;
    QueueIndexedSubtitles(us, us, false);
}

bool PelmoraEngine::IndexedBitmapPacket(const AVPacket& packet, const AVStream& stream)
{
    if (m_indexed_until_us == INT64_MIN || packet.pts == AV_NOPTS_VALUE) return false;
    if (Microseconds(packet, stream) <= m_indexed_until_us) return true;
    m_indexed_until_us = INT64_MIN;
    return false;
}

// The index was read whole after a seek or a switch had found it empty: the subtitle queue starts
// again from the picture on screen, up to what the input has read ahead.
void PelmoraEngine::CatchUpBitmapSubtitle()
{
    if (m_bitmap_resync_pending || m_read_until_us == INT64_MIN) return;  // the seek's own resync comes
    // Before the first picture after the seek, the clock still holds the one before it.
    int64_t show_us = m_landed_us == INT64_MIN ? m_read_until_us : m_landed_us;
    const double shown = m_video_clock.Pts();
    if (!std::isnan(shown) && m_video_clock.Serial() == m_video_decoder.Packets().Serial())
        show_us = static_cast<int64_t>(shown * AV_TIME_BASE);
    show_us = std::min(show_us, m_read_until_us);
    QueueIndexedSubtitles(show_us, m_read_until_us, true);
}

void PelmoraEngine::QueueIndexedSubtitles(int64_t show_us, int64_t until_us, bool flush)
{
    const int stream_index = m_subtitle_stream_index;
    if (stream_index < 0 || m_external_subtitle || !m_subtitle_stream) return;
    BitmapSubtitleIndex::Packets found = m_subtitle_decoder.BitmapIndex().PacketsFor(show_us, until_us);
    if (found.packets.empty()) return;
    if (flush) m_subtitle_decoder.FlushForSeek();
    for (BitmapSubtitleIndex::PacketPtr& packet : found.packets) {
        packet->stream_index = stream_index;
        m_subtitle_decoder.Packets().Put(packet.get());
    }
    m_indexed_until_us = found.last_us;
}

}  // namespace MediaPlayer
