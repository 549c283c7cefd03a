// SPDX-License-Identifier: GPL-3.0-or-later
// The read thread: opens the input, chooses the streams and reads packets into the queues.
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>
#include <strings.h>
#include <system_error>

#include "engine/pelmora_engine.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace MediaPlayer {

namespace {

constexpr int kMaxQueueBytes = 15 * 1024 * 1024;

struct DictionaryDeleter {
    void operator()(AVDictionary* d) const { av_dict_free(&d); }
};

}  // namespace

int PelmoraEngine::ReadThread()
{
    int ret = OpenMainInput();
    if (ret >= 0) ret = ReadLoop();
    return FinishReadThread(ret);
}

int PelmoraEngine::FinishReadThread(int result)
{
    // The second argument carries the result, so a failure is not taken for the end of the input.
    if (!(m_state & kStateClosing)) m_messages.Post(kMsgEnded, 1, result);
    std::unique_lock lock(m_refresh_mutex);
    m_refresh_done.wait(lock, [this] { return !m_refresh_in_progress; });
    return result;
}

bool PelmoraEngine::ResolveVideoSite()
{
    std::string address = InputAddress();
    if (m_input.kind != InputKind::kNetwork) return true;
    auto id = MatchVideoSite(address);
    if (!id) return true;
    auto video = m_resolver.Resolve(*id, m_options.video_site, m_main_input.AbortFlag());
    if (!video) return true;
    std::lock_guard lock(m_info_mutex);
    m_title = video->title;
    m_input.address = video->address;
    return !video->address.empty();
}

int PelmoraEngine::OpenMainInput()
{
    if (!ResolveVideoSite()) return AVERROR(EFAULT);
    std::string address = InputAddress();

    AVDictionary* raw_options = nullptr;
    for (const auto& [key, value] : m_options.format_options) av_dict_set(&raw_options, key.c_str(), value.c_str(), 0);
    bool scan_all_pmts_added = false;
    if (!av_dict_get(raw_options, "scan_all_pmts", nullptr, AV_DICT_MATCH_CASE)) {
        av_dict_set(&raw_options, "scan_all_pmts", "1", AV_DICT_DONT_OVERWRITE);
        scan_all_pmts_added = true;
    }
    // Each reader gets the time-out under its own name: one it does not take is a left-over option.
    const char* timeout_option = NetworkTimeoutOption(address);
    if (m_input.kind == InputKind::kNetwork && m_options.network_timeout_us > 0 && timeout_option &&
        !av_dict_get(raw_options, timeout_option, nullptr, 0))
        av_dict_set_int(&raw_options, timeout_option, m_options.network_timeout_us, 0);
    if (!strncasecmp(address.c_str(), "rtmp", 4)) {
        av_log(nullptr, AV_LOG_WARNING, "remove 'timeout' option for rtmp.\n");
        av_dict_set(&raw_options, "timeout", nullptr, 0);
    } else if (!strncasecmp(address.c_str(), "rtsp", 4)) {
        av_log(nullptr, AV_LOG_WARNING, "remove 'listen_timeout' option for rtsp.\n");
        av_dict_set(&raw_options, "listen_timeout", nullptr, 0);
    }
    int ret = m_main_input.OpenInput(address, m_input_format, &raw_options);
    std::unique_ptr<AVDictionary, DictionaryDeleter> options(raw_options);
    if (ret < 0) {
        // FFmpeg gives an unknown host as an I/O error: tell it apart, since the user can mend it.
        if (ret == AVERROR(EIO) && m_input.kind == InputKind::kNetwork && !m_main_input.Aborted() &&
            !HostResolves(address)) {
            av_log(nullptr, AV_LOG_ERROR, "%s: Server not found\n", address.c_str());
            return kErrorHostNotFound;
        }
        return ret;
    }
    m_messages.Post(kMsgInputOpened);

    raw_options = options.release();
    if (scan_all_pmts_added) av_dict_set(&raw_options, "scan_all_pmts", nullptr, AV_DICT_MATCH_CASE);
    options.reset(raw_options);
    if (const AVDictionaryEntry* left = av_dict_get(options.get(), "", nullptr, AV_DICT_IGNORE_SUFFIX)) {
        av_log(nullptr, AV_LOG_ERROR, "Option %s not found.\n", left->key);
        return AVERROR_OPTION_NOT_FOUND;
    }

    AVFormatContext* context = m_main_input.Context();
    if (m_options.generate_pts) context->flags |= AVFMT_FLAG_GENPTS;
    av_format_inject_global_side_data(context);
    if (m_options.find_stream_info && (ret = ProbeStreams()) < 0) return ret;
    if (context->pb) context->pb->eof_reached = 0;
    m_max_frame_duration = (context->iformat->flags & AVFMT_TS_DISCONT) ? 10.0 : 3600.0;
    {
        std::lock_guard lock(m_info_mutex);
        const AVDictionaryEntry* title = av_dict_get(context->metadata, "title", nullptr, 0);
        if (m_title.empty() && title && title->value) m_title = title->value;
    }
    if (context->duration != AV_NOPTS_VALUE) {
        m_duration = context->duration;
        m_duration_seconds = context->duration / 1000000;
        int64_t start = m_options.start_time;
        // No resume on an input that cannot seek: reading would not get there.
        if (start != AV_NOPTS_VALUE && start > 0 && start < context->duration && CanSeek()) {
            int64_t target = m_main_input.AbsoluteTarget(start);
            if (target >= 0) RequestSeekTarget(target);
        }
    }
    m_options.start_time = AV_NOPTS_VALUE;
    m_realtime = m_main_input.IsRealtime();
    av_dump_format(context, 0, address.c_str(), 0);
    m_tracks.AddTracks(context, "", m_options.track_word);
    PublishOverview();
    OpenSoundInput();

    ChooseStreams();
    if (m_video_stream_index < 0 && m_audio_stream_index < 0) {
        av_log(nullptr, AV_LOG_FATAL, "Failed to open file '%s' or configure filtergraph\n", address.c_str());
        return -1;
    }
    try {
        m_refresh_thread = std::thread([this] { RefreshTimerThread(); });
    } catch (const std::system_error&) {
        av_log(nullptr, AV_LOG_FATAL, "Cannot create refresh thread!\n");
        return AVERROR(ENOMEM);
    }
    m_state |= kStatePlaying;
    if (m_video_stream_index < 0) m_force_refresh = true;  // the first idle picture or visualisation
    m_messages.Post(kMsgPlaying);
    m_playing_announced = true;
    if (m_options.subtitle_search && m_options.subtitle_search_mode != 0 && m_video_stream_index >= 0 &&
        m_input.kind != InputKind::kNetwork) {
        try {
            m_search_thread = std::thread([this] { FindExternalSubtitles(); });
        } catch (const std::system_error&) {
            av_log(nullptr, AV_LOG_ERROR, "Cannot create subtitle search thread!\n");
        }
    }
    m_infinite_buffer = m_options.infinite_buffer;
    if (m_infinite_buffer < 0 && m_realtime) m_infinite_buffer = 1;
    StartSoundReader();
    return 0;
}

int PelmoraEngine::ProbeStreams()
{
    AVFormatContext* context = m_main_input.Context();
    // One (empty) dictionary per stream: the engine has no codec options of its own.
    std::vector<AVDictionary*> per_stream(context->nb_streams, nullptr);
    int ret = m_main_input.FindStreamInfo(per_stream.empty() ? nullptr : per_stream.data());
    for (auto*& d : per_stream) av_dict_free(&d);
    return ret;
}

bool PelmoraEngine::WaitForMore(int ms)
{
    std::unique_lock lock(m_continue_read_mutex);
    return m_continue_read.wait_for(lock, std::chrono::milliseconds(ms)) == std::cv_status::no_timeout;
}

// Paused with full queues (or at the end) nothing changes until resume, a seek or the close: the
// read thread sleeps without a time-out instead of looking again every 10 ms.
void PelmoraEngine::WaitWhilePaused()
{
    std::unique_lock lock(m_continue_read_mutex);
    m_continue_read.wait(lock, [this] {
        return m_read_woken || !m_paused || (m_state & kStateSeekPending) || m_main_input.Aborted() ||
               m_queue_attachments;
    });
    m_read_woken = false;
}

void PelmoraEngine::WakeReadThread()
{
    {
        std::lock_guard lock(m_continue_read_mutex);
        m_read_woken = true;
    }
    m_continue_read.notify_all();
}

bool PelmoraEngine::PlaybackDrained()
{
    auto drained = [](const std::atomic<AVStream*>& stream, Decoder& decoder) {
        return !stream || (decoder.Finished() == decoder.Packets().Serial() && decoder.Frames().Remaining() == 0);
    };
    return drained(m_audio_stream, m_audio_decoder) && drained(m_video_stream, m_video_decoder);
}

void PelmoraEngine::PublishOverview()
{
    auto overview = std::make_shared<const InputOverview>(InputOverview::Of(m_main_input.Context()));
    std::lock_guard lock(m_info_mutex);
    m_overview = std::move(overview);
}

std::shared_ptr<const InputOverview> PelmoraEngine::Overview() const
{
    std::lock_guard lock(m_info_mutex);
    return m_overview;
}

// The end of an input from which nothing was shown or heard, although it has pictures or sound, is
// a failure (a header without data, a track whose every frame the decoder refuses), said with the
// decoder's last error. An input that holds nothing (an empty WAV) just ends.
int PelmoraEngine::EndOfInputResult() const
{
    const AVStream* video = m_video_stream;
    const bool has_video = video && !(video->disposition & AV_DISPOSITION_ATTACHED_PIC);
    const bool has_audio = m_audio_stream != nullptr;
    if (!has_video && !has_audio) return AVERROR_EOF;
    if (has_video && m_stats.shown + m_stats.dropped > 0) return AVERROR_EOF;
    if (has_audio && m_stats.audio_played > 0) return AVERROR_EOF;
    const int video_error = has_video ? m_video_decoder.LastError() : 0;
    const int audio_error = has_audio ? m_audio_decoder.LastError() : 0;
    const int64_t packets = m_stats.packets_queued[kTrackVideo] + m_stats.packets_queued[kTrackAudio];
    const AVFormatContext* context = m_main_input.Context();
    const bool declares_time = context && context->duration != AV_NOPTS_VALUE && context->duration > 0;
    if (!video_error && !audio_error && packets == 0 && !declares_time) return AVERROR_EOF;
    const int error = video_error ? video_error : audio_error ? audio_error : AVERROR_INVALIDDATA;
    av_log(nullptr, AV_LOG_ERROR, "Nothing could be played from the input\n");
    return error;
}

int PelmoraEngine::ReadOnePacket(AVPacket* packet)
{
    AVFormatContext* context = m_main_input.Context();
    int ret = m_main_input.ReadPacket(packet);
    // A stream or program found while reading (a PMT that changed) is published for the other threads.
    if (std::shared_ptr<const InputOverview> seen = Overview(); seen && !seen->SameShape(context)) PublishOverview();
    if (ret < 0) {
        if ((ret == AVERROR_EOF || (context->pb && avio_feof(context->pb))) && !m_eof) {
            if (m_video_stream_index >= 0) m_video_decoder.Packets().PutNullPacket(m_video_stream_index);
            if (m_audio_stream_index >= 0 && !m_audio_from_sound)
                m_audio_decoder.Packets().PutNullPacket(m_audio_stream_index);
            if (m_subtitle_stream_index >= 0 && !m_external_subtitle)
                m_subtitle_decoder.Packets().PutNullPacket(m_subtitle_stream_index);
            m_eof = true;
        }
        return ret;
    }
    m_eof = false;
    int index = packet->stream_index;
    NoteReadPacket(*packet, *context->streams[index]);
    auto note_queued = [&](int type) {
        ++m_stats.packets_queued[type];
        if (m_seek_was_made && packet->pts != AV_NOPTS_VALUE && type != kTrackSubtitle) {
            m_seek_was_made = false;
            m_stats.first_packet_after_seek_us =
                av_rescale_q(packet->pts, context->streams[index]->time_base, AVRational{1, 1000000});
        }
    };
    // Track switching clears the index before the stream: read in the other order, a matching
    // index always comes with its stream.
    const int video_index = m_video_stream_index;
    AVStream* video = m_video_stream;
    // The index first: a sound track of the microphone's input sets its flag before the index.
    if (index == m_audio_stream_index && !m_audio_from_sound) {
        note_queued(kTrackAudio);
        // Before the queue, which takes the packet's data away.
        if (m_recorder.Recording()) m_recorder.WritePacket(packet);
        m_audio_decoder.Packets().Put(packet);
    } else if (index == video_index && video && !(video->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
        note_queued(kTrackVideo);
        if (m_recorder.Recording()) m_recorder.WritePacket(packet);
        m_video_decoder.Packets().Put(packet);
    } else if (index == m_subtitle_stream_index && !m_external_subtitle) {
        if (index == m_secondary_stream_index) DecodeSecondaryPacket(packet);
        note_queued(kTrackSubtitle);
        if (m_recorder.Recording()) m_recorder.WritePacket(packet);
        if (IndexedBitmapPacket(*packet, *context->streams[index]))
            av_packet_unref(packet);  // given to the decoder from the index already
        else
            m_subtitle_decoder.Packets().Put(packet);
    } else if (index == m_secondary_stream_index) {
        DecodeSecondaryPacket(packet);
        av_packet_unref(packet);
    } else {
        // A track that is not played is read while a recording keeps it.
        if (m_recorder.Recording()) m_recorder.WritePacket(packet);
        av_packet_unref(packet);
    }
    return 0;
}

int PelmoraEngine::ReadLoop()
{
    AVFormatContext* context = m_main_input.Context();
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
    if (!packet) return AVERROR(ENOMEM);
    for (;;) {
        if (m_main_input.Aborted()) return 0;
        if (m_paused != m_last_paused) {
            m_last_paused = m_paused;
            if (m_last_paused)
                m_pause_result = m_main_input.PauseInput();
            else
                m_main_input.PlayInput();
        }
        // Paused network streams that would otherwise keep buffering send nothing.
        if (m_paused && (!strcmp(context->iformat->name, "rtsp") ||
                         (context->pb && context->url && !strncmp(context->url, "mmsh:", 5)))) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        CheckAbLoop(false);
        if (m_state & kStateSeekPending) CarryOutSeek();
        if (m_bitmap_catch_up.exchange(false)) CatchUpBitmapSubtitle();
        if (m_recorder.Recording()) m_recorder.WriteDue(RecordingPosition());
        if (m_queue_attachments.exchange(false)) {
            AVStream* video = m_video_stream;
            if (video && (video->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
                AVPacket* copy = av_packet_alloc();
                int ret = copy ? av_packet_ref(copy, &video->attached_pic) : AVERROR(ENOMEM);
                if (ret < 0) {
                    av_packet_free(&copy);
                    return ret;
                }
                ++m_stats.packets_queued[kTrackVideo];
                m_video_decoder.Packets().Put(copy);
                av_packet_free(&copy);
                m_video_decoder.Packets().PutNullPacket(m_video_stream_index);
            }
        }
        if (m_infinite_buffer < 1) {
            int bytes = m_audio_decoder.Packets().Size() + m_video_decoder.Packets().Size() +
                        m_subtitle_decoder.Packets().Size();
            if (bytes > kMaxQueueBytes ||
                ((m_audio_from_sound ||
                  m_audio_decoder.Packets().HasEnoughPackets(m_audio_stream, m_audio_stream_index)) &&
                 m_video_decoder.Packets().HasEnoughPackets(m_video_stream, m_video_stream_index) &&
                 m_subtitle_decoder.Packets().HasEnoughPackets(m_subtitle_stream, m_subtitle_stream_index))) {
                // Every queue holds enough (a second, or 25 packets). Sound alone drains it at play
                // speed: looking again every 100 ms instead of 10 saves wake-ups, and an emptied
                // queue wakes this thread at once anyway.
                if (m_paused)
                    WaitWhilePaused();
                else
                    WaitForMore(m_video_stream && !HasAttachedPicture() ? 10 : 100);
                continue;
            }
        }
        if (!m_paused && PlaybackDrained()) {
            if (CheckAbLoop(true)) continue;
            if (m_options.loop && LoopToStart()) continue;
            if (m_options.end_at_eof) return EndOfInputResult();
        }
        if (m_external_subtitle) {
            std::lock_guard lock(m_subtitle_input.Mutex());
            if (!m_subtitle_input.Aborted() && m_subtitle_input.Opened()) {
                if (m_subtitle_input.ReadPacket(packet.get()) >= 0) {
                    if (packet->stream_index == m_subtitle_stream_index)
                        m_subtitle_decoder.Packets().Put(packet.get());
                    else
                        av_packet_unref(packet.get());
                }
            }
        }
        if (ReadOnePacket(packet.get()) >= 0) continue;
        // A stream that broke off is an error, not an end.
        if (context->pb && context->pb->error) return context->pb->error;
        if (m_paused)
            WaitWhilePaused();
        else
            WaitForMore(10);
    }
}

}  // namespace MediaPlayer
