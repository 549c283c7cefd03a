// SPDX-License-Identifier: GPL-3.0-or-later
// Subtitle files opened as the subtitle track, and the user's subtitle style.
#include <algorithm>
#include <cmath>

#include "engine/pelmora_engine.h"
#include "media/sub_input.h"
#include "media/sub_text_file.h"
#include "platform/regular_file.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace MediaPlayer {

namespace {

// The stream to show: the best subtitle stream, or the n-th subtitle stream of the file.
int ChooseSubtitleStream(AVFormatContext* format, int stream_number)
{
    if (stream_number < 0) return av_find_best_stream(format, AVMEDIA_TYPE_SUBTITLE, -1, -1, nullptr, 0);
    int n = 0;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE && n++ == stream_number)
            return static_cast<int>(i);
    }
    return -1;
}

// List position of the entry of `stream_index` among the entries appended from `first` on. The
// file's attachments and data streams get no entry, so the index alone does not give it.
int PositionOfStream(const TrackList& tracks, int first, int stream_index)
{
    for (int p = first; p < tracks.Size(); ++p) {
        CStreamList entry;
        if (tracks.Get(p, &entry) && entry.stream_index == stream_index) return p;
    }
    return -1;
}

}  // namespace

int PelmoraEngine::OpenExternalSubtitle(const std::string& path, int position, int stream_number)
{
    if (path.empty() || m_video_stream_index < 0) return -1;
    // A FIFO or device named like a subtitle file would block the caller in its opening.
    if (!IsRegularFile(path)) {
        av_log(nullptr, AV_LOG_ERROR, "%s: not a regular file\n", path.c_str());
        return AVERROR(EINVAL);
    }
    const double clock = MasterClock();
    const int previous = m_subtitle_position;
    CStreamList previous_entry;
    const bool had_previous = m_tracks.Get(previous, &previous_entry);
    if (previous >= 0) CloseTrack(kTrackSubtitle);  // closes it and raises both rebuild requests

    const int listed = m_tracks.Size();
    int ret = 0;
    {
        std::lock_guard lock(m_subtitle_input.Mutex());
        m_subtitle_file_origin = MainStartTime();
        SubtitleInput file;
        ret = file.Open(path, m_options.detect_subtitle_charset);
        AVFormatContext* format = file.Format();
        int stream_index = ret < 0 ? -1 : ChooseSubtitleStream(format, stream_number);
        if (ret >= 0 && stream_index < 0) {
            av_log(nullptr, AV_LOG_ERROR, "Unable to locate subtitle stream in: %s\n", path.c_str());
            ret = AVERROR_STREAM_NOT_FOUND;
        }
        if (ret >= 0 && IsTextSubtitleCodec(format->streams[stream_index]->codecpar->codec_id)) {
            if (position < 0) {
                m_tracks.AddTracks(format, path, m_options.track_word);
                position = PositionOfStream(m_tracks, listed, stream_index);
            }
            // The detected name, or the user's charset when detection is off; text converted from
            // UTF-16 or UTF-32 is UTF-8 whatever the user chose.
            std::optional<std::string> charset = file.Charset();
            if (charset)
                m_options.subtitle_charset = *charset;
            else if (file.ConvertedInMemory())
                charset = std::string();
            else if (!m_options.subtitle_charset.empty())
                charset = m_options.subtitle_charset;
            format->streams[stream_index]->discard = AVDISCARD_DEFAULT;
            ret =
                LoadTextSubtitleStream(format, stream_index, charset, CurrentSubtitleStyle(), m_subtitle_decoder.Ass());
            if (ret >= 0) {
                // The whole file now lives in the libass track; nothing more is read from it.
                m_subtitle_stream_index = -1;
                m_subtitle_position = position;
            }
        } else if (ret >= 0) {
            file.Close();
            // A bitmap stream is decoded as it plays: the file stays open beside the main input.
            ret = m_subtitle_input.OpenInput(path, nullptr, nullptr);
            if (ret >= 0) ret = m_subtitle_input.FindStreamInfo(nullptr);
            if (ret >= 0 && position < 0) {
                m_tracks.AddTracks(m_subtitle_input.Context(), path, m_options.track_word);
                position = PositionOfStream(m_tracks, listed, stream_index);
            }
            if (ret >= 0) ret = OpenTrack(position);
            if (ret >= 0) {
                AVStream* stream = m_subtitle_input.Context()->streams[stream_index];
                if (!std::isnan(clock)) {
                    const double file_time = std::max(clock - m_subtitle_file_origin, 0.0);
                    int64_t target =
                        av_rescale_q(static_cast<int64_t>(file_time * AV_TIME_BASE), AV_TIME_BASE_Q, stream->time_base);
                    if (target >= 0) {
                        m_subtitle_input.RequestSeek(target);
                        if (m_subtitle_input.SeekInput(stream_index) >= 0) m_subtitle_decoder.FlushForSeek();
                    }
                }
                m_external_subtitle = true;
                return 0;
            }
            m_subtitle_input.CloseInput();
        }
        if (ret >= 0) return 0;
        m_subtitle_file_origin = 0.0;
        m_tracks.Truncate(listed);
        m_subtitle_decoder.Close();
    }
    // The file failed: the subtitle shown before comes back at the same time.
    if (had_previous && previous < listed) {
        if (!previous_entry.file_path.empty()) {
            OpenExternalSubtitle(previous_entry.file_path, previous, -1);
        } else if (OpenTrack(previous) >= 0) {
            SeekRelative(0, clock);
        }
    }
    return ret;
}

double PelmoraEngine::MainStartTime() const
{
    const AVFormatContext* context = m_main_input.Context();
    return context && context->start_time != AV_NOPTS_VALUE ? static_cast<double>(context->start_time) / AV_TIME_BASE
                                                            : 0.0;
}

void PelmoraEngine::SetSubtitleCharset(bool detect, const std::string& charset)
{
    std::lock_guard lock(m_subtitle_input.Mutex());
    m_options.detect_subtitle_charset = detect;
    m_options.subtitle_charset = detect ? std::string() : charset;
}

void PelmoraEngine::SetSubtitleStyle(const SubtitleStyle& style)
{
    {
        std::lock_guard lock(m_subtitle_style_mutex);
        m_subtitle_style = style;
    }
    m_subtitle_decoder.Ass().ApplyStyle(style);
    // Events of a file were styled when they were read: read them again.
    CStreamList current;
    if (m_tracks.Get(m_subtitle_position, &current) && !current.file_path.empty())
        OpenExternalSubtitle(current.file_path, m_subtitle_position, -1);
    RequestRedraw();
}

SubtitleStyle PelmoraEngine::CurrentSubtitleStyle() const
{
    std::lock_guard lock(m_subtitle_style_mutex);
    return m_subtitle_style;
}

}  // namespace MediaPlayer
