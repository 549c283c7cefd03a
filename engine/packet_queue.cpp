// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/packet_queue.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace MediaPlayer {

namespace {

struct FlushMarker {
    AVPacket packet{};
    FlushMarker()
    {
        // The data pointer aims at the packet itself, an address no real packet buffer can have,
        // which is how copies of the marker are recognised.
        packet.data = reinterpret_cast<uint8_t*>(&packet);
        packet.size = 0;
        packet.pts = packet.dts = AV_NOPTS_VALUE;
        packet.pos = -1;
    }
};

FlushMarker& Marker()
{
    // The marker is built once, on first use, and lives until the process ends.
    static FlushMarker marker;
    return marker;
}

int64_t CountedDuration(const AVPacket* packet)
{
    // Every packet counts at least 15 time-base units, so packets with no duration, the marker
    // included, still add to the queue's duration.
    return std::max<int64_t>(15, packet->duration);
}

}  // namespace

AVPacket* FlushPacket()
{
    return &Marker().packet;
}

bool IsFlushPacket(const AVPacket* packet)
{
    // Only data pointers are compared, so a queued copy of the marker matches as well.
    return packet && packet->data == FlushPacket()->data;
}

AVPacketList::AVPacketList() : packet(av_packet_alloc()) {}

AVPacketList::~AVPacketList()
{
    // A copied flush marker owns no buffer, so freeing it touches nothing global.
    av_packet_free(&packet);
}

PacketQueue::PacketQueue() = default;

PacketQueue::~PacketQueue()
{
    Abort();
    Flush();
}

int PacketQueue::PutLocked(AVPacket* packet)
{
    if (m_abort) return -1;
    auto* node = new AVPacketList();
    // When av_packet_alloc fails, the node is deleted and ENOMEM returned; Put then reports -1.
    if (!node->packet) {
        delete node;
        return AVERROR(ENOMEM);
    }
    if (IsFlushPacket(packet)) {
        // A plain copy of the marker: the global keeps its data pointer for every later flush.
        node->packet->data = FlushPacket()->data;
        node->packet->size = 0;
        node->packet->stream_index = packet->stream_index;
        // Each flush marker starts a new serial, and every packet queued after it carries that
        // serial until the next marker.
        ++m_serial;
    } else {
        // The caller's packet is left empty; its data now belongs to the queue.
        av_packet_move_ref(node->packet, packet);
    }
    node->serial = m_serial;
    if (m_last)
        m_last->next = node;
    else
        m_first = node;
    m_last = node;
    ++m_count;
    // Size counts the payload plus kNodeSize per node; for example, a 1000-byte packet adds 1112.
    m_size += node->packet->size + kNodeSize;
    m_duration += CountedDuration(node->packet);
    return 0;
}

int PacketQueue::Put(AVPacket* packet)
{
    int ret;
    {
        std::lock_guard lock(m_mutex);
        ret = PutLocked(packet);
    }
    if (ret < 0) {
        // When a put is refused, the packet's data is released here, except for the shared marker.
        if (!IsFlushPacket(packet)) av_packet_unref(packet);
        return -1;
    }
    m_cond.notify_all();
    return 0;
}

int PacketQueue::PutNullPacket(int stream_index)
{
    // A packet with no data and only a stream index; Put moves it into the queue and the empty
    // shell is freed here.
    AVPacket* packet = av_packet_alloc();
    if (!packet) return AVERROR(ENOMEM);
    packet->stream_index = stream_index;
    int ret = Put(packet);
    av_packet_free(&packet);
    return ret;
}

int PacketQueue::Get(AVPacket* packet, int* serial)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_abort) return -1;
        if (AVPacketList* node = m_first) {
            m_first = node->next;
            // Taking the last node also clears m_last, so the next put starts a new list.
            if (!m_first) m_last = nullptr;
            --m_count;
            m_size -= node->packet->size + kNodeSize;
            m_duration -= CountedDuration(node->packet);
            av_packet_move_ref(packet, node->packet);
            if (serial) *serial = node->serial;
            delete node;
            return 1;
        }
        // There is no timeout: only a put or Abort wakes the getter.
        m_cond.wait(lock);
    }
}

void PacketQueue::FlushLocked()
{
    AVPacketList* node = m_first;
    while (node) {
        AVPacketList* next = node->next;
        delete node;
        node = next;
    }
    m_first = m_last = nullptr;
    m_count = 0;
    m_size = 0;
    m_duration = 0;
}

void PacketQueue::Flush()
{
    std::lock_guard lock(m_mutex);
    FlushLocked();
}

void PacketQueue::Abort()
{
    {
        std::lock_guard lock(m_mutex);
        m_abort = true;
    }
    m_cond.notify_all();
}

void PacketQueue::Start()
{
    {
        std::lock_guard lock(m_mutex);
        m_abort = false;
        // Start reopens the queue and queues a flush marker, so the serial moves on before any
        // packet is put.
        PutLocked(FlushPacket());
    }
    m_cond.notify_all();
}

void PacketQueue::Reset()
{
    // The read thread may be asking for the queue's size while a track is opened again.
    std::lock_guard lock(m_mutex);
    FlushLocked();
    m_abort = false;
    // Unlike Start, Reset queues no marker and sets the serial back to 0.
    m_serial = 0;
}

bool PacketQueue::HasEnoughPackets(const AVStream* stream, int stream_index) const
{
    // A stream index below zero, or an aborted queue, always counts as having enough.
    if (stream_index < 0 || m_abort) return true;
    // A stream that is an attached picture always counts as having enough.
    if (stream && (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) return true;
    std::lock_guard lock(m_mutex);
    // Otherwise the queue needs more than 25 packets and over one second of counted duration; for
    // example, with time base 1/90000, m_duration must exceed 90000.
    return m_count > 25 &&
           (m_duration == 0 || (stream && av_q2d(stream->time_base) * static_cast<double>(m_duration) > 1.0));
}

int PacketQueue::Count() const
{
    std::lock_guard lock(m_mutex);
    return m_count;
}

int PacketQueue::Size() const
{
    std::lock_guard lock(m_mutex);
    return m_size;
}

int64_t PacketQueue::Duration() const
{
    std::lock_guard lock(m_mutex);
    return m_duration;
}

}  // namespace MediaPlayer
