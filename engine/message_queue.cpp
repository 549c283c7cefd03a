// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/message_queue.h"

extern "C" {
#include <libavutil/mem.h>
}

namespace MediaPlayer {

MessageQueue::MessageQueue()
{
    {
        std::lock_guard lock(m_mutex);
        // Every queue starts with kMsgQueueStarted, so the first Take returns it.
        m_messages.push_back(EngineMessage{kMsgQueueStarted, 0, 0, nullptr});
    }
    m_cond.notify_all();
}

MessageQueue::~MessageQueue()
{
    Abort();
    // After Abort, Take no longer hands out the messages left, so their payloads are freed here.
    for (auto& message : m_messages) FreePayload(&message);
}

int MessageQueue::Post(const EngineMessage& message)
{
    {
        std::lock_guard lock(m_mutex);
        // Once the queue is aborted, a post is refused and the message's payload stays with the
        // caller.
        if (m_aborted) return -1;
        m_messages.push_back(message);
    }
    m_cond.notify_one();
    return 0;
}

int MessageQueue::Take(EngineMessage* message, bool block)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        // Abort wins over queued messages: Take returns -1 even while messages remain.
        if (m_aborted) return -1;
        if (!m_messages.empty()) {
            *message = m_messages.front();
            m_messages.pop_front();
            return 1;
        }
        if (!block) return 0;
        m_cond.wait(lock);
    }
}

void MessageQueue::Abort()
{
    {
        std::lock_guard lock(m_mutex);
        m_aborted = true;
    }
    m_cond.notify_all();
}

void MessageQueue::FreePayload(EngineMessage* message)
{
    // av_freep also sets the pointer to null, so freeing the same message again does nothing.
    av_freep(&message->payload);
}

}  // namespace MediaPlayer
