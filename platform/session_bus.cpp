// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/session_bus.h"

#include <QFileInfo>
#include <QString>

QDBusConnection SessionBusIfRunning()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
        (runtime.isEmpty() || !QFileInfo::exists(runtime + QStringLiteral("/bus"))))
        return QDBusConnection(QStringLiteral("pelmora-no-session-bus"));
    return QDBusConnection::sessionBus();
}
