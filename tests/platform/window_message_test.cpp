// SPDX-License-Identifier: GPL-3.0-or-later
#include <atomic>
#include <future>
#include <thread>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include "platform/window_message.h"

namespace {

// Exercises CWindowMessage, a QEvent that carries a message number, two parameters, an optional
// shared payload and a result. It also covers SendWindowMessage and PostWindowMessage, which
// deliver such an event to a QObject. Receiver handles each window message by counting it, copying
// a std::string payload and answering wParam + lParam + the message number. The tests check the
// mapping to event types, a same-thread send that answers at once, and a post that waits for the
// event loop. They also check a worker's send that blocks until the main thread processes events,
// and a send whose target is deleted unhandled, which must answer 0 and free the payload.
int g_argc = 1;
char g_name[] = "window_message_test";
char* g_argv[] = {g_name, nullptr};

// Answers every window message with wParam + lParam and remembers the last payload.
class Receiver : public QObject {
public:
    int handled = 0;
    std::string lastPayload;

protected:
    bool event(QEvent* e) override
    {
        // MessageOf gives 0 for any event that is not a window message, as the plain QEvent::User
        // check shows, so such events fall through to QObject::event.
        if (const int message = CWindowMessage::MessageOf(e)) {
            auto* m = static_cast<CWindowMessage*>(e);
            ++handled;
            // Payload<std::string>() gives null when no string payload is attached, as in the
            // worker test that sends none.
            if (auto* text = m->Payload<std::string>()) lastPayload = *text;
            // Example: message 1027 with 3 and 4 answers 1027 + 3 + 4 = 1034, which the
            // same-thread test expects as 1027 + 7.
            m->SetResult(static_cast<std::intptr_t>(m->WParam()) + m->LParam() + message);
            return true;
        }
        return QObject::event(e);
    }
};

TEST(WindowMessage, EventTypeIsUserPlusNumber)
{
    // The event type is QEvent::User plus the message number, and MessageOf maps it back.
    EXPECT_EQ(CWindowMessage::TypeOf(1027), QEvent::User + 1027);
    CWindowMessage m(WindowMessages::kShowToast, 1, 2);
    EXPECT_EQ(m.type(), QEvent::User + 0x8001);
    EXPECT_EQ(CWindowMessage::MessageOf(&m), 0x8001);
    QEvent plain(QEvent::User);
    EXPECT_EQ(CWindowMessage::MessageOf(&plain), 0);
}

TEST(WindowMessage, SendOnTheSameThreadAnswersAtOnce)
{
    QCoreApplication app(g_argc, g_argv);
    Receiver receiver;
    // On the same thread the handler runs inside the call, so handled and lastPayload are already
    // updated when it returns.
    EXPECT_EQ(SendWindowMessage(&receiver, 1027, 3, 4, std::make_shared<std::string>("x")), 1027 + 7);
    EXPECT_EQ(receiver.handled, 1);
    EXPECT_EQ(receiver.lastPayload, "x");
    // A null target answers 0 and no handler runs.
    EXPECT_EQ(SendWindowMessage(nullptr, 1027), 0);
}

TEST(WindowMessage, PostIsDeliveredByTheEventLoopWithItsPayload)
{
    QCoreApplication app(g_argc, g_argv);
    Receiver receiver;
    ASSERT_TRUE(PostWindowMessage(&receiver, WindowMessages::kLogLine, 0, 0, std::make_shared<std::string>("line")));
    // Posting only queues the event; nothing is handled until processEvents runs.
    EXPECT_EQ(receiver.handled, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.handled, 1);
    EXPECT_EQ(receiver.lastPayload, "line");
    // Posting to a null target fails.
    EXPECT_FALSE(PostWindowMessage(nullptr, 1035));
}

TEST(WindowMessage, SendFromAWorkerWaitsForTheHandlersResult)
{
    QCoreApplication app(g_argc, g_argv);
    Receiver receiver;
    std::future<std::intptr_t> answer =
        std::async(std::launch::async, [&] { return SendWindowMessage(&receiver, 1033, 10, 20); });
    // The worker stays blocked in SendWindowMessage until this loop runs the handler; its answer
    // is 1033 + 10 + 20.
    while (answer.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    EXPECT_EQ(answer.get(), 1033 + 30);
    EXPECT_EQ(receiver.handled, 1);
}

// Guards against a worker hanging in SendMessage when the window goes away before handling it.
TEST(WindowMessage, AMessageDestroyedUnhandledAnswersZero)
{
    QCoreApplication app(g_argc, g_argv);
    auto* receiver = new Receiver;
    auto payload = std::make_shared<std::string>("owned");
    std::weak_ptr<std::string> watch = payload;
    std::atomic<bool> started{false};
    // The payload is moved into the worker so that the message becomes its only owner; watch tells
    // whether that owner let it go.
    std::future<std::intptr_t> answer = std::async(std::launch::async, [&, p = std::move(payload)]() mutable {
        started = true;
        return SendWindowMessage(receiver, 1034, 1, 1, std::move(p));
    });
    while (!started) std::this_thread::yield();
    // Give the worker time to queue the event, then destroy the target without running the loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The receiver is deleted with the event still pending; the worker must then wake with 0
    // instead of waiting on.
    delete receiver;
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(answer.get(), 0);
    // The payload was released along with the unhandled message.
    EXPECT_TRUE(watch.expired());
}

}  // namespace
