// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace MediaPlayer {

class PacketQueue;

// One slot of a frame queue.
class FFFrame {
public:
    FFFrame();
    virtual ~FFFrame();
    FFFrame(const FFFrame&) = delete;
    FFFrame& operator=(const FFFrame&) = delete;

    // Drops the frame's references and the subtitle; the AVFrame itself stays allocated.
    void Unref();
    void Free();

    int width = 0;
    int height = 0;
    int serial = 0;
    int format = 0;
    double pts = 0;
    double duration = 0;
    int64_t position = 0;
    bool flip_vertical = false;
    bool uploaded = false;
    AVFrame* frame = nullptr;  // owned
    AVSubtitle subtitle{};
};

class FrameQueue {
public:
    static constexpr int kMaxSize = 16;

    FrameQueue();
    virtual ~FrameQueue();
    FrameQueue(const FrameQueue&) = delete;
    FrameQueue& operator=(const FrameQueue&) = delete;

    bool Init(PacketQueue* packets, int capacity, bool keep_last);
    void Signal();
    FFFrame* Peek();
    FFFrame* PeekNext();
    FFFrame* PeekLast();
    FFFrame* PeekWritable();
    FFFrame* PeekReadable();
    void Push();
    void Next();
    int Remaining() const;
    int64_t LastPosition() const;
    void ClearUploaded();
    void Release();

    int ReadShown() const { return m_read_shown; }
    int Capacity() const { return m_capacity; }
    // The frame queue's lock; taken before a clock's lock (video clock update at display).
    std::mutex& Mutex() { return m_mutex; }

private:
    std::array<std::unique_ptr<FFFrame>, kMaxSize> m_slots;
    int m_capacity = 0;
    bool m_keep_last = false;
    int m_count = 0;  // changed under m_mutex
    int m_read_index = 0;
    int m_write_index = 0;
    int m_read_shown = 0;
    PacketQueue* m_packets = nullptr;
    // guards m_count and m_read_shown; the condition signals space and new frames
    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
};

}  // namespace MediaPlayer
