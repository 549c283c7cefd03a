// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/commands/pelmora_command_engine.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavcodec/codec_desc.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/mathematics.h>
}

#include "engine/pelmora.h"
#include "engine/recorder.h"

// Like most members here, this forwards straight to the attached engine without a null check, so
// Attach must have set one before any command runs.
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

// The input as the read thread last described it (it may add streams and programs while reading),
// once the engine reports itself playing.
static std::shared_ptr<const MediaPlayer::InputOverview> OpenedInput(const MediaPlayer::Pelmora& engine)
{
    // Outside the playing state this gives null. StartTime, Chapters, Programs and StreamMediaType
    // then answer 0, an empty list or -1 instead of reading a half-built input.
    return (engine.State() & MediaPlayer::kStatePlaying) ? engine.Overview() : nullptr;
}

std::int64_t CPelmoraCommandEngine::StartTime() const
{
    const auto input = OpenedInput(*m_engine);
    // A start of INT64_MIN means the start is not known and reads as 0, as does having no opened
    // input.
    return (input && input->start_time != INT64_MIN) ? input->start_time : 0;
}

std::vector<CommandTrack> CPelmoraCommandEngine::Tracks() const
{
    // The tracks come from one snapshot of the engine's list, in its order. Only subtitle entries
    // can have the text flag set; every other track gets false.
    std::vector<CommandTrack> tracks;
    const AVFormatContext* context = m_engine->FormatContext();
    for (const MediaPlayer::CStreamList& entry : m_engine->Tracks().Snapshot()) {
        bool text = false;
        if (entry.media_type == MediaPlayer::kTrackSubtitle) {
            // An external subtitle file is judged by its extension after lowercasing. For example,
            // "Movie.SUP" becomes "movie.sup" and counts as bitmap, while "a.srt" counts as text.
            if (!entry.file_path.empty()) {
                // Bitmap subtitle files: VobSub index and data, PGS.
                const std::string path = QString::fromStdString(entry.file_path).toLower().toStdString();
                text = !path.ends_with(".idx") && !path.ends_with(".sub") && !path.ends_with(".sup");
            } else if (context && entry.stream_index >= 0 &&
                       entry.stream_index < static_cast<int>(context->nb_streams)) {
                const AVCodecDescriptor* codec =
                    avcodec_descriptor_get(context->streams[entry.stream_index]->codecpar->codec_id);
                // A codec with no descriptor, or one without AV_CODEC_PROP_TEXT_SUB, counts as
                // bitmap.
                text = codec && (codec->props & AV_CODEC_PROP_TEXT_SUB);
            }
        }
        tracks.push_back(
            {entry.media_type, entry.stream_index, entry.display_name, entry.file_path, entry.frame_rate, text});
    }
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
    // Always fails with a negative FFmpeg error code, so callers must treat any negative result as
    // "not opened".
    return AVERROR(ENOSYS);
}

bool CPelmoraCommandEngine::HasAttachedPicture() const
{
    return m_engine->HasAttachedPicture();
}

std::vector<CommandChapter> CPelmoraCommandEngine::Chapters() const
{
    std::vector<CommandChapter> chapters;
    const auto input = OpenedInput(*m_engine);
    // Not playing yet gives an empty list, the same as a media without chapters.
    if (!input) return chapters;
    for (const MediaPlayer::ChapterOverview& chapter : input->chapters)
        chapters.push_back({chapter.start_us, chapter.end_us, chapter.title});
    return chapters;
}

std::vector<CommandProgram> CPelmoraCommandEngine::Programs() const
{
    std::vector<CommandProgram> programs;
    const auto input = OpenedInput(*m_engine);
    if (!input) return programs;
    for (const MediaPlayer::ProgramOverview& program : input->programs) {
        // Only metadata and stream indexes are copied; the other CommandProgram fields keep their
        // defaults.
        CommandProgram entry;
        entry.metadata = program.metadata;
        entry.streamIndexes = program.stream_indexes;
        programs.push_back(std::move(entry));
    }
    return programs;
}

int CPelmoraCommandEngine::StreamMediaType(int streamIndex) const
{
    const auto input = OpenedInput(*m_engine);
    // Returns -1 when not playing or when the index is outside the input's stream list.
    if (!input || streamIndex < 0 || streamIndex >= static_cast<int>(input->streams.size())) return -1;
    // FFmpeg media types map onto the command codes: video 0, audio 1, subtitle 3. Data,
    // attachment and any other type give -1.
    switch (input->streams[streamIndex].media_type) {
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
    // Always true: recording is offered whenever this adapter is used, and the engine decides in
    // StartRecording whether it can start.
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

void CPelmoraCommandEngine::SetAbLoop(double start, double end)
{
    m_engine->SetAbLoop(start, end);
}

double CPelmoraCommandEngine::AbLoopStart() const
{
    return m_engine->AbLoopStart();
}

double CPelmoraCommandEngine::AbLoopEnd() const
{
    return m_engine->AbLoopEnd();
}

void CPelmoraCommandEngine::SetAudioDelay(std::int64_t delayMs)
{
    m_engine->SetAudioDelay(delayMs);
}

std::int64_t CPelmoraCommandEngine::AudioDelay() const
{
    return m_engine->AudioDelay();
}

void CPelmoraCommandEngine::SetDeinterlace(int mode)
{
    // Out-of-range modes are clamped before the cast, so 5 becomes 2 and -1 becomes 0, and the
    // enum never gets a value outside 0..2.
    m_engine->SetDeinterlace(static_cast<MediaPlayer::DeinterlaceMode>(std::clamp(mode, 0, 2)));
}

void CPelmoraCommandEngine::SetNormalizeVolume(bool on)
{
    m_engine->SetNormalizeVolume(on);
}

void CPelmoraCommandEngine::SetToneMapping(bool on)
{
    m_engine->SetToneMapping(on);
}

int CPelmoraCommandEngine::SetSecondarySubtitle(int position)
{
    return m_engine->SetSecondarySubtitle(position);
}

int CPelmoraCommandEngine::SecondarySubtitle() const
{
    return m_engine->SecondarySubtitle();
}

std::string CPelmoraCommandEngine::RecordingPath() const
{
    // The path is read from the engine's recorder state, not kept here.
    return m_engine->RecorderState().Path();
}
