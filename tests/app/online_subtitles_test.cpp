// SPDX-License-Identifier: GPL-3.0-or-later
#include <atomic>
#include <thread>

#include <QCoreApplication>
#include <QObject>
#include <gtest/gtest.h>

#include "app/online/online_subtitles.h"
#include "platform/window_message.h"

namespace {

// Answers every window message with 7.
class Receiver : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (CWindowMessage::MessageOf(e) == 0) return QObject::event(e);
        static_cast<CWindowMessage*>(e)->SetResult(7);
        return true;
    }
};

int argc = 1;
char name[] = "test";
char* argv[] = {name, nullptr};

}  // namespace

// A worker waiting for the window when the frame goes must be answered, or the manager that waits
// for its workers would never end.
TEST(SubtitleWorkflowHost, DetachAnswersWaitingWorkersAndLaterSendsReturnAtOnce)
{
    QCoreApplication app(argc, argv);
    Receiver receiver;
    CSubtitleWorkflowHost host(&receiver);

    std::atomic<std::intptr_t> answer{-1};
    std::thread worker([&] { answer = host.Send(SubtitleWorkflowHost::kMainFrame, 0x8002, 0, 0, nullptr); });
    // Delivered while the window still handles messages.
    while (answer.load() == -1) QCoreApplication::processEvents();
    worker.join();
    EXPECT_EQ(answer.load(), 7);

    answer = -1;
    std::atomic<bool> posted{false};
    std::thread waiting([&] {
        posted = true;
        answer = host.Send(SubtitleWorkflowHost::kSearchWindow, 4028, 1, 0, nullptr);
    });
    while (!posted.load()) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the report is queued, unhandled
    host.Detach();
    waiting.join();
    EXPECT_EQ(answer.load(), 0);
    EXPECT_EQ(host.Send(SubtitleWorkflowHost::kMainFrame, 0x8002, 0, 0, nullptr), 0);
}
