// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing the streams at opening, and opening and closing tracks.
#include <sstream>
#include <strings.h>

#include <SDL.h>

#include "engine/pelmora_engine.h"
#include "media/sub_text_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
}

namespace MediaPlayer {

namespace {

// Longest wait of the sound for the first picture (slow network inputs, undecodable video).
constexpr double kAudioStartHoldLimit = 1.0;

// FindBestStream returns this when no stream of the type exists or the wanted index does not fit;
// ChooseStreams then retries without the wanted index.
constexpr int kErrorStreamNotFound = AVERROR_STREAM_NOT_FOUND;

// Splits a comma list and trims spaces and tabs, e.g. "en, fr ,,de" gives en, fr, de; empty and
// blank items are dropped.
std::vector<std::string> SplitLanguages(const std::string& text)
{
    std::vector<std::string> languages;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ',')) {
        size_t first = item.find_first_not_of(" \t");
        size_t last = item.find_last_not_of(" \t");
        if (first != std::string::npos) languages.push_back(item.substr(first, last - first + 1));
    }
    return languages;
}

struct DictionaryDeleter {
    void operator()(AVDictionary* d) const { av_dict_free(&d); }
};

}  // namespace

// Tries each preferred language in order, so the list's order wins over the tracks' order:
// "fra,eng" with eng at 1 and fra at 2 opens 2. Only tracks of the main input are matched,
// ignoring case; with no match the stream the chooser picked is opened.
int PelmoraEngine::OpenEntryOfStream(int media_type, int stream_index, const std::string& languages)
{
    if (!languages.empty()) {
        auto entries = m_tracks.Snapshot();
        for (const auto& language : SplitLanguages(languages)) {
            for (size_t i = 0; i < entries.size(); ++i) {
                if (entries[i].media_type == media_type && entries[i].file_path.empty() &&
                    strcasecmp(entries[i].language.c_str(), language.c_str()) == 0)
                    return OpenTrack(static_cast<int>(i));
            }
        }
    }
    return OpenTrack(m_tracks.FindMainStream(stream_index));
}

void PelmoraEngine::ChooseStreams()
{
    int video = -1, audio = -1, subtitle = -1;
    if (!m_options.video_disabled) {
        // A wanted index that gives no stream falls back to the best stream of any index.
        video = m_main_input.FindBestStream(AVMEDIA_TYPE_VIDEO, m_options.wanted_video, -1);
        if (video == kErrorStreamNotFound) video = m_main_input.FindBestStream(AVMEDIA_TYPE_VIDEO, -1, -1);
    }
    if (!m_options.audio_disabled) {
        // The chosen video, when there is one, is the related stream for the audio choice.
        int related = video == kErrorStreamNotFound ? -1 : video;
        audio = m_main_input.FindBestStream(AVMEDIA_TYPE_AUDIO, m_options.wanted_audio, related);
        if (audio == kErrorStreamNotFound) audio = m_main_input.FindBestStream(AVMEDIA_TYPE_AUDIO, -1, related);
    }
    // A camera without sound of its own plays the microphone chosen with it.
    const int microphone = audio < 0 && m_sound_input.Opened()
                               ? SoundTrackPosition(m_sound_input.FindBestStream(AVMEDIA_TYPE_AUDIO, -1, -1))
                               : -1;
    if (!m_options.video_disabled && !m_options.subtitles_disabled)
        subtitle =
            m_main_input.FindBestStream(AVMEDIA_TYPE_SUBTITLE, m_options.wanted_subtitle, audio >= 0 ? audio : video);
    // Left at -1, so that after the video opens the code below can tell whether anything set it
    // meanwhile.
    m_show_mode = -1;

    // Sound waits for the first picture when there will be one to show, and the pictures after it
    // wait for the sound.
    const bool start_together = (audio >= 0 || microphone >= 0) && video >= 0 && !m_options.display_disabled &&
                                !(m_main_input.Context()->streams[video]->disposition & AV_DISPOSITION_ATTACHED_PIC);
    // The sound holds at most kAudioStartHoldLimit seconds from now.
    if (start_together) m_audio_start_hold = Now() + kAudioStartHoldLimit;
    m_sound_wait_until = 0;
    m_sound_clock_sets = 0;
    m_pictures_wait_for_sound = start_together;
    if (microphone >= 0) {
        OpenTrack(microphone);
    } else if (audio < 0) {
        m_sync_type = 1;
    } else {
        // Language preferences apply only when no stream index was asked for.
        OpenEntryOfStream(kTrackAudio, audio,
                          m_options.wanted_audio == -1 ? m_options.preferred_audio_languages : std::string());
    }
    int video_result = -1;
    if (video >= 0) video_result = OpenTrack(m_tracks.FindMainStream(video));
    // With no video, or one that failed to open, the hold and the wait are dropped, as no picture
    // will come.
    if (video_result < 0) {
        m_audio_start_hold = 0.0;
        m_pictures_wait_for_sound = false;
    }
    // Pictures give show mode 0, otherwise the user's visual mode.
    if (m_show_mode == -1) m_show_mode = video_result >= 0 ? 0 : m_options.visual_mode;
    if (subtitle >= 0) {
        OpenEntryOfStream(kTrackSubtitle, subtitle,
                          m_options.wanted_subtitle == -1 ? m_options.preferred_subtitle_languages : std::string());
    }
}

// Opens the decoder for one track-list position and starts its thread; returns a negative value on
// failure. The loop runs again only when the decoder fails to open in hardware mode 1 or 2, which
// drops to mode 0.
int PelmoraEngine::OpenTrack(int position)
{
    CStreamList entry;
    if (!m_tracks.Get(position, &entry)) return -1;
    Demuxer& input = InputOf(entry);
    AVFormatContext* format = input.Context();
    if (!format || entry.stream_index < 0 || entry.stream_index >= static_cast<int>(format->nb_streams)) return -1;
    AVStream* stream = format->streams[entry.stream_index];

    Decoder* decoder;
    int capacity;
    bool keep_last;
    switch (stream->codecpar->codec_type) {
        case AVMEDIA_TYPE_AUDIO:
            // The third value is passed to Decoder::Init as its capacity, and keep_last as its
            // last argument.
            decoder = &m_audio_decoder, capacity = 9, keep_last = true;
            break;
        case AVMEDIA_TYPE_SUBTITLE:
            decoder = &m_subtitle_decoder, capacity = 16, keep_last = false;
            break;
        case AVMEDIA_TYPE_VIDEO:
            decoder = &m_video_decoder, capacity = 3, keep_last = true;
            break;
        default:
            return -1;
    }
    int lowres = m_options.lowres ? 1 : 0;
    for (;;) {
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        if (!codec) {
            av_log(nullptr, AV_LOG_WARNING, "No decoder could be found for codec %s\n",
                   avcodec_get_name(stream->codecpar->codec_id));
            return AVERROR(EINVAL);
        }
        if (lowres > codec->max_lowres) {
            av_log(nullptr, AV_LOG_WARNING, "The maximum value for lowres supported by the decoder is %d\n",
                   codec->max_lowres);
            // E.g. lowres 1 with a decoder whose max_lowres is 0 gives 0.
            lowres = codec->max_lowres;
        }
        AVDictionary* raw = nullptr;
        av_dict_set(&raw, "threads", "auto", 0);
        if (lowres) av_dict_set_int(&raw, "lowres", lowres, 0);
        // Owned from here on, so every return below frees the dictionary.
        std::unique_ptr<AVDictionary, DictionaryDeleter> options(raw);
        m_tracks.Update(position, [&](CStreamList& e) { e.codec_name = codec->name; });

        // Each pass hands Init a new context, so a retry does not reuse the failed one.
        if (!decoder->Init(avcodec_alloc_context3(nullptr), &m_continue_read, capacity, keep_last))
            return AVERROR(ENOMEM);
        AVCodecContext* context = decoder->Context();
        int ret = avcodec_parameters_to_context(context, stream->codecpar);
        if (ret < 0) return ret;
        if (context->codec_type == AVMEDIA_TYPE_VIDEO) {
            // A video stream without a size is refused.
            if (context->width < 1 || context->height < 1) return -1;
            // Whatever Setup returns, the stream opens (in software when no device fits).
            decoder->HwAccel().SetMode(m_options.hwaccel_mode);
            decoder->HwAccel().Setup(context, codec);
        }
        context->codec_id = codec->id;
        context->lowres = lowres;
        if (m_options.fast_decoding) context->flags2 |= AV_CODEC_FLAG2_FAST;
        context->pkt_timebase = stream->time_base;
        const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec->id);
        if (descriptor && (descriptor->props & AV_CODEC_PROP_TEXT_SUB)) {
            if (input.Opened() && !m_options.subtitle_charset.empty())
                av_dict_set(&raw, "sub_charenc", m_options.subtitle_charset.c_str(), 0);
            av_dict_set(&raw, "sub_text_format", "ass", 0);
        }
        // avcodec_open2 may replace the dictionary with one holding the options it did not use, so
        // it is released for the call and taken back after it.
        raw = options.release();
        ret = avcodec_open2(context, codec, &raw);
        options.reset(raw);
        if (ret < 0) {
            // The user's hardware mode is set to 0 for this and later opens; as mode 0 does not
            // match, a second failure is returned.
            if (context->codec_type == AVMEDIA_TYPE_VIDEO &&
                (m_options.hwaccel_mode == 1 || m_options.hwaccel_mode == 2)) {
                m_options.hwaccel_mode = 0;
                decoder->HwAccel().Reset();
                continue;
            }
            return ret;
        }
        // Any option the decoder did not use fails the open.
        if (const AVDictionaryEntry* left = av_dict_get(options.get(), "", nullptr, AV_DICT_IGNORE_SUFFIX)) {
            av_log(nullptr, AV_LOG_ERROR, "Option %s not found.\n", left->key);
            return AVERROR_OPTION_NOT_FOUND;
        }
        break;
    }
    AVCodecContext* context = decoder->Context();
    // Text subtitles are drawn by libass from the events the subtitle thread hands it.
    if (IsTextSubtitleCodec(context->codec_id)) {
        SetUpAssForStream(m_subtitle_decoder.Ass(), format, context, CurrentSubtitleStyle());
        // A local file is read whole beside playback, so that a seek finds the lines it lands in.
        if (entry.file_path.empty() && (m_input.kind == InputKind::kLocal || m_input.kind == InputKind::kFile)) {
            std::optional<std::string> charset;
            if (!m_options.subtitle_charset.empty()) charset = m_options.subtitle_charset;
            m_subtitle_decoder.StartPreload(InputAddress(), entry.stream_index, charset);
        }
    }
    decoder->SetReorderMode(m_options.reorder_pts);
    m_eof = false;
    // The demuxer now passes this stream's packets on.
    stream->discard = AVDISCARD_DEFAULT;
    const int ret = StartDecoderFor(entry, stream, context, position);
    // A bitmap track of a local file is indexed beside playback, so that a seek finds the picture
    // that began before where it lands.
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(context->codec_id);
    if (ret >= 0 && descriptor && (descriptor->props & AV_CODEC_PROP_BITMAP_SUB) && entry.file_path.empty() &&
        (m_input.kind == InputKind::kLocal || m_input.kind == InputKind::kFile)) {
        // When the index catches up, the read thread is flagged and woken.
        m_subtitle_decoder.BitmapIndex().Start(InputAddress(), entry.stream_index, context->codec_id, [this] {
            m_bitmap_catch_up = true;
            WakeReadThread();
        });
    }
    return ret;
}

// Records the opened stream in the engine's fields, then starts the decoder thread for its type.
// Audio also opens the output path and unpauses the audio device; video records its size and pixel
// format in the track list.
int PelmoraEngine::StartDecoderFor(const CStreamList& entry, AVStream* stream, AVCodecContext* context, int position)
{
    switch (context->codec_type) {
        case AVMEDIA_TYPE_AUDIO: {
            int ret = OpenAudioPath(context, position);
            if (ret < 0) return ret;
            // The flag before the index: the readers read them in the other order.
            m_audio_from_sound = &InputOf(entry) == &m_sound_input;
            m_audio_stream = stream;
            m_audio_stream_index = entry.stream_index;
            m_audio_position = position;
            const AVInputFormat* format = InputOf(entry).Context()->iformat;
            // For formats that cannot search for a position and have no read_seek, the decoder
            // gets the stream's start pts, shifted by the same offset SoundReadLoop adds to
            // microphone packets.
            if ((format->flags & (AVFMT_NOBINSEARCH | AVFMT_NOGENSEARCH | AVFMT_NO_BYTE_SEEK)) && !format->read_seek)
                m_audio_decoder.SetStartPts(
                    stream->start_time == AV_NOPTS_VALUE || !m_audio_from_sound
                        ? stream->start_time
                        : stream->start_time + av_rescale_q(m_sound_offset_us, AV_TIME_BASE_Q, stream->time_base),
                    stream->time_base);
            m_audio_thread_ended = false;
            // The wrapper marks the audio thread as ended whatever it returns.
            ret = m_audio_decoder.StartThread([this] {
                const int result = AudioThread();
                m_audio_thread_ended = true;
                return result;
            });
            if (ret < 0) return ret;
            SDL_PauseAudioDevice(m_audio_device, 0);
            return 0;
        }
        case AVMEDIA_TYPE_SUBTITLE:
            m_subtitle_stream = stream;
            m_subtitle_stream_index = entry.stream_index;
            m_subtitle_position = position;
            return m_subtitle_decoder.StartThread([this] { return SubtitleThread(); });
        case AVMEDIA_TYPE_VIDEO: {
            m_tracks.Update(position, [&](CStreamList& e) {
                e.width = context->width;
                e.height = context->height;
                e.pixel_format = context->pix_fmt;
            });
            m_video_stream = stream;
            m_video_stream_index = entry.stream_index;
            m_video_position = position;
            int ret = m_video_decoder.StartThread([this] { return VideoThread(); });
            m_queue_attachments = true;
            if (context->active_thread_type == FF_THREAD_FRAME)
                av_log(nullptr, AV_LOG_INFO, "using frame thread mode with %d threads\n", context->thread_count);
            else if (context->active_thread_type == FF_THREAD_SLICE)
                av_log(nullptr, AV_LOG_INFO, "using slice thread mode with %d threads\n", context->thread_count);
            else if (context->active_thread_type)
                av_log(nullptr, AV_LOG_INFO, "using unknown thread mode with %d threads\n", context->thread_count);
            else if (context->thread_count > 1)
                av_log(nullptr, AV_LOG_INFO, "failed to enable threaded decoding\n");
            return ret;
        }
        default:
            return -1;
    }
}

// Stops the decoder of the track at this position and resets the engine's fields for its type. Its
// stream is then set to be discarded, unless the secondary subtitle shows it or the recorder keeps
// it.
void PelmoraEngine::CloseTrackAt(int position)
{
    CStreamList entry;
    if (!m_tracks.Get(position, &entry)) return;
    switch (entry.media_type) {
        // The index goes before the stream: the read thread reads them in the other order.
        case kTrackVideo:
            m_video_decoder.Destroy();
            m_video_decoder.HwAccel().Reset();
            m_video_stream_index = -1;
            m_video_stream = nullptr;
            m_video_position = -1;
            break;
        case kTrackAudio:
            CloseAudioPath();
            m_audio_stream_index = -1;
            m_audio_stream = nullptr;
            m_audio_position = -1;
            m_audio_from_sound = false;
            break;
        case kTrackSubtitle: {
            m_subtitle_decoder.Close();
            // Under the file's lock, so that CarryOutSeek, looking again under the same lock, sees
            // the file closed.
            std::lock_guard lock(m_subtitle_input.Mutex());
            m_external_subtitle = false;
            m_subtitle_input.CloseInput();
            // A charset belongs to the closed track; the next track starts without it.
            m_options.subtitle_charset.clear();
            m_subtitle_stream_index = -1;
            m_subtitle_stream = nullptr;
            m_subtitle_file_origin = 0.0;
            m_subtitle_position = -1;
            break;
        }
        default:
            return;
    }
    Demuxer& input = InputOf(entry);
    AVFormatContext* format = input.Context();
    // A stream the secondary subtitle shows, or a track the recording keeps, is still read.
    const bool secondary = entry.file_path.empty() && entry.stream_index == m_secondary_stream_index;
    const bool recorded = entry.file_path.empty() && m_recorder.Records(entry.stream_index);
    if (format && entry.stream_index >= 0 && entry.stream_index < static_cast<int>(format->nb_streams) && !secondary &&
        !recorded)
        format->streams[entry.stream_index]->discard = AVDISCARD_ALL;
}

// The filter-reconfigure flags are set even when no track of the type was open.
void PelmoraEngine::CloseTrack(int media_type)
{
    int position = CurrentTrack(media_type);
    if (position >= 0) CloseTrackAt(position);
    // While paused no new picture comes: redraw the one on screen without the closed subtitle.
    if (position >= 0 && media_type == kTrackSubtitle) RequestRedraw();
    {
        std::lock_guard lock(m_audio_filter_mutex);
        m_audio_reconfigure = true;
    }
    std::lock_guard lock(m_video_filter_mutex);
    m_video_reconfigure = true;
}

// Returns false for the track already open or one that fails to open. The clock is read before
// closing, so the zero-step seek refills the new track from where playback stood, and
// m_seek_for_switch tells CarryOutSeek's recorder call that the seek came from a switch.
bool PelmoraEngine::SwitchTrack(int media_type, int position)
{
    if (position == CurrentTrack(media_type)) return false;
    double clock = MasterClock();
    CloseTrack(media_type);
    m_subtitle_texture.Release();
    if (OpenTrack(position) >= 0) {
        m_seek_for_switch = true;
        SeekRelative(0, clock);
        return true;
    }
    // A failed video switch leaves no pictures: the visualisation takes over.
    if (media_type == kTrackVideo && !m_video_stream) {
        m_show_mode = m_options.visual_mode;
        RequestRedraw();
    }
    return false;
}

// Decodes subtitles into the subtitle frame queue; the overlay consumes them.
int PelmoraEngine::SubtitleThread()
{
    // Ends when the frame queue gives no slot or the decoder returns an error.
    for (;;) {
        FFFrame* slot = m_subtitle_decoder.Frames().PeekWritable();
        if (!slot) return 0;
        int got = m_subtitle_decoder.DecodeFrame(nullptr, &slot->subtitle);
        if (got < 0) return 0;
        // Format 0 is a bitmap subtitle: queued with pts in seconds plus the file's origin, e.g.
        // 5,000,000 with origin 2.0 gives 7.0 s. Other decoded subtitles go to libass and their
        // slot is freed.
        if (got && slot->subtitle.format == 0) {
            slot->pts =
                (slot->subtitle.pts != AV_NOPTS_VALUE ? slot->subtitle.pts / static_cast<double>(AV_TIME_BASE) : 0) +
                m_subtitle_file_origin;
            slot->serial = m_subtitle_decoder.PacketSerial();
            slot->width = m_subtitle_decoder.Context()->width;
            slot->height = m_subtitle_decoder.Context()->height;
            slot->uploaded = false;
            m_subtitle_decoder.Frames().Push();
        } else if (got) {
            m_subtitle_decoder.ProcessDecoded(slot->subtitle);
            avsubtitle_free(&slot->subtitle);
        }
    }
}

}  // namespace MediaPlayer
