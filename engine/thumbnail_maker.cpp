// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/thumbnail_maker.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include "media/video_filters.h"

namespace MediaPlayer {

namespace {

constexpr int kMaxDecodedFrames = 1000;
constexpr int kOvershot = 2;              // ReceiveFrames: the first picture after a seek is past the time
constexpr int64_t kMaxBackUs = 16000000;  // how far before the time a seek may aim

}  // namespace

void ThumbnailMaker::CodecDeleter::operator()(AVCodecContext* c) const
{
    avcodec_free_context(&c);
}
void ThumbnailMaker::FrameDeleter::operator()(AVFrame* f) const
{
    av_frame_free(&f);
}
void ThumbnailMaker::PacketDeleter::operator()(AVPacket* p) const
{
    av_packet_free(&p);
}

ThumbnailMaker::ThumbnailMaker()
    : m_frame(av_frame_alloc()), m_decoded(av_frame_alloc()), m_packet(av_packet_alloc()), m_last_pts(AV_NOPTS_VALUE)
{}

ThumbnailMaker::~ThumbnailMaker()
{
    Abort();
}

void ThumbnailMaker::Abort()
{
    m_abort = true;
    m_demuxer.SetAbort(true);
}

bool ThumbnailMaker::Open(const std::string& path, int streamIndex)
{
    m_stream_index = streamIndex;
    if (streamIndex < 0 || m_open || !m_frame || !m_decoded || !m_packet) return false;
    if (m_demuxer.OpenInput(path, nullptr, nullptr) < 0 || m_demuxer.FindStreamInfo(nullptr) < 0) return false;
    AVFormatContext* input = m_demuxer.Context();
    // No thumbnails for live inputs.
    if (streamIndex >= static_cast<int>(input->nb_streams) || input->duration == AV_NOPTS_VALUE || input->duration <= 0)
        return false;
    m_stream = input->streams[streamIndex];
    if (!m_stream || (m_stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) return false;
    const AVCodec* codec = avcodec_find_decoder(m_stream->codecpar->codec_id);
    if (!codec) return false;
    m_codec.reset(avcodec_alloc_context3(nullptr));
    if (!m_codec || avcodec_parameters_to_context(m_codec.get(), m_stream->codecpar) < 0) return false;
    m_codec->pkt_timebase = m_stream->time_base;
    // A first picture after a seek more than a frame past the time means the seek overshot.
    const AVRational rate = av_guess_frame_rate(input, m_stream, nullptr);
    m_frame_duration = rate.num && rate.den ? av_rescale_q(1, av_inv_q(rate), m_stream->time_base)
                                            : av_rescale_q(100000, AV_TIME_BASE_Q, m_stream->time_base);
    if (hardware) {
        m_hwaccel.SetMode(5);
        m_hwaccel.Setup(m_codec.get(), codec);
    }
    m_codec->codec_id = codec->id;
    if (avcodec_open2(m_codec.get(), codec, nullptr) < 0) return false;
    // Only the chosen stream is read.
    for (unsigned i = 0; i < input->nb_streams; ++i)
        if (static_cast<int>(i) != streamIndex) input->streams[i]->discard = AVDISCARD_ALL;
    m_open = true;
    return true;
}

bool ThumbnailMaker::CanDecodeForward(int64_t target) const
{
    if (!decode_forward || !m_continuable || m_last_pts == AV_NOPTS_VALUE || target <= m_last_pts) return false;
    // Same group of pictures: no key frame lies between the last picture and the target, so a
    // seek would land before the last picture anyway.
    const int index = av_index_search_timestamp(m_stream, target, AVSEEK_FLAG_BACKWARD);
    if (index < 0) return false;
    const AVIndexEntry* key = avformat_index_get_entry(m_stream, index);
    return key && key->timestamp <= m_last_pts;
}

bool ThumbnailMaker::Seek(int64_t timeUs)
{
    const int64_t position = m_demuxer.AbsoluteTarget(std::max<int64_t>(timeUs, 0));
    if (position == AV_NOPTS_VALUE) return false;
    m_demuxer.RequestSeek(position);
    if (m_demuxer.SeekInput(-1) < 0) return false;
    avcodec_flush_buffers(m_codec.get());
    return true;
}

bool ThumbnailMaker::SeekEarlier(int64_t timeUs, int64_t& back)
{
    if (back >= kMaxBackUs || timeUs - back <= 0) return false;
    back = back ? back * 2 : 1000000;
    m_last_pts = AV_NOPTS_VALUE;
    av_frame_unref(m_decoded.get());
    return Seek(timeUs - back);
}

bool ThumbnailMaker::MakeThumbnail(int64_t timeUs)
{
    if (!m_open || m_abort) return false;
    av_frame_unref(m_frame.get());
    // Pictures are compared in the stream's time, whatever unit the seek took (bytes for MPEG-TS).
    const int64_t target = av_rescale_q(timeUs + m_demuxer.TargetOrigin(), AV_TIME_BASE_Q, m_stream->time_base);
    m_seeked = !CanDecodeForward(target);
    m_continuable = false;
    m_decoded_frames = 0;
    if (m_seeked) {
        m_last_pts = AV_NOPTS_VALUE;
        if (!Seek(timeUs)) return false;
    }
    // A seek can land after the time: a byte seek, or a format that seeks to any packet, after
    // which the decoder waits for the next key frame. Then the maker aims earlier, up to a limit.
    int64_t back = 0;
    bool firstAfterSeek = m_seeked;
    for (;;) {
        if (m_abort) return false;
        int ret = m_demuxer.ReadPacket(m_packet.get());
        const bool end = ret < 0;
        if (end) {
            if (m_abort) return false;
            // The decoder still holds the last pictures: drain them; the next request seeks.
            ret = avcodec_send_packet(m_codec.get(), nullptr);
        } else if (m_packet->stream_index != m_stream_index) {
            av_packet_unref(m_packet.get());
            continue;
        } else {
            // A picture before the time that nothing refers to would be dropped anyway: not decoding
            // it is the same picture sooner.
            const int64_t pts = m_packet->pts;
            m_codec->skip_frame = pts != AV_NOPTS_VALUE && pts < target ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
            ret = avcodec_send_packet(m_codec.get(), m_packet.get());
            av_packet_unref(m_packet.get());
        }
        if (ret < 0 && ret != AVERROR_EOF) return false;
        const bool nothingYet = firstAfterSeek;
        ret = ReceiveFrames(target, firstAfterSeek);
        if (ret == kOvershot || (end && nothingYet && firstAfterSeek)) {
            if (SeekEarlier(timeUs, back)) {
                firstAfterSeek = true;
                continue;
            }
            if (ret != kOvershot) return false;
            ret = Filter(m_decoded.get()) < 0 ? -1 : 1;
            av_frame_unref(m_decoded.get());
        }
        if (ret < 0) return false;
        if (ret == 1) {
            m_continuable = !end;
            return true;
        }
        if (end) return false;
    }
}

int ThumbnailMaker::ReceiveFrames(int64_t target, bool& firstAfterSeek)
{
    for (;;) {
        int ret = avcodec_receive_frame(m_codec.get(), m_decoded.get());
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return 0;
        if (ret < 0) return ret;
        if (++m_decoded_frames > kMaxDecodedFrames) {
            av_frame_unref(m_decoded.get());
            return AVERROR(ERANGE);
        }
        const int64_t pts = m_decoded->best_effort_timestamp;
        const bool first = firstAfterSeek;
        firstAfterSeek = false;
        if (pts != AV_NOPTS_VALUE) m_last_pts = pts;
        if (pts != AV_NOPTS_VALUE && pts < target) {
            av_frame_unref(m_decoded.get());
            continue;
        }
        if (first && pts != AV_NOPTS_VALUE && pts > target + m_frame_duration) return kOvershot;
        ret = Filter(m_decoded.get());
        av_frame_unref(m_decoded.get());
        return ret < 0 ? ret : 1;
    }
}

int ThumbnailMaker::Filter(AVFrame* decoded)
{
    ThumbnailFilterParams params;
    params.input = m_demuxer.Context();
    params.stream = m_stream;
    params.renderer = &m_renderer_info;
    params.hardwareDecoding = hardware;
    int ret = ConfigureThumbnailFilters(m_codec.get(), m_graph, decoded, params, filter_threads);
    if (ret < 0) return ret;
    ret = m_graph.PushFrame(decoded);
    if (ret < 0) return ret;
    ret = m_graph.PullFrame(m_frame.get());
    // A graph that keeps the picture back has given nothing to show.
    if (ret < 0) return ret == AVERROR(EAGAIN) || ret == AVERROR_EOF ? AVERROR(EAGAIN) : ret;
    // An untagged matrix is the screen's guess by the stream's own height, not the small picture's.
    constexpr int kStandardDefinitionLines = 576;
    if (m_frame->colorspace == AVCOL_SPC_UNSPECIFIED)
        m_frame->colorspace =
            m_stream->codecpar->height <= kStandardDefinitionLines ? AVCOL_SPC_SMPTE170M : AVCOL_SPC_BT709;
    return 0;
}

}  // namespace MediaPlayer
