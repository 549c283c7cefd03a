// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class CPowerSession;

// The power and session requests the main window makes: idle inhibition while playing and the
// after-playback actions. The window goes through this seam so tests can record the requests
// instead of sending them to the desktop.
class IPowerActions {
public:
    virtual ~IPowerActions() = default;
    virtual bool InhibitIdle(const QString& reason) = 0;
    virtual bool UninhibitIdle() = 0;
    virtual bool MonitorOff() = 0;
    virtual bool Suspend() = 0;
    virtual bool Hibernate() = 0;
    virtual bool PowerOff() = 0;
    virtual bool LogOff() = 0;
    virtual bool Lock() = 0;
};

// The requests carried out by the desktop's power and session services.
class CPowerSessionActions : public IPowerActions {
public:
    explicit CPowerSessionActions(CPowerSession& session) : m_session(session) {}
    bool InhibitIdle(const QString& reason) override;
    bool UninhibitIdle() override;
    bool MonitorOff() override;
    bool Suspend() override;
    bool Hibernate() override;
    bool PowerOff() override;
    bool LogOff() override;
    bool Lock() override;

private:
    CPowerSession& m_session;
};
