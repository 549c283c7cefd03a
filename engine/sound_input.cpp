// SPDX-License-Identifier: GPL-3.0-or-later
// The microphone chosen with a camera: a second input whose sound plays with the camera's pictures.
// It has a thread of its own, as both devices block until they have something to give.
#include <memory>
#include <system_error>

#include "engine/pelmora_engine.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace MediaPlayer {

namespace {

constexpr int kMaxSoundQueueBytes = 5 * 1024 * 1024;

int64_t StartTimeUs(const AVFormatContext* context)
{
    return context->start_time != AV_NOPTS_VALUE ? context->start_time : 0;
}

}  // namespace

Demuxer& PelmoraEngine::InputOf(const CStreamList& entry)
{
    if (entry.file_path.empty()) return m_main_input;
    if (!m_sound_address.empty() && entry.file_path == m_sound_address) return m_sound_input;
    return m_subtitle_input;
}

void PelmoraEngine::OpenSoundInput()
{
    if (m_sound_address.empty() || m_options.audio_disabled) return;
    const ClassifiedInput sound = ClassifyInput(m_sound_address);
    if (m_sound_input.OpenInput(sound.address, m_sound_format, nullptr) < 0 ||
        m_sound_input.FindStreamInfo(nullptr) < 0 || m_sound_input.FindBestStream(AVMEDIA_TYPE_AUDIO, -1, -1) < 0) {
        // The camera still plays, without sound.
        av_log(nullptr, AV_LOG_WARNING, "capture: %s gives no sound; the camera plays alone\n",
               m_sound_address.c_str());
        m_sound_input.CloseInput();
        return;
    }
    AVFormatContext* context = m_sound_input.Context();
    // Both devices stamp their packets with the time they were taken; two stand-ins count from
    // their own start. Either way the microphone's start is put on the camera's.
    m_sound_offset_us = StartTimeUs(m_main_input.Context()) - StartTimeUs(context);
    av_dump_format(context, 0, sound.address.c_str(), 0);
    m_tracks.AddTracks(context, m_sound_address, m_options.track_word);
}

int PelmoraEngine::SoundTrackPosition(int stream_index) const
{
    for (int p = 0; p < m_tracks.Size(); ++p) {
        CStreamList entry;
        if (m_tracks.Get(p, &entry) && entry.file_path == m_sound_address && entry.stream_index == stream_index)
            return p;
    }
    return -1;
}

void PelmoraEngine::StartSoundReader()
{
    if (!m_sound_input.Opened()) return;
    try {
        m_sound_thread = std::thread([this] { SoundReadLoop(); });
    } catch (const std::system_error&) {
        av_log(nullptr, AV_LOG_ERROR, "Cannot create sound capture thread!\n");
    }
}

void PelmoraEngine::SoundReadLoop()
{
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
    if (!packet) return;
    bool ended = false;
    while (!m_sound_input.Aborted()) {
        // The index first: the flag is set before it.
        const int index = m_audio_stream_index;
        const bool playing = m_audio_from_sound;
        PacketQueue& queue = m_audio_decoder.Packets();
        if (!playing || ended ||
            (m_infinite_buffer < 1 &&
             (queue.Size() > kMaxSoundQueueBytes || queue.HasEnoughPackets(m_audio_stream, index)))) {
            WaitForMore(10);
            continue;
        }
        const int ret = m_sound_input.ReadPacket(packet.get());
        if (ret == AVERROR_EOF) {
            queue.PutNullPacket(index);
            ended = true;
            continue;
        }
        if (ret < 0) {
            WaitForMore(10);
            continue;
        }
        if (packet->stream_index != index) {
            av_packet_unref(packet.get());
            continue;
        }
        const AVRational time_base = m_sound_input.Context()->streams[index]->time_base;
        const int64_t offset = av_rescale_q(m_sound_offset_us, AV_TIME_BASE_Q, time_base);
        if (packet->pts != AV_NOPTS_VALUE) packet->pts += offset;
        if (packet->dts != AV_NOPTS_VALUE) packet->dts += offset;
        ++m_stats.packets_queued[kTrackAudio];
        queue.Put(packet.get());
    }
}

}  // namespace MediaPlayer
