// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop_notifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QUrl>
#include <QVariantMap>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
constexpr int kShownMax = 16;  // older ids are forgotten; their activation changes nothing

}  // namespace

CDesktopNotifications::CDesktopNotifications(const QDBusConnection& bus, QObject* parent) : QObject(parent), m_bus(bus)
{
    // Without a bus connection no signals are subscribed, and Show also returns early, so nothing
    // is shown and Activated never fires.
    if (!m_bus.isConnected()) return;
    // The subscription receives these signals for every program's notifications; OnActionInvoked
    // and OnClosed filter by the ids in m_shown.
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(OnActionInvoked(uint, QString)));
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this, SLOT(OnClosed(uint, uint)));
}

QString CDesktopNotifications::EscapeBody(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // Only the three markup characters are replaced, so "a<b & c" becomes "a&lt;b &amp; c" and
    // quotes pass unchanged.
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            out += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<'))
            out += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>'))
            out += QStringLiteral("&gt;");
        else
            out += c;
    }
    return out;
}

void CDesktopNotifications::Show(const QString& summary, const QString& body, const QString& iconPath)
{
    if (!m_bus.isConnected()) return;
    // The picture is used only when the path names an existing regular file; otherwise the icon
    // name "pelmora" is sent and no image-path hint is added.
    const bool picture = !iconPath.isEmpty() && QFileInfo(iconPath).isFile();
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("pelmora"));
    if (picture) hints.insert(QStringLiteral("image-path"), QUrl::fromLocalFile(iconPath).toString());
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // Notify takes these in order: application name, replaces-id 0 for a new notification, icon,
    // summary, escaped body, action key/label pairs ("default" labelled "Pelmora"), hints, and
    // timeout -1 for the server's default.
    call << QStringLiteral("Pelmora") << uint(0) << (picture ? iconPath : QStringLiteral("pelmora")) << summary
         << EscapeBody(body) << QStringList{QStringLiteral("default"), QStringLiteral("Pelmora")} << hints << int(-1);
    // Never waits: a missing or slow server costs the player nothing.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        // The reply carries the id the server assigned; an error reply, such as no server, leaves
        // m_shown unchanged.
        const QDBusPendingReply<uint> reply = *finished;
        if (!reply.isError()) {
            // At most kShownMax ids are kept, oldest dropped first, so the 17th reply pushes out
            // the first id.
            m_shown.append(reply.value());
            while (m_shown.size() > kShownMax) m_shown.removeFirst();
        }
        // deleteLater is used because the watcher is the object emitting this signal.
        finished->deleteLater();
    });
}

void CDesktopNotifications::OnActionInvoked(uint id, const QString& action)
{
    // The signal is broadcast for every program's notifications.
    if (action == QLatin1String("default") && m_shown.contains(id)) emit Activated();
}

void CDesktopNotifications::OnClosed(uint id, uint)
{
    // removeAll drops the id once the notification is closed; an id from another program is simply
    // not found.
    m_shown.removeAll(id);
}
