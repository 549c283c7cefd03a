#include "app/commands/pelmora_command_engine.h"

#include <cmath>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/mathematics.h>
}

#include "engine/pelmora.h"
#include "engine/recorder.h"

int CPelmoraCommandEngine::State() const
{
    return m_engine->State();
}

void CPelmoraCommandEngine::TogglePause()
{
    m_engine->TogglePause();
}

bool CPelmoraCommandEngine::StepFrame()
{
    return m_engine->StepFrame();
}

void CPelmoraCommandEngine::SeekRelative(double seconds)
{
    m_engine->SeekRelative(seconds);
}

void CPelmoraCommandEngine::SeekTo(std::int64_t targetUs)
{
    m_engine->SeekTo(targetUs);
}

bool CPelmoraCommandEngine::CanSeek() const
{
    return m_engine->CanSeek();
}

void CPelmoraCommandEngine::SeekChapter(double increment, int step)
{
    m_engine->SeekChapter(increment, step);
}

double CPelmoraCommandEngine::PendingSeekTarget() const
{
    return m_engine->PendingSeekTarget();
}

double CPelmoraCommandEngine::Position() const
{
    return m_engine->Position();
}

std::int64_t CPelmoraCommandEngine::Duration() const
{
    return m_engine->Duration();
}

// The input's context is written by the read thread while it opens; the commands read it only
// once the engine reports itself opened.
static const AVFormatContext* OpenedContext(const MediaPlayer::Pelmora& engine)
{
    return (engine.State() & MediaPlayer::kStatePlaying) ? engine.FormatContext() : nullptr;
}

std::int64_t CPelmoraCommandEngine::StartTime() const
{
    const AVFormatContext* context = OpenedContext(*m_engine);
    return (context && context->start_time != AV_NOPTS_VALUE) ? context->start_time : 0;
}

std::vector<CommandTrack> CPelmoraCommandEngine::Tracks() const
{
    std::vector<CommandTrack> tracks;
    for (const MediaPlayer::CStreamList& entry : m_engine->Tracks().Snapshot())
        tracks.push_back({entry.media_type, entry.stream_index, entry.display_name, entry.file_path, entry.frame_rate});
    return tracks;
}

int CPelmoraCommandEngine::CurrentTrack(int mediaType) const
{
    return m_engine->CurrentTrack(mediaType);
}

bool CPelmoraCommandEngine::SwitchTrack(int mediaType, int position)
{
    return m_engine->SwitchTrack(mediaType, position);
}

void CPelmoraCommandEngine::CloseTrack(int mediaType)
{
    m_engine->CloseTrack(mediaType);
}

int CPelmoraCommandEngine::OpenExternalSubtitle(const std::string&, int, int)
{
    return AVERROR(ENOSYS);
}

bool CPelmoraCommandEngine::HasAttachedPicture() const
{
    return m_engine->HasAttachedPicture();
}

std::vector<CommandChapter> CPelmoraCommandEngine::Chapters() const
{
    std::vector<CommandChapter> chapters;
    const AVFormatContext* context = OpenedContext(*m_engine);
    if (!context) return chapters;
    for (unsigned i = 0; i < context->nb_chapters; ++i) {
        const AVChapter* chapter = context->chapters[i];
        const AVDictionaryEntry* title = av_dict_get(chapter->metadata, "title", nullptr, 0);
        chapters.push_back({av_rescale_q(chapter->start, chapter->time_base, AV_TIME_BASE_Q),
                            av_rescale_q(chapter->end, chapter->time_base, AV_TIME_BASE_Q),
                            title && title->value ? title->value : ""});
    }
    return chapters;
}

std::vector<CommandProgram> CPelmoraCommandEngine::Programs() const
{
    std::vector<CommandProgram> programs;
    const AVFormatContext* context = OpenedContext(*m_engine);
    if (!context) return programs;
    for (unsigned i = 0; i < context->nb_programs; ++i) {
        const AVProgram* program = context->programs[i];
        CommandProgram entry;
        const AVDictionaryEntry* tag = nullptr;
        while ((tag = av_dict_get(program->metadata, "", tag, AV_DICT_IGNORE_SUFFIX)))
            entry.metadata.emplace_back(tag->key, tag->value);
        for (unsigned s = 0; s < program->nb_stream_indexes; ++s)
            entry.streamIndexes.push_back(static_cast<int>(program->stream_index[s]));
        programs.push_back(std::move(entry));
    }
    return programs;
}

int CPelmoraCommandEngine::StreamMediaType(int streamIndex) const
{
    const AVFormatContext* context = OpenedContext(*m_engine);
    if (!context || streamIndex < 0 || streamIndex >= static_cast<int>(context->nb_streams)) return -1;
    switch (context->streams[streamIndex]->codecpar->codec_type) {
        case AVMEDIA_TYPE_VIDEO:
            return 0;
        case AVMEDIA_TYPE_AUDIO:
            return 1;
        case AVMEDIA_TYPE_SUBTITLE:
            return 3;
        default:
            return -1;
    }
}

void CPelmoraCommandEngine::SetSpeed(float speed)
{
    m_engine->SetSpeed(speed);
}

void CPelmoraCommandEngine::SetVolume(int volume)
{
    m_engine->SetVolume(volume);
}

void CPelmoraCommandEngine::SetMute(bool mute)
{
    m_engine->SetMute(mute);
}

void CPelmoraCommandEngine::SetAudioDevice(int index)
{
    m_engine->SetAudioDevice(index);
}

void CPelmoraCommandEngine::SetVisualMode(int mode)
{
    m_engine->SetVisualMode(mode);
}

void CPelmoraCommandEngine::SetShowMode(int mode)
{
    m_engine->SetShowMode(mode);
}

void CPelmoraCommandEngine::SetAspectMode(int mode)
{
    m_engine->SetAspectMode(mode);
}

void CPelmoraCommandEngine::SetFlip(int flip)
{
    m_engine->SetFlip(flip);
}

void CPelmoraCommandEngine::SetScaleQuality(int quality)
{
    m_engine->SetScaleQuality(quality);
}

void CPelmoraCommandEngine::SetZoom(float zoom)
{
    m_engine->SetZoom(zoom);
}

void CPelmoraCommandEngine::SetSubtitleDelay(std::int64_t delayMs)
{
    m_engine->SetSubtitleDelay(delayMs);
}

std::int64_t CPelmoraCommandEngine::SubtitleDelay() const
{
    return m_engine->SubtitleDelay();
}

void CPelmoraCommandEngine::SetSubtitleOffset(int pixels)
{
    m_engine->SetSubtitleOffset(pixels);
}

void CPelmoraCommandEngine::SetLoop(bool)
{
    // The engine takes its loop option only before it opens; the next media gets the new value.
}

int CPelmoraCommandEngine::RequestRedraw()
{
    return m_engine->RequestRedraw();
}

bool CPelmoraCommandEngine::CanRecord() const
{
    return true;
}

bool CPelmoraCommandEngine::IsRecording() const
{
    return m_engine->IsRecording();
}

bool CPelmoraCommandEngine::StartRecording(const std::string& folder)
{
    return m_engine->StartRecording(folder);
}

void CPelmoraCommandEngine::StopRecording()
{
    m_engine->StopRecording();
}

std::string CPelmoraCommandEngine::RecordingPath() const
{
    return m_engine->RecorderState().Path();
}
