// SPDX-License-Identifier: GPL-3.0-or-later
// Recording of the played streams into a file: container by codec, stream map, time stamps.
#include "engine/recorder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "engine/demuxer.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
}

namespace MediaPlayer {

namespace {

struct ContainerRow {
    const char* muxer;
    const char* extension;
    int level_limit;
    std::vector<AVCodecID> codecs;
};

// Tried in this order. MP2 has its own row: the "mp3" muxer takes nothing but MP3.
const std::vector<ContainerRow>& Rows()
{
    static const std::vector<ContainerRow> rows = {
        {"mp2", "mp2", 1, {AV_CODEC_ID_MP2}},
        {"mp3", "mp3", 1, {AV_CODEC_ID_MP2, AV_CODEC_ID_MP3}},
        {"adts", "aac", 1, {AV_CODEC_ID_AAC}},
        {"ac3", "ac3", 1, {AV_CODEC_ID_AC3}},
        {"eac3", "eac3", 1, {AV_CODEC_ID_EAC3}},
        {"dts", "dts", 1, {AV_CODEC_ID_DTS}},
        {"wav",
         "wav",
         1,
         {AV_CODEC_ID_PCM_U8, AV_CODEC_ID_PCM_S16LE, AV_CODEC_ID_PCM_S24LE, AV_CODEC_ID_PCM_S32LE,
          AV_CODEC_ID_PCM_F32LE}},
        {"mov", "mov", 16, {AV_CODEC_ID_H263}},
        {"ogg",
         "ogg",
         2147483647,
         {AV_CODEC_ID_VORBIS, AV_CODEC_ID_SPEEX, AV_CODEC_ID_FLAC, AV_CODEC_ID_THEORA, AV_CODEC_ID_DIRAC,
          AV_CODEC_ID_OPUS}},
        {"asf",
         "asf",
         127,
         {AV_CODEC_ID_WMAV1, AV_CODEC_ID_WMAV2, AV_CODEC_ID_WMAPRO, AV_CODEC_ID_WMALOSSLESS, AV_CODEC_ID_WMAVOICE,
          AV_CODEC_ID_WMV1, AV_CODEC_ID_WMV2, AV_CODEC_ID_WMV3, AV_CODEC_ID_VC1, AV_CODEC_ID_MSMPEG4V3}},
        {"mp4",
         "mp4",
         2147483647,
         {AV_CODEC_ID_MP4ALS, AV_CODEC_ID_AC3, AV_CODEC_ID_EAC3, AV_CODEC_ID_DTS, AV_CODEC_ID_H264, AV_CODEC_ID_MPEG4,
          AV_CODEC_ID_HEVC, AV_CODEC_ID_AV1}},
        {"mpeg",
         "mpg",
         16,
         {AV_CODEC_ID_MPEG1VIDEO, AV_CODEC_ID_MPEG2VIDEO, AV_CODEC_ID_MP2, AV_CODEC_ID_PCM_DVD, AV_CODEC_ID_AC3,
          AV_CODEC_ID_DTS}},
        {"avi",
         "avi",
         100,
         {AV_CODEC_ID_MJPEG, AV_CODEC_ID_AC3, AV_CODEC_ID_MP2, AV_CODEC_ID_WMAV1, AV_CODEC_ID_WMAV2, AV_CODEC_ID_WMAPRO,
          AV_CODEC_ID_WMALOSSLESS, AV_CODEC_ID_PCM_U8, AV_CODEC_ID_PCM_S16LE, AV_CODEC_ID_PCM_S24LE,
          AV_CODEC_ID_MPEG4}},
        {"mpegts",
         "ts",
         8000,
         {AV_CODEC_ID_MPEG1VIDEO, AV_CODEC_ID_MPEG2VIDEO, AV_CODEC_ID_H264, AV_CODEC_ID_HEVC, AV_CODEC_ID_MP2,
          AV_CODEC_ID_PCM_DVD, AV_CODEC_ID_AC3, AV_CODEC_ID_DTS, AV_CODEC_ID_MP4ALS, AV_CODEC_ID_DVB_SUBTITLE,
          AV_CODEC_ID_DVB_TELETEXT}},
        {"webm", "webm", 32, {AV_CODEC_ID_VP8, AV_CODEC_ID_VP9, AV_CODEC_ID_VORBIS, AV_CODEC_ID_OPUS}},
        {"matroska",
         "mkv",
         32,
         {AV_CODEC_ID_H264, AV_CODEC_ID_HEVC, AV_CODEC_ID_VP8, AV_CODEC_ID_VP9, AV_CODEC_ID_MPEG4, AV_CODEC_ID_AC3,
          AV_CODEC_ID_MP4ALS, AV_CODEC_ID_OPUS, AV_CODEC_ID_VORBIS, AV_CODEC_ID_THEORA, AV_CODEC_ID_FLAC,
          AV_CODEC_ID_WAVPACK, AV_CODEC_ID_AV1}},
    };
    return rows;
}

// Long titles of live streams would exceed the file-name limit; cut on a character boundary.
constexpr size_t kMaxTitleBytes = 180;

// A stream's input time going back by more than this without a seek is a jump of the input's clock,
// not packets reordered around a seek.
constexpr int64_t kJumpBackUs = 1000000;

bool IsAudioOrVideo(int media_type)
{
    return media_type == AVMEDIA_TYPE_VIDEO || media_type == AVMEDIA_TYPE_AUDIO;
}

// Failures of the output itself, as opposed to a packet the muxer refuses.
bool OutputFailed(const AVFormatContext* output, int ret)
{
    if (output->pb && output->pb->error < 0) return true;
    return ret < 0 && output->pb &&
           (ret == AVERROR(EIO) || ret == AVERROR(ENOSPC) || ret == AVERROR(EDQUOT) || ret == AVERROR(EFBIG) ||
            ret == AVERROR(EPIPE) || ret == AVERROR(EROFS));
}

}  // namespace

Recorder::~Recorder()
{
    Stop();
}

RecordingContainer Recorder::ChooseContainer(const InputOverview& input)
{
    bool moving_video = false;
    for (const StreamOverview& stream : input.streams) {
        if (stream.media_type == AVMEDIA_TYPE_VIDEO && !(stream.disposition & AV_DISPOSITION_ATTACHED_PIC))
            moving_video = true;
    }
    for (const StreamOverview& stream : input.streams) {
        if (stream.media_type != AVMEDIA_TYPE_AUDIO && stream.media_type != AVMEDIA_TYPE_VIDEO) continue;
        if (!stream.parameters) continue;
        // An audio stream decides only when the input has no moving picture.
        if (stream.media_type == AVMEDIA_TYPE_AUDIO && moving_video) continue;
        for (const ContainerRow& row : Rows()) {
            if (stream.parameters->level > row.level_limit) continue;
            for (AVCodecID id : row.codecs) {
                if (id == stream.codec_id) return {row.muxer, row.extension};
            }
        }
    }
    return {};
}

RecordingContainer Recorder::ChooseContainer(const AVFormatContext* input)
{
    if (!input) return {};
    return ChooseContainer(InputOverview::Of(input));
}

const Recorder::InputStream* Recorder::Recorded(int input_index) const
{
    const auto found = m_stream_map.find(input_index);
    return found == m_stream_map.end() ? nullptr : &found->second;
}

std::string Recorder::FileName(const std::string& title, const std::tm& local_time, const char* extension)
{
    std::string name = "plm_";
    if (!title.empty()) {
        std::string clean = title.substr(0, kMaxTitleBytes);
        if (title.size() > kMaxTitleBytes) {
            while (!clean.empty() && (static_cast<unsigned char>(title[clean.size()]) & 0xC0) == 0x80) clean.pop_back();
        }
        for (char& c : clean) {
            if (std::strchr("<>:\"/\\|?*", c) && c != '\0') c = '_';
        }
        name += clean + "_";
    } else {
        name += "recorded_media_";
    }
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H-%M-%S", &local_time);
    return name + stamp + "." + extension;
}

bool Recorder::AddStreams(const InputOverview& input, const std::vector<int>& fed_streams)
{
    m_stream_map.clear();
    m_awaiting_key = false;
    for (std::size_t i = 0; i < input.streams.size(); ++i) {
        const StreamOverview& in = input.streams[i];
        if (!IsAudioOrVideo(in.media_type) && in.media_type != AVMEDIA_TYPE_SUBTITLE) continue;
        // Streams that are not played would stay empty, and may not suit the container.
        bool fed = false;
        for (int index : fed_streams) fed = fed || index == static_cast<int>(i);
        if (!fed || !in.parameters) continue;
        AVStream* out = m_muxer.NewStream();
        if (!out) return false;
        if (avcodec_parameters_copy(out->codecpar, in.parameters.get()) < 0) {
            av_log(nullptr, AV_LOG_ERROR, "failed to copy context from input to output stream codec context!\n");
            return false;
        }
        out->codecpar->codec_tag = 0;
        // The language and title let a player offer the tracks later.
        for (const auto& [key, value] : in.metadata) av_dict_set(&out->metadata, key.c_str(), value.c_str(), 0);
        out->disposition = in.disposition;
        if (in.media_type == AVMEDIA_TYPE_VIDEO && !(in.disposition & AV_DISPOSITION_ATTACHED_PIC))
            m_awaiting_key = true;
        m_stream_map[static_cast<int>(i)] = {AVRational{in.time_base_num, in.time_base_den}, in.media_type, out->index};
    }
    m_last_dts.assign(m_stream_map.size(), AV_NOPTS_VALUE);
    m_offset_us.assign(m_stream_map.size(), AV_NOPTS_VALUE);
    m_last_input_us.assign(m_stream_map.size(), AV_NOPTS_VALUE);
    m_skip_until_us.assign(m_stream_map.size(), AV_NOPTS_VALUE);
    return !m_stream_map.empty();
}

// Creates the file without replacing anything: a taken name gets " (1)", " (2)", ... before
// the extension. Then the header; a container that refuses it gives way to Matroska.
bool Recorder::OpenFile(const std::string& folder, const std::string& name, const char* extension)
{
    const std::string stem = folder + "/" + name.substr(0, name.size() - std::strlen(extension) - 1);
    for (int n = 0; n < 1000; ++n) {
        std::string path = stem + (n ? " (" + std::to_string(n) + ")" : "") + "." + extension;
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) {
            char text[AV_ERROR_MAX_STRING_SIZE] = {};
            av_strerror(AVERROR(errno), text, sizeof text);
            av_log(nullptr, AV_LOG_ERROR, "could not open '%s'! %s\n", path.c_str(), text);
            return false;
        }
        ::close(fd);
        m_path = path;
        if (m_muxer.Open(path)) return true;
        ::unlink(path.c_str());
        return false;
    }
    return false;
}

bool Recorder::Start(Demuxer* input, const InputOverview& overview, const std::string& folder,
                     const std::vector<int>& fed_streams, bool await_jump, double until)
{
    if (folder.empty() || !input || !input->Opened() || !input->Context()) return false;
    const RecordingContainer container = ChooseContainer(overview);
    if (!container.muxer) {
        av_log(nullptr, AV_LOG_ERROR, "Could not find any suitable muxer for recorder!\n");
        return false;
    }
    std::lock_guard lock(m_lock);
    // The file running now ends at `until`; what it held beyond goes into the new one.
    if (m_muxer.HeaderWritten()) WriteHeld(until);
    m_muxer.Close();
    if (await_jump) ClearHeld();
    m_awaiting_jump = await_jump;
    m_input = input;
    m_failure = 0;
    m_end_us = 0;
    m_path.clear();

    std::string title_text;
    for (const auto& [key, value] : overview.metadata) {
        if (key == "title") {
            title_text = value;
            break;
        }
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);

    RecordingContainer chosen = container;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!m_muxer.CreateOutput(chosen.muxer) || !AddStreams(overview, fed_streams)) break;
        if (OpenFile(folder, FileName(title_text, local, chosen.extension), chosen.extension)) {
            DropHeldBeforeKey();
            return true;
        }
        m_muxer.Close();
        // Only a refused header is worth a second container; a file that cannot be made is not.
        if (m_path.empty() || std::strcmp(chosen.muxer, "matroska") == 0) break;
        chosen = {"matroska", "mkv"};
        m_path.clear();
    }
    m_muxer.Close();
    m_input = nullptr;
    m_stream_map.clear();
    ClearHeld();
    return false;
}

void Recorder::Stop(double until)
{
    std::lock_guard lock(m_lock);
    CloseFile(until);
}

void Recorder::CloseFile(double until)
{
    if (m_muxer.HeaderWritten()) WriteHeld(until);
    ClearHeld();
    m_muxer.Close();
    m_input = nullptr;
}

// Packets carried over from the file before start the new one only from a key frame on.
void Recorder::DropHeldBeforeKey()
{
    while (m_awaiting_key && !m_held.empty()) {
        AVPacket* packet = m_held.front();
        const InputStream* in = Recorded(packet->stream_index);
        if (in && in->media_type == AVMEDIA_TYPE_VIDEO && (packet->flags & AV_PKT_FLAG_KEY)) {
            m_awaiting_key = false;
            break;
        }
        m_held.pop_front();
        av_packet_free(&packet);
    }
}

void Recorder::ClearHeld()
{
    for (AVPacket*& packet : m_held) av_packet_free(&packet);
    m_held.clear();
}

bool Recorder::Records(int stream_index) const
{
    std::lock_guard lock(m_lock);
    return m_muxer.HeaderWritten() && m_stream_map.count(stream_index) > 0;
}

void Recorder::Discontinuity(bool same_place)
{
    std::lock_guard lock(m_lock);
    m_awaiting_jump = false;
    // What was read beyond the picture on screen was never played: it goes.
    ClearHeld();
    if (same_place && m_muxer.HeaderWritten()) {
        m_skip_until_us = m_last_input_us;
        return;
    }
    std::fill(m_offset_us.begin(), m_offset_us.end(), AV_NOPTS_VALUE);
    std::fill(m_last_input_us.begin(), m_last_input_us.end(), AV_NOPTS_VALUE);
    std::fill(m_skip_until_us.begin(), m_skip_until_us.end(), AV_NOPTS_VALUE);
}

std::string Recorder::Path() const
{
    std::lock_guard lock(m_lock);
    return m_path;
}

int Recorder::Failure() const
{
    std::lock_guard lock(m_lock);
    return m_failure;
}

int Recorder::WritePacket(const AVPacket* packet)
{
    if (!Recording()) return -1;
    std::lock_guard lock(m_lock);
    if (!m_input || !m_muxer.HeaderWritten()) return -1;
    const InputStream* in = Recorded(packet->stream_index);
    if (!in) return -1;
    if (m_awaiting_jump) return 0;
    if (m_awaiting_key) {
        // The file starts with a picture that decodes on its own; sound before it would only wait.
        if (in->media_type != AVMEDIA_TYPE_VIDEO || !(packet->flags & AV_PKT_FLAG_KEY)) return 0;
        m_awaiting_key = false;
    }
    AVPacket* held = av_packet_clone(packet);
    if (!held) return AVERROR(ENOMEM);
    m_held.push_back(held);
    return 0;
}

int Recorder::WriteDue(double until)
{
    if (!Recording()) return 0;
    std::lock_guard lock(m_lock);
    return WriteHeld(until);
}

int Recorder::WriteHeld(double until)
{
    while (!m_held.empty() && m_input && m_muxer.HeaderWritten()) {
        AVPacket* packet = m_held.front();
        const InputStream* in = Recorded(packet->stream_index);
        const int64_t time = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        if (in && !std::isnan(until) && time != AV_NOPTS_VALUE && time * av_q2d(in->time_base) > until) return 0;
        m_held.pop_front();
        const int ret = Mux(packet);
        av_packet_free(&packet);
        if (ret < 0 && !m_muxer.HeaderWritten()) return ret;  // the output failed
    }
    return 0;
}

// Rebases, rescales and writes one held packet (which it may change).
int Recorder::Mux(AVPacket* copy)
{
    const InputStream* in = Recorded(copy->stream_index);
    if (!in) return -1;
    AVFormatContext* output = m_muxer.Output();
    const AVStream* out = output->streams[in->output_index];
    int ret = 0;
    // One offset for all streams puts the first packet at 0; after a jump the time goes on from
    // the end of what was written, so it never runs backwards.
    const size_t index = static_cast<size_t>(in->output_index);
    const int64_t first = copy->dts != AV_NOPTS_VALUE ? copy->dts : copy->pts;
    if (first != AV_NOPTS_VALUE) {
        const int64_t input_us = av_rescale_q(first, in->time_base, AV_TIME_BASE_Q);
        if (m_skip_until_us[index] != AV_NOPTS_VALUE) {
            if (input_us <= m_skip_until_us[index]) return 0;  // in the file already
            m_skip_until_us[index] = AV_NOPTS_VALUE;
        }
        if (m_offset_us[index] == AV_NOPTS_VALUE) {
            std::fill(m_offset_us.begin(), m_offset_us.end(), input_us - m_end_us);
        } else if (m_last_input_us[index] != AV_NOPTS_VALUE && input_us < m_last_input_us[index] - kJumpBackUs) {
            // The input's clock went back without a seek (a live stream's wrap or restart): this
            // stream goes on from the end of what was written; the others follow when they jump.
            m_offset_us[index] = input_us - m_end_us;
        }
        m_last_input_us[index] = input_us;
    }
    const int64_t offset = m_offset_us[index];
    const int64_t shift = offset == AV_NOPTS_VALUE ? 0 : av_rescale_q(offset, AV_TIME_BASE_Q, in->time_base);
    const auto rounding = static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX);
    if (copy->pts != AV_NOPTS_VALUE)
        copy->pts = av_rescale_q_rnd(copy->pts - shift, in->time_base, out->time_base, rounding);
    if (copy->dts != AV_NOPTS_VALUE)
        copy->dts = av_rescale_q_rnd(copy->dts - shift, in->time_base, out->time_base, rounding);
    copy->duration = av_rescale_q(copy->duration, in->time_base, out->time_base);
    copy->pos = -1;
    copy->stream_index = in->output_index;

    int64_t& last = m_last_dts[index];
    if (copy->dts != AV_NOPTS_VALUE && last != AV_NOPTS_VALUE && copy->dts <= last) {
        // A packet from just before a jump: the file's time must keep rising.
        return 0;
    }
    if (copy->dts != AV_NOPTS_VALUE) {
        last = copy->dts;
    }
    // A subtitle's duration reaches past the pictures and sound: the time line goes on from theirs.
    if (copy->dts != AV_NOPTS_VALUE && IsAudioOrVideo(in->media_type)) {
        const int64_t end =
            av_rescale_q(copy->dts + std::max<int64_t>(copy->duration, 0), out->time_base, AV_TIME_BASE_Q);
        m_end_us = std::max(m_end_us, end);
    }
    ret = m_muxer.WritePacket(copy);
    // The muxers rarely report a failed write themselves; the file's own error tells.
    if (OutputFailed(output, ret)) {
        if (ret >= 0) ret = output->pb->error;
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(ret, text, sizeof text);
        av_log(nullptr, AV_LOG_ERROR, "Recording stopped, the file cannot be written: %s\n", text);
        m_failure = ret;
        ClearHeld();
        m_muxer.Close();
        m_input = nullptr;
    }
    return ret;
}

}  // namespace MediaPlayer
