// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QElapsedTimer>

// The progress on the player's launcher or task-manager entry (the Unity launcher-entry signal,
// which docks and task managers of several desktops read), for application://pelmora.desktop.
class CLauncherEntry {
public:
    enum class State { kNone, kNormal, kPaused };

    explicit CLauncherEntry(const QDBusConnection& bus);

    // Nothing is sent when neither the state nor the shown value changed.
    void SetState(State state);
    // `value` of `maximum` (the seek bar's 0..32767).
    void SetValue(int value, int maximum);

    State CurrentState() const { return m_state; }

private:
    void Send();

    QDBusConnection m_bus;
    State m_state = State::kNone;
    double m_progress = 0.0;
    double m_sentProgress = -1.0;
    State m_sentState = State::kNone;
    bool m_sentOnce = false;
    QElapsedTimer m_sinceSent;
};
