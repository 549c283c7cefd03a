// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/frame_queue.h"

#include <algorithm>

#include "engine/packet_queue.h"

namespace MediaPlayer {

FFFrame::FFFrame() = default;

FFFrame::~FFFrame()
{
    Free();
}

void FFFrame::Unref()
{
    if (frame) av_frame_unref(frame);
    // The subtitle is freed on every Unref, whether or not the slot held one.
    avsubtitle_free(&subtitle);
}

void FFFrame::Free()
{
    Unref();
    av_frame_free(&frame);
}

FrameQueue::FrameQueue()
{
    // A slot gets its AVFrame only in Init, and only the first `capacity` slots get one.
    for (auto& slot : m_slots) slot = std::make_unique<FFFrame>();
}

FrameQueue::~FrameQueue()
{
    // Wakes every waiter so it checks its condition again before Release frees the slots.
    Signal();
    Release();
}

bool FrameQueue::Init(PacketQueue* packets, int capacity, bool keep_last)
{
    std::lock_guard lock(m_mutex);
    m_count = m_read_index = m_write_index = m_read_shown = 0;
    m_packets = packets;
    // The capacity is kept within 1..kMaxSize; for example, 40 becomes 16 and 0 becomes 1, so the
    // modulo in the peek methods never divides by zero.
    m_capacity = std::clamp(capacity, 1, kMaxSize);
    m_keep_last = keep_last;
    for (int i = 0; i < m_capacity; ++i) {
        if (!m_slots[i]->frame) m_slots[i]->frame = av_frame_alloc();
        if (!m_slots[i]->frame) return false;
    }
    return true;
}

void FrameQueue::Signal()
{
    {
        // Taking and dropping the lock before notifying means a waiter cannot miss the wake-up
        // between checking its predicate and starting to wait.
        std::lock_guard lock(m_mutex);
    }
    m_cond.notify_all();
}

FFFrame* FrameQueue::Peek()
{
    // With keep_last, m_read_shown is 1 once the oldest frame has been shown, so this is the next
    // frame to show; for example, read index 15, shown 1 and capacity 16 give slot 0.
    return m_slots[(m_read_index + m_read_shown) % m_capacity].get();
}

FFFrame* FrameQueue::PeekNext()
{
    return m_slots[(m_read_index + m_read_shown + 1) % m_capacity].get();
}

FFFrame* FrameQueue::PeekLast()
{
    return m_slots[m_read_index].get();
}

FFFrame* FrameQueue::PeekWritable()
{
    {
        std::unique_lock lock(m_mutex);
        // Waits under the lock for a free slot or an abort; only the writer moves m_write_index,
        // so the slot is chosen after unlocking.
        m_cond.wait(lock, [&] { return m_count < m_capacity || m_packets->Aborted(); });
    }
    if (m_packets->Aborted()) return nullptr;
    return m_slots[m_write_index].get();
}

FFFrame* FrameQueue::PeekReadable()
{
    {
        std::unique_lock lock(m_mutex);
        // Unshown frames are m_count minus m_read_shown; with keep_last, the frame already shown
        // is not counted.
        m_cond.wait(lock, [&] { return m_count - m_read_shown > 0 || m_packets->Aborted(); });
    }
    if (m_packets->Aborted()) return nullptr;
    return Peek();
}

void FrameQueue::Push()
{
    // Only the writer moves m_write_index, so it changes outside the lock, while the shared
    // m_count changes under it.
    if (++m_write_index == m_capacity) m_write_index = 0;
    {
        std::lock_guard lock(m_mutex);
        ++m_count;
    }
    m_cond.notify_all();
}

void FrameQueue::Next()
{
    // With keep_last, the first Next only marks the current frame as shown and keeps it, so
    // PeekLast still returns it.
    if (m_keep_last && !m_read_shown) {
        std::lock_guard lock(m_mutex);
        m_read_shown = 1;
        return;
    }
    m_slots[m_read_index]->Unref();
    if (++m_read_index == m_capacity) m_read_index = 0;
    {
        std::lock_guard lock(m_mutex);
        --m_count;
    }
    m_cond.notify_all();
}

int FrameQueue::Remaining() const
{
    // Read by the other side of the queue (refresh, audio callback) while frames are pushed.
    std::lock_guard lock(m_mutex);
    return m_count - m_read_shown;
}

int64_t FrameQueue::LastPosition() const
{
    const FFFrame* last = m_slots[m_read_index].get();
    // A position comes back only for a frame already shown and stamped with the packet queue's
    // current serial; after a flush the serial differs and the result is -1.
    if (m_read_shown && m_packets && last->serial == m_packets->Serial()) return last->position;
    return -1;
}

void FrameQueue::ClearUploaded()
{
    std::lock_guard lock(m_mutex);
    for (auto& slot : m_slots) slot->uploaded = false;
}

void FrameQueue::Release()
{
    std::lock_guard lock(m_mutex);
    for (int i = 0; i < m_capacity; ++i) m_slots[i]->Free();
    m_count = m_read_index = m_write_index = m_read_shown = 0;
}

}  // namespace MediaPlayer
