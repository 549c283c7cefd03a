// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>

#include <QObject>

class QSocketNotifier;

// SIGINT and SIGTERM end the program through its normal shutdown: the handler only writes the
// signal number to a pipe, and the event loop then runs `onSignal`. A second signal while the
// first is being handled ends the process at once with the signal number as exit code.
class CSignalQuit : public QObject {
    Q_OBJECT
public:
    explicit CSignalQuit(std::function<void(int signal)> onSignal, QObject* parent = nullptr);
    ~CSignalQuit() override;
    Q_DISABLE_COPY_MOVE(CSignalQuit)

    // The number of the signal that asked to quit, or 0.
    static int ReceivedSignal();

private:
    void OnReadable();

    std::function<void(int)> m_onSignal;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
