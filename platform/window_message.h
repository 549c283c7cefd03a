// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>

#include <QEvent>

class QObject;

// Numbered window messages carried as Qt events of type QEvent::User + number.
namespace WindowMessages {
constexpr int kUser = 0x0400;  // WM_USER
constexpr int kApp = 0x8000;   // WM_APP

constexpr int kPlaybackEnded = kUser + 1;        // 1025
constexpr int kVideoRefresh = kUser + 2;         // 1026
constexpr int kCommandLine = kUser + 3;          // 1027
constexpr int kVolumeChanged = kUser + 4;        // 1028
constexpr int kPositionChanged = kUser + 5;      // 1029
constexpr int kDropData = kUser + 6;             // 1030
constexpr int kRedraw = kUser + 7;               // 1031
constexpr int kPlaybackStarted = kUser + 8;      // 1032
constexpr int kSeekDone = kUser + 9;             // 1033
constexpr int kSubtitleSearchDone = kUser + 10;  // 1034
constexpr int kLogLine = kUser + 11;             // 1035
constexpr int kShowToast = kApp + 1;             // 0x8001
constexpr int kSubtitleDownloaded = kApp + 2;    // 0x8002
constexpr int kUploadRequest = kApp + 3;         // 0x8003
constexpr int kSubtitleReport = kApp + 4;        // online subtitle progress meant for its windows
constexpr int kSubtitleNotice = kApp + 5;        // a failure text of an online subtitle service
}  // namespace WindowMessages

// One window message: wParam, lParam and an optional payload the event owns (freed with the
// event whether or not anybody handled it). A sender waiting on another thread is answered when
// the event is destroyed: with the handler's result, or 0 when it was never handled.
class CWindowMessage : public QEvent {
public:
    struct Reply;

    CWindowMessage(int message, std::uintptr_t wParam, std::intptr_t lParam, std::shared_ptr<void> payload = {});
    ~CWindowMessage() override;
    Q_DISABLE_COPY_MOVE(CWindowMessage)

    static QEvent::Type TypeOf(int message) { return static_cast<QEvent::Type>(QEvent::User + message); }
    // The message number of a Qt event, or 0 when it is no window message.
    static int MessageOf(const QEvent* event);

    int Message() const { return m_message; }
    std::uintptr_t WParam() const { return m_wParam; }
    std::intptr_t LParam() const { return m_lParam; }
    template <typename T>
    T* Payload() const
    {
        return static_cast<T*>(m_payload.get());
    }

    void SetResult(std::intptr_t result) { m_result = result; }
    std::intptr_t Result() const { return m_result; }

    void AttachReply(std::shared_ptr<Reply> reply) { m_reply = std::move(reply); }

private:
    int m_message;
    std::uintptr_t m_wParam;
    std::intptr_t m_lParam;
    std::shared_ptr<void> m_payload;
    std::intptr_t m_result = 0;
    std::shared_ptr<Reply> m_reply;
};

// PostMessage: queues the message for `target`'s thread. False when there is no target.
bool PostWindowMessage(QObject* target, int message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0,
                       std::shared_ptr<void> payload = {});

// The halves of a SendWindowMessage from another thread, for a sender that posts under its own lock
// (so that removing the target's posted events answers every sender): post, then wait.
std::shared_ptr<CWindowMessage::Reply> PostWindowMessageForReply(QObject* target, int message,
                                                                 std::uintptr_t wParam = 0, std::intptr_t lParam = 0,
                                                                 std::shared_ptr<void> payload = {});
std::intptr_t WaitForWindowMessageReply(const std::shared_ptr<CWindowMessage::Reply>& reply);

// SendMessage: delivers at once on the target's thread and returns the handler's result.
// From another thread it posts and waits; never call it from a thread the target may wait on.
std::intptr_t SendWindowMessage(QObject* target, int message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0,
                                std::shared_ptr<void> payload = {});
