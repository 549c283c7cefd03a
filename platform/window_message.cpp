// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window_message.h"

#include <condition_variable>
#include <mutex>

#include <QCoreApplication>
#include <QObject>
#include <QThread>

// Carries numbered messages between threads as Qt events. Posting queues a CWindowMessage for the
// target's thread. A send on the target's own thread builds the event on the stack, delivers it at
// once through sendEvent and reads the result the handler set. A send from another thread posts an
// event with an attached Reply, which the event and the waiting sender share. The event's
// destructor stores the result and wakes the sender, whether the event was handled or not.
struct CWindowMessage::Reply {
    std::mutex mutex;  // guards done and result
    std::condition_variable answered;
    bool done = false;
    std::intptr_t result = 0;
};

CWindowMessage::CWindowMessage(int message, std::uintptr_t wParam, std::intptr_t lParam, std::shared_ptr<void> payload)
    : QEvent(TypeOf(message)), m_message(message), m_wParam(wParam), m_lParam(lParam), m_payload(std::move(payload))
{}

CWindowMessage::~CWindowMessage()
{
    if (!m_reply) return;
    {
        std::lock_guard lock(m_reply->mutex);
        m_reply->done = true;
        // m_result stays 0 unless a handler called SetResult, so an event dropped unhandled
        // answers 0.
        m_reply->result = m_result;
    }
    m_reply->answered.notify_all();
}

int CWindowMessage::MessageOf(const QEvent* event)
{
    if (!event || event->type() < QEvent::User) return 0;
    // Other user-type events share this range, so the type number alone does not prove the event
    // is a CWindowMessage.
    if (!dynamic_cast<const CWindowMessage*>(event)) return 0;
    return static_cast<const CWindowMessage*>(event)->Message();
}

bool PostWindowMessage(QObject* target, int message, std::uintptr_t wParam, std::intptr_t lParam,
                       std::shared_ptr<void> payload)
{
    if (!target) return false;
    QCoreApplication::postEvent(target, new CWindowMessage(message, wParam, lParam, std::move(payload)));
    return true;
}

std::intptr_t SendWindowMessage(QObject* target, int message, std::uintptr_t wParam, std::intptr_t lParam,
                                std::shared_ptr<void> payload)
{
    if (!target) return 0;
    // On the target's own thread nothing may wait, since the waiting thread is the one that would
    // have to handle the event.
    if (target->thread() == QThread::currentThread()) {
        CWindowMessage event(message, wParam, lParam, std::move(payload));
        QCoreApplication::sendEvent(target, &event);
        return event.Result();
    }
    return WaitForWindowMessageReply(PostWindowMessageForReply(target, message, wParam, lParam, std::move(payload)));
}

std::shared_ptr<CWindowMessage::Reply> PostWindowMessageForReply(QObject* target, int message, std::uintptr_t wParam,
                                                                 std::intptr_t lParam, std::shared_ptr<void> payload)
{
    if (!target) return nullptr;
    auto reply = std::make_shared<CWindowMessage::Reply>();
    auto* event = new CWindowMessage(message, wParam, lParam, std::move(payload));
    event->AttachReply(reply);
    QCoreApplication::postEvent(target, event);
    return reply;
}

std::intptr_t WaitForWindowMessageReply(const std::shared_ptr<CWindowMessage::Reply>& reply)
{
    if (!reply) return 0;
    std::unique_lock lock(reply->mutex);
    // The predicate covers spurious wakeups and a reply already answered before this thread starts
    // waiting.
    reply->answered.wait(lock, [&] { return reply->done; });
    return reply->result;
}
