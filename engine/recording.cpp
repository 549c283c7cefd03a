// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's recording commands; the read thread feeds the recorder (read_thread.cpp).
#include "engine/pelmora_engine.h"

#include <cmath>

extern "C" {
#include <libavformat/avformat.h>
}

namespace MediaPlayer {

// The position of the picture on screen (or of the sound without one), in input seconds.
double PelmoraEngine::RecordingPosition() const
{
    const double shown = m_video_stream ? m_video_clock.Pts() : NAN;
    return std::isnan(shown) ? MasterClock() : shown;
}

// Every audio and subtitle stream of the input goes into the file with the played video, so the
// choice of track stays open in the recording. Reading goes back to the picture on screen: the
// packets read ahead of it are already in the decoders' queues.
bool PelmoraEngine::StartRecording(const std::string& folder)
{
    if (!(m_state & kStatePlaying) || (m_state & kStateClosing)) {
        m_recorder.Stop(RecordingPosition());
        return false;
    }
    AVFormatContext* context = m_main_input.Context();
    std::vector<int> fed;
    if (m_video_stream_index >= 0 && !HasAttachedPicture()) fed.push_back(m_video_stream_index);
    const std::shared_ptr<const InputOverview> overview = Overview();
    if (!overview) return false;
    for (std::size_t i = 0; i < overview->streams.size(); ++i) {
        const int type = overview->streams[i].media_type;
        // The microphone's sound is another input's: with it the recording keeps the camera's pictures.
        if ((type == AVMEDIA_TYPE_AUDIO && !m_audio_from_sound) || type == AVMEDIA_TYPE_SUBTITLE)
            fed.push_back(static_cast<int>(i));
    }
    const bool can_seek = CanSeek() && !m_realtime;
    const double position = RecordingPosition();
    if (!m_recorder.Start(&m_main_input, *overview, folder, fed, can_seek, position)) return false;
    for (int index : fed) {
        if (index < static_cast<int>(context->nb_streams)) context->streams[index]->discard = AVDISCARD_DEFAULT;
    }
    if (can_seek) SeekRelative(0, position);
    return true;
}

void PelmoraEngine::StopRecording()
{
    m_recorder.Stop(RecordingPosition());
    // Streams read only for the file are not read any more.
    AVFormatContext* context = m_main_input.Context();
    if (!context) return;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const int index = static_cast<int>(i);
        if (index != m_video_stream_index && index != m_audio_stream_index && index != m_subtitle_stream_index)
            context->streams[i]->discard = AVDISCARD_ALL;
    }
}

}  // namespace MediaPlayer
