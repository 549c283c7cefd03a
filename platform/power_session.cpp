// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/power_session.h"

#include <unistd.h>

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QLoggingCategory>

#include "platform/display_power.h"
#include "platform/session_bus.h"

Q_LOGGING_CATEGORY(lcPower, "pelmora.power")

namespace {

const QString kLogin1 = QStringLiteral("org.freedesktop.login1");
const QString kLogin1Path = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSession = QStringLiteral("org.freedesktop.login1.Session");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kScreenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
// The standard path first; older KDE and some lockers only serve the short one.
const QStringList kScreenSaverPaths{QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("/ScreenSaver")};
const QString kAppName = QStringLiteral("Pelmora");

// A hung service must not freeze the window for D-Bus's default 25 seconds.
constexpr int kCallTimeoutMs = 5000;

struct Service {
    const QDBusConnection& bus;
    QString name;
    QString path;
    QString interface;
};

// One blocking call; failures are logged unless `quiet` (for probes whose failure has a fallback).
QDBusMessage Call(const Service& to, const QString& method, const QVariantList& args, bool quiet = false)
{
    if (!to.bus.isConnected()) {
        if (!quiet) qCWarning(lcPower, "%s.%s: bus not connected", qPrintable(to.interface), qPrintable(method));
        return QDBusMessage::createError(QStringLiteral("org.freedesktop.DBus.Error.Disconnected"),
                                         QStringLiteral("not connected"));
    }
    QDBusMessage message = QDBusMessage::createMethodCall(to.name, to.path, to.interface, method);
    message.setArguments(args);
    QDBusMessage reply = to.bus.call(message, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage && !quiet)
        qCWarning(lcPower, "%s.%s failed: %s", qPrintable(to.interface), qPrintable(method),
                  qPrintable(reply.errorMessage()));
    return reply;
}

bool Succeeded(const QDBusMessage& reply)
{
    return reply.type() == QDBusMessage::ReplyMessage;
}

QVariant FirstResult(const QDBusMessage& reply)
{
    return Succeeded(reply) && !reply.arguments().isEmpty() ? reply.arguments().first() : QVariant();
}

}  // namespace

struct CPowerSession::Private {
    Private(const QDBusConnection& systemBus, const QDBusConnection& sessionBus)
        : system(systemBus), session(sessionBus)
    {}

    QDBusConnection system;
    QDBusConnection session;
    QString sessionId;  // own logind session; empty when it could not be found
    QString sessionPath;
    uint cookie = 0;  // ScreenSaver inhibition, valid while cookiePath is set
    QString cookiePath;
    QDBusUnixFileDescriptor idleInhibitor;  // logind's idle lock, when no screen saver service answered
    QDBusUnixFileDescriptor sleepDelay;     // holds sleep back until playback has been paused
    bool locked = false;
    bool sleeping = false;

    Service Manager() const { return {system, kLogin1, kLogin1Path, kManager}; }
    Service ScreenSaver(const QString& path) const { return {session, kScreenSaver, path, kScreenSaver}; }

    void FindOwnSession();
    void TakeSleepDelay();
    bool SessionCall(const QString& method);
};

void CPowerSession::Private::FindOwnSession()
{
    if (!system.isConnected()) return;
    // The object path of a candidate is only trusted once the session object answers with its Id.
    const auto adopt = [this](const QVariant& path) {
        if (!path.isValid()) return false;
        const QString objectPath = path.value<QDBusObjectPath>().path();
        const QVariant id = FirstResult(Call({system, kLogin1, objectPath, kProperties}, QStringLiteral("Get"),
                                             {kSession, QStringLiteral("Id")}, true));
        if (!id.isValid()) return false;
        sessionPath = objectPath;
        sessionId = id.value<QDBusVariant>().variant().toString();
        return !sessionId.isEmpty();
    };
    const QString id = qEnvironmentVariable("XDG_SESSION_ID");
    if (!id.isEmpty() && adopt(FirstResult(Call(Manager(), QStringLiteral("GetSession"), {id}, true)))) return;
    if (adopt(FirstResult(Call(Manager(), QStringLiteral("GetSessionByPID"), {uint(getpid())}, true)))) return;
    sessionPath.clear();
    sessionId.clear();
    qCInfo(lcPower, "no login session found; lock goes through the screen saver, log off is unavailable");
}

void CPowerSession::Private::TakeSleepDelay()
{
    if (!system.isConnected() || sleepDelay.isValid()) return;
    const QVariant fd = FirstResult(
        Call(Manager(), QStringLiteral("Inhibit"),
             {QStringLiteral("sleep"), kAppName, QStringLiteral("Pausing playback"), QStringLiteral("delay")}, true));
    if (fd.isValid())
        sleepDelay = fd.value<QDBusUnixFileDescriptor>();
    else
        qCInfo(lcPower, "no sleep delay lock; playback may pause only after the machine wakes");
}

bool CPowerSession::Private::SessionCall(const QString& method)
{
    if (sessionId.isEmpty()) {
        qCWarning(lcPower, "%s: own login session unknown", qPrintable(method));
        return false;
    }
    return Succeeded(Call(Manager(), method, {sessionId}));
}

CPowerSession::CPowerSession(const QDBusConnection& systemBus, const QDBusConnection& sessionBus, QObject* parent)
    : QObject(parent), d(std::make_unique<Private>(systemBus, sessionBus))
{
    d->FindOwnSession();
    d->TakeSleepDelay();
    if (d->system.isConnected()) {
        d->system.connect(kLogin1, kLogin1Path, kManager, QStringLiteral("PrepareForSleep"), this,
                          SLOT(OnPrepareForSleep(bool)));
        if (!d->sessionPath.isEmpty()) {
            d->system.connect(kLogin1, d->sessionPath, kSession, QStringLiteral("Lock"), this, SLOT(OnSessionLock()));
            d->system.connect(kLogin1, d->sessionPath, kSession, QStringLiteral("Unlock"), this,
                              SLOT(OnSessionUnlock()));
            // Lockers that lock by themselves only report it through LockedHint.
            d->system.connect(kLogin1, d->sessionPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                              SLOT(OnSessionPropertiesChanged(QString, QVariantMap, QStringList)));
        }
    }
    if (d->session.isConnected()) {
        for (const QString& path : kScreenSaverPaths)
            d->session.connect(kScreenSaver, path, kScreenSaver, QStringLiteral("ActiveChanged"), this,
                               SLOT(OnScreenSaverActiveChanged(bool)));
    }
}

CPowerSession::CPowerSession(QObject* parent)
    : CPowerSession(QDBusConnection::systemBus(), SessionBusIfRunning(), parent)
{}

CPowerSession::~CPowerSession()
{
    if (IdleInhibited()) UninhibitIdle();
}

bool CPowerSession::InhibitIdle(const QString& reason)
{
    if (IdleInhibited()) return true;
    for (const QString& path : kScreenSaverPaths) {
        const QVariant cookie =
            FirstResult(Call(d->ScreenSaver(path), QStringLiteral("Inhibit"), {kAppName, reason}, true));
        if (cookie.isValid()) {
            d->cookie = cookie.toUInt();
            d->cookiePath = path;
            return true;
        }
    }
    // Without a screen saver service, logind's idle lock still keeps its idle action (often a
    // suspend) away.
    const QVariant fd = FirstResult(Call(d->Manager(), QStringLiteral("Inhibit"),
                                         {QStringLiteral("idle"), kAppName, reason, QStringLiteral("block")}));
    if (!fd.isValid()) return false;
    d->idleInhibitor = fd.value<QDBusUnixFileDescriptor>();
    return d->idleInhibitor.isValid();
}

bool CPowerSession::UninhibitIdle()
{
    if (d->idleInhibitor.isValid()) {
        // Closing the descriptor ends the lock.
        d->idleInhibitor = QDBusUnixFileDescriptor();
        return true;
    }
    if (d->cookiePath.isEmpty()) return false;
    const QString path = std::exchange(d->cookiePath, QString());
    // Forgotten either way: a service that went away has dropped the inhibition with it.
    return Succeeded(Call(d->ScreenSaver(path), QStringLiteral("UnInhibit"), {d->cookie}));
}

bool CPowerSession::IdleInhibited() const
{
    return !d->cookiePath.isEmpty() || d->idleInhibitor.isValid();
}

bool CPowerSession::MonitorOff()
{
    if (ForceDisplayOffX11()) return true;
    // Wayland and servers without DPMS: blanking through the screen saver is the portable way.
    for (const QString& path : kScreenSaverPaths) {
        const QVariant done = FirstResult(Call(d->ScreenSaver(path), QStringLiteral("SetActive"), {true}, true));
        if (done.isValid()) return done.toBool();
    }
    qCWarning(lcPower, "cannot turn the monitor off: no DPMS display and no screen saver service");
    return false;
}

// interactive = false: the user chose the action beforehand, so no authentication prompt.
bool CPowerSession::Suspend()
{
    return Succeeded(Call(d->Manager(), QStringLiteral("Suspend"), {false}));
}
bool CPowerSession::Hibernate()
{
    return Succeeded(Call(d->Manager(), QStringLiteral("Hibernate"), {false}));
}
bool CPowerSession::PowerOff()
{
    return Succeeded(Call(d->Manager(), QStringLiteral("PowerOff"), {false}));
}
bool CPowerSession::LogOff()
{
    return d->SessionCall(QStringLiteral("TerminateSession"));
}

bool CPowerSession::Lock()
{
    if (!d->sessionId.isEmpty() && d->SessionCall(QStringLiteral("LockSession"))) return true;
    for (const QString& path : kScreenSaverPaths)
        if (Succeeded(Call(d->ScreenSaver(path), QStringLiteral("Lock"), {}, true))) return true;
    qCWarning(lcPower, "cannot lock the session: neither logind nor a screen saver service took the request");
    return false;
}

void CPowerSession::OnPrepareForSleep(bool start)
{
    if (start) {
        if (!d->sleeping) {
            d->sleeping = true;
            emit Suspending();
        }
        // The receivers have paused by now; let the machine go.
        d->sleepDelay = QDBusUnixFileDescriptor();
    } else {
        if (d->sleeping) {
            d->sleeping = false;
            emit Resumed();
        }
        d->TakeSleepDelay();
    }
}

// Lock requests, LockedHint and the screen saver may all report one lock: receivers see each
// change once, so a pause made on lock is not undone by a second report.
void CPowerSession::SetLocked(bool locked)
{
    if (d->locked == locked) return;
    d->locked = locked;
    if (locked)
        emit SessionLocked();
    else
        emit SessionUnlocked();
}

void CPowerSession::OnSessionLock()
{
    SetLocked(true);
}
void CPowerSession::OnSessionUnlock()
{
    SetLocked(false);
}

void CPowerSession::OnSessionPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&)
{
    const auto hint = changed.find(QStringLiteral("LockedHint"));
    if (interface == kSession && hint != changed.end()) SetLocked(hint->toBool());
}

void CPowerSession::OnScreenSaverActiveChanged(bool active)
{
    SetLocked(active);
}
