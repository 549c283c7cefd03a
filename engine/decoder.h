// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <thread>

extern "C" {
#include <libavutil/rational.h>
}

#include "engine/frame_queue.h"
#include "engine/packet_queue.h"
#include "media/hw_accel.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct AVSubtitle;

namespace MediaPlayer {

// Turns the packets of one stream into frames on its own thread.
class Decoder {
public:
    Decoder();
    virtual ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    bool Init(AVCodecContext* context, std::condition_variable* empty_queue_cond, int capacity, bool keep_last);
    int StartThread(std::function<int()> body);
    void AbortThread();
    void Destroy();
    virtual void FlushForSeek();
    // 1 with a frame (or subtitle), 0 at end of stream, -1 when the queue is aborted.
    int DecodeFrame(AVFrame* frame, AVSubtitle* subtitle);
    void SetPacketTimeBase(AVRational time_base);
    void SetStartPts(int64_t pts, AVRational time_base);

    PacketQueue& Packets() { return m_packets; }
    FrameQueue& Frames() { return m_frames; }
    AVCodecContext* Context() const { return m_context; }
    bool Running() const { return m_context != nullptr; }
    int PacketSerial() const { return m_packet_serial; }
    int Finished() const { return m_finished; }
    void SetFinished(int serial) { m_finished = serial; }
    // The decoder's last refusal of a packet or failure to give a frame; 0 for none.
    int LastError() const { return m_last_error; }
    int ReorderMode() const { return m_reorder_mode; }
    void SetReorderMode(int mode) { m_reorder_mode = mode; }
    // Hardware decoding of this decoder's video streams.
    HwAccelDevice& HwAccel() { return m_hwaccel; }

private:
    int ReceiveFrame(AVFrame* frame);
    int FetchPacket();

    bool m_packet_pending = false;
    std::atomic<int> m_packet_serial{0};
    std::atomic<int> m_finished{0};
    std::atomic<int> m_last_error{0};
    int m_reorder_mode = -1;
    AVPacket* m_packet = nullptr;  // owned: the pending packet
    int64_t m_start_pts;
    AVRational m_start_pts_tb{0, 0};
    int64_t m_next_pts;
    AVRational m_next_pts_tb{0, 0};
    PacketQueue m_packets;
    FrameQueue m_frames;
    AVCodecContext* m_context = nullptr;  // owned
    HwAccelDevice m_hwaccel;
    std::thread m_thread;
    std::condition_variable* m_empty_queue_cond = nullptr;
};

}  // namespace MediaPlayer
