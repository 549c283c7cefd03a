// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktop/power_actions.h"

#include "platform/power_session.h"

// Each action forwards to the session object and returns its success flag unchanged, so the window
// sees the desktop's answer. Tests can swap in their own IPowerActions.
bool CPowerSessionActions::InhibitIdle(const QString& reason)
{
    return m_session.InhibitIdle(reason);
}
bool CPowerSessionActions::UninhibitIdle()
{
    return m_session.UninhibitIdle();
}
bool CPowerSessionActions::MonitorOff()
{
    return m_session.MonitorOff();
}
bool CPowerSessionActions::Suspend()
{
    return m_session.Suspend();
}
bool CPowerSessionActions::Hibernate()
{
    return m_session.Hibernate();
}
bool CPowerSessionActions::PowerOff()
{
    return m_session.PowerOff();
}
bool CPowerSessionActions::LogOff()
{
    return m_session.LogOff();
}
bool CPowerSessionActions::Lock()
{
    return m_session.Lock();
}
