// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The desktop's power and session services as the player needs them: keeping the screen awake while
// playing, the power actions that may follow playback, and the suspend/lock events that pause it.
// Everything runs on the user-interface thread; the signals arrive there too.
class CPowerSession : public QObject {
    Q_OBJECT
public:
    // Uses the given buses (the real system and session buses in the application, private ones in tests).
    CPowerSession(const QDBusConnection& systemBus, const QDBusConnection& sessionBus, QObject* parent = nullptr);
    // The real system and session buses.
    explicit CPowerSession(QObject* parent = nullptr);
    ~CPowerSession() override;
    Q_DISABLE_COPY_MOVE(CPowerSession)

    // Keeps the screen saver and display power-down away while media plays. Returns false when no
    // service took the request (the caller logs it). Calling it again while inhibited does nothing.
    bool InhibitIdle(const QString& reason);
    // Gives the inhibition back; returns false when none was held or the service refused.
    bool UninhibitIdle();
    bool IdleInhibited() const;

    // After-playback actions. Each returns whether the request was accepted; none asks for confirmation.
    bool MonitorOff();
    bool Suspend();
    bool Hibernate();
    bool PowerOff();
    bool LogOff();
    bool Lock();

signals:
    void Suspending();  // the machine is about to sleep
    void Resumed();     // it woke up again
    void SessionLocked();
    void SessionUnlocked();

private slots:
    void OnPrepareForSleep(bool start);
    void OnSessionLock();
    void OnSessionUnlock();
    void OnSessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                    const QStringList& invalidated);
    void OnScreenSaverActiveChanged(bool active);

private:
    void SetLocked(bool locked);

    struct Private;
    std::unique_ptr<Private> d;
};
