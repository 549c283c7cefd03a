// The engine's recording commands; the read thread feeds the recorder (read_thread.cpp).
#include "engine/pelmora_engine.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace MediaPlayer {

bool PelmoraEngine::StartRecording(const std::string& folder)
{
    m_recorder.Stop();
    if (!(m_state & kStatePlaying) || (m_state & kStateClosing)) return false;
    std::vector<int> fed;
    // The microphone's sound is another input's: the recording keeps the camera's pictures.
    if (m_audio_stream_index >= 0 && !m_audio_from_sound) fed.push_back(m_audio_stream_index);
    if (m_video_stream_index >= 0 && !HasAttachedPicture()) fed.push_back(m_video_stream_index);
    const std::shared_ptr<const InputOverview> overview = Overview();
    if (!overview) return false;
    return m_recorder.Start(&m_main_input, *overview, folder, fed);
}

void PelmoraEngine::StopRecording()
{
    m_recorder.Stop();
}

}  // namespace MediaPlayer
