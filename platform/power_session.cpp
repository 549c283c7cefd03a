#include "platform/power_session.h"

// Placeholder until the D-Bus services are wired in: every request is refused.
struct CPowerSession::Private {
    bool inhibited = false;
};

CPowerSession::CPowerSession(const QDBusConnection&, const QDBusConnection&, QObject* parent)
    : QObject(parent), d(std::make_unique<Private>())
{
}

CPowerSession::CPowerSession(QObject* parent)
    : CPowerSession(QDBusConnection::systemBus(), QDBusConnection::sessionBus(), parent)
{
}

CPowerSession::~CPowerSession() = default;

bool CPowerSession::InhibitIdle(const QString&) { return false; }
bool CPowerSession::UninhibitIdle() { return false; }
bool CPowerSession::IdleInhibited() const { return d->inhibited; }
bool CPowerSession::MonitorOff() { return false; }
bool CPowerSession::Suspend() { return false; }
bool CPowerSession::Hibernate() { return false; }
bool CPowerSession::PowerOff() { return false; }
bool CPowerSession::LogOff() { return false; }
bool CPowerSession::Lock() { return false; }
