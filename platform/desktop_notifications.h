// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>

// Notifications through the desktop's notification server (org.freedesktop.Notifications). Each
// has a default action; activating it emits Activated. Without a server nothing is shown and
// nothing is reported.
class CDesktopNotifications : public QObject {
    Q_OBJECT
public:
    explicit CDesktopNotifications(const QDBusConnection& bus, QObject* parent = nullptr);

    // `body` is plain text: it is escaped for servers that read markup. `iconPath` is a picture
    // file (empty: the desktop entry's icon).
    void Show(const QString& summary, const QString& body, const QString& iconPath);

    // "&", "<" and ">" as entities.
    static QString EscapeBody(const QString& text);

signals:
    void Activated();

private slots:
    void OnActionInvoked(uint id, const QString& action);
    void OnClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    QList<uint> m_shown;  // ids the server gave to this player's notifications still open
};
