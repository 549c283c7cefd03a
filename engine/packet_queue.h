// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

struct AVPacket;
struct AVStream;

namespace MediaPlayer {

// The process-wide flush marker; recognised by its data pointer, never unreferenced or moved.
AVPacket* FlushPacket();
bool IsFlushPacket(const AVPacket* packet);

// One queued packet.
class AVPacketList {
public:
    AVPacketList();
    virtual ~AVPacketList();
    AVPacketList(const AVPacketList&) = delete;
    AVPacketList& operator=(const AVPacketList&) = delete;

    AVPacketList* next = nullptr;
    int serial = 0;
    AVPacket* packet = nullptr;  // owned
};

class PacketQueue {
public:
    static constexpr int kNodeSize = 112;

    PacketQueue();
    virtual ~PacketQueue();
    PacketQueue(const PacketQueue&) = delete;
    PacketQueue& operator=(const PacketQueue&) = delete;

    // Moves the packet in (the flush marker is copied, never moved). -1 when aborted.
    int Put(AVPacket* packet);
    int PutNullPacket(int stream_index);
    // Blocks; 1 with a packet, -1 when aborted.
    int Get(AVPacket* packet, int* serial);
    void Flush();
    void Abort();
    void Start();
    void Reset();
    bool HasEnoughPackets(const AVStream* stream, int stream_index) const;

    int Serial() const { return m_serial.load(); }
    const std::atomic<int>* SerialPtr() const { return &m_serial; }
    bool Aborted() const { return m_abort.load(); }
    int Count() const;
    int Size() const;
    int64_t Duration() const;

private:
    int PutLocked(AVPacket* packet);
    void FlushLocked();

    // guards the list, the counters and the abort/serial writes
    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    AVPacketList* m_first = nullptr;
    AVPacketList* m_last = nullptr;
    int m_count = 0;
    int m_size = 0;
    int64_t m_duration = 0;
    std::atomic<int> m_serial{0};
    std::atomic<bool> m_abort{false};
};

}  // namespace MediaPlayer
