// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>

namespace MediaPlayer {

// Engine-to-window messages.
enum EngineMessageId {
    kMsgQueueStarted = 0,
    kMsgEnded = 100,  // arg1: 1 end of playback, 0 video failure
    kMsgRefresh = 101,
    kMsgPlaying = 102,
    kMsgInputOpened = 103,
    kMsgSeekDone = 105,  // arg1: target in seconds, arg2: seek result
    kMsgSubtitlesFound = 106,
};

struct EngineMessage {
    int what = 0;
    int arg1 = 0;
    int arg2 = 0;
    void* payload = nullptr;  // owned; freed with av_freep
};

class MessageQueue {
public:
    MessageQueue();
    virtual ~MessageQueue();
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    int Post(const EngineMessage& message);
    int Post(int what, int arg1 = 0, int arg2 = 0) { return Post(EngineMessage{what, arg1, arg2, nullptr}); }
    // 1 with a message, 0 when empty and not blocking, -1 when aborted.
    int Take(EngineMessage* message, bool block);
    void Abort();

    // Frees a consumed message's payload.
    static void FreePayload(EngineMessage* message);

private:
    // guards m_aborted and m_messages
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_aborted = false;
    std::deque<EngineMessage> m_messages;
};

}  // namespace MediaPlayer
