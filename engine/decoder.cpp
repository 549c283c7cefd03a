// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/decoder.h"

#include <system_error>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

namespace MediaPlayer {

// The packet is allocated once and reused for every fetch. Both pts fields start unset, so audio
// frames without a timestamp get none until a first one is seen or SetStartPts supplies one.
Decoder::Decoder() : m_packet(av_packet_alloc()), m_start_pts(AV_NOPTS_VALUE), m_next_pts(AV_NOPTS_VALUE) {}

Decoder::~Decoder()
{
    Destroy();
    av_packet_free(&m_packet);
}

bool Decoder::Init(AVCodecContext* context, std::condition_variable* empty_queue_cond, int capacity, bool keep_last)
{
    if (!context) return false;
    // Takes ownership of the context. A different context held before is freed, while passing the
    // same one again keeps it. A null context returns false and leaves the old one in place.
    if (m_context != context) avcodec_free_context(&m_context);
    m_context = context;
    m_packets.Reset();
    // The frame queue is tied to this decoder's packet queue. If it fails, the context is still
    // stored and is freed later by Destroy or the destructor.
    if (!m_frames.Init(&m_packets, capacity, keep_last)) return false;
    av_packet_unref(m_packet);
    m_packet_pending = false;
    m_empty_queue_cond = empty_queue_cond;
    return true;
}

int Decoder::StartThread(std::function<int()> body)
{
    // The packet queue is started before the thread exists, so the body never begins on a queue
    // that is not yet running.
    m_packets.Start();
    try {
        m_thread = std::thread([body = std::move(body)] { body(); });
    } catch (const std::system_error&) {
        av_log(nullptr, AV_LOG_ERROR, "Decoder thread cannot created!\n");
        // std::thread reports a failed start by throwing system_error, and this turns it into an
        // FFmpeg error code.
        return AVERROR(ENOMEM);
    }
    return 0;
}

void Decoder::AbortThread()
{
    m_packets.Abort();
    // Aborting the packet queue wakes a thread blocked in Get, and signalling the frame queue
    // wakes any wait on it, so the join below cannot hang.
    m_frames.Signal();
    if (m_thread.joinable()) m_thread.join();  // joining itself throws, as it should
}

void Decoder::Destroy()
{
    // The thread is stopped before the context is freed, because its body decodes with that
    // context. The fields are then set back to the values of a new Decoder, so Init can be called
    // again.
    AbortThread();
    avcodec_free_context(&m_context);
    av_packet_unref(m_packet);
    m_frames.Release();
    m_packets.Flush();
    m_packet_pending = false;
    m_packet_serial = 0;
    m_finished = 0;
    m_last_error = 0;
    m_reorder_mode = -1;
    m_start_pts_tb = m_next_pts_tb = AVRational{0, 0};
    m_start_pts = m_next_pts = AV_NOPTS_VALUE;
    m_empty_queue_cond = nullptr;
}

void Decoder::FlushForSeek()
{
    // Queued packets are dropped and the flush marker goes in alone. When DecodeFrame meets the
    // marker, it resets the codec and the audio timing.
    m_packets.Flush();
    m_packets.Put(FlushPacket());
}

void Decoder::SetPacketTimeBase(AVRational time_base)
{
    if (m_context) m_context->pkt_timebase = time_base;
}

void Decoder::SetStartPts(int64_t pts, AVRational time_base)
{
    m_start_pts = pts;
    m_start_pts_tb = time_base;
}

int Decoder::ReceiveFrame(AVFrame* frame)
{
    int ret;
    do {
        if (m_packets.Aborted()) return -1;
        ret = avcodec_receive_frame(m_context, frame);
        if (ret >= 0) {
            if (m_context->codec_type == AVMEDIA_TYPE_VIDEO) {
                // Mode -1 takes the codec's best-effort timestamp, 0 takes the packet's dts, and
                // any other mode keeps the pts the codec set.
                if (m_reorder_mode == -1)
                    frame->pts = frame->best_effort_timestamp;
                else if (m_reorder_mode == 0)
                    frame->pts = frame->pkt_dts;
            } else if (m_context->codec_type == AVMEDIA_TYPE_AUDIO) {
                // Audio pts are counted in samples. For example, pts 90000 in 1/90000 becomes
                // 48000 at 48000 Hz.
                AVRational tb{1, frame->sample_rate > 0 ? frame->sample_rate : 1};
                if (frame->pts != AV_NOPTS_VALUE)
                    frame->pts = av_rescale_q(frame->pts, m_context->pkt_timebase, tb);
                else if (m_next_pts != AV_NOPTS_VALUE)
                    frame->pts = av_rescale_q(m_next_pts, m_next_pts_tb, tb);
                if (frame->pts != AV_NOPTS_VALUE) {
                    // The next frame is expected right after this one's samples: 48000 plus 1024
                    // samples gives 49024. A frame without a pts then gets that value.
                    m_next_pts = frame->pts + frame->nb_samples;
                    m_next_pts_tb = tb;
                }
            }
            return 1;
        }
        if (ret == AVERROR_EOF) {
            // m_finished records which serial reached the end, so it can be compared with the
            // queue's serial. The flush lets the codec take packets again after EOF.
            m_finished = m_packet_serial.load();
            avcodec_flush_buffers(m_context);
            return 0;
        }
        // Errors other than EAGAIN are recorded and the codec is asked again. Only EAGAIN sends
        // the caller on to fetch input.
        if (ret != AVERROR(EAGAIN)) m_last_error = ret;
    } while (ret != AVERROR(EAGAIN));
    return AVERROR(EAGAIN);
}

// Holds a packet of the current serial in m_packet; -1 when aborted.
int Decoder::FetchPacket()
{
    for (;;) {
        // An empty queue wakes whoever waits on the shared condition, so the reader can refill it.
        if (m_packets.Count() == 0 && m_empty_queue_cond) m_empty_queue_cond->notify_all();
        if (m_packet_pending) {
            m_packet_pending = false;
        } else {
            int serial = 0;
            if (m_packets.Get(m_packet, &serial) < 0) return -1;
            m_packet_serial = serial;
        }
        if (m_packet_serial == m_packets.Serial()) return 0;
        // Packets from an older serial are dropped. The flush marker is only a marker and is not
        // unreferenced.
        if (!IsFlushPacket(m_packet)) av_packet_unref(m_packet);
    }
}

int Decoder::DecodeFrame(AVFrame* frame, AVSubtitle* subtitle)
{
    int ret = AVERROR(EAGAIN);
    for (;;) {
        // Frames are asked for only while the last fetched packet belongs to the current serial.
        // Subtitle codecs have no receive path and go straight to fetching.
        if (m_packet_serial == m_packets.Serial() && m_context->codec_type != AVMEDIA_TYPE_SUBTITLE) {
            ret = ReceiveFrame(frame);
            if (ret != AVERROR(EAGAIN)) return ret;
        }
        if (FetchPacket() < 0) return -1;
        if (IsFlushPacket(m_packet)) {
            avcodec_flush_buffers(m_context);
            m_finished = 0;
            m_next_pts = m_start_pts;
            m_next_pts_tb = m_start_pts_tb;
            // the copied marker owns nothing; clear it so it is not taken for data
            m_packet->data = nullptr;
            continue;
        }
        if (m_context->codec_type == AVMEDIA_TYPE_SUBTITLE) {
            int got = 0;
            // A decode error skips the packet. A null-data packet drains the codec: while it still
            // yields subtitles, the packet stays pending to be sent again, and once it yields none
            // the stream has ended.
            ret = avcodec_decode_subtitle2(m_context, subtitle, &got, m_packet);
            if (ret < 0) {
                ret = AVERROR(EAGAIN);
            } else {
                if (got && !m_packet->data) m_packet_pending = true;
                ret = got ? 0 : (m_packet->data ? AVERROR(EAGAIN) : AVERROR_EOF);
            }
            if (!m_packet_pending) av_packet_unref(m_packet);
            if (ret >= 0) return 1;
            if (ret == AVERROR_EOF) {
                m_finished = m_packet_serial.load();
                return 0;
            }
            continue;
        }
        const int sent = avcodec_send_packet(m_context, m_packet);
        if (sent == AVERROR(EAGAIN)) {
            av_log(m_context, AV_LOG_ERROR,
                   "Receive_frame and send_packet both returned EAGAIN, which is an API violation.\n");
            // The packet is kept and sent again after the next receive.
            m_packet_pending = true;
        } else {
            if (sent < 0 && sent != AVERROR_EOF) m_last_error = sent;
            av_packet_unref(m_packet);
        }
    }
}

}  // namespace MediaPlayer
