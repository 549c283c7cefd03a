// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/shell_location.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>

#include "platform/path_is_url.h"

MediaLocationAction ClassifyMediaLocation(const QString& location)
{
    MediaLocationAction action;
    // A blank or whitespace-only location gives kNone.
    if (location.trimmed().isEmpty()) return action;
    if (PathIsURL(location)) {
        const QUrl url(location);
        const QString scheme = url.scheme().toLower();
        if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))) {
            action.kind = MediaLocationAction::kOpenUrl;
            action.target = url;
        }
        return action;
    }
    const QFileInfo file(location);
    // A relative name such as "clip.mkv" gives kNone; only absolute paths reach the file manager.
    if (!file.isAbsolute()) return action;
    action.kind = MediaLocationAction::kShowInFolder;
    action.target = QUrl::fromLocalFile(file.absoluteFilePath());
    return action;
}

bool OpenMediaLocation(const QString& location)
{
    const MediaLocationAction action = ClassifyMediaLocation(location);
    switch (action.kind) {
        case MediaLocationAction::kOpenUrl:
            return QDesktopServices::openUrl(action.target);
        case MediaLocationAction::kShowInFolder: {
            QDBusMessage call = QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
                QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
            call << QStringList{action.target.toString()} << QString();
            // Blocks the calling thread for up to 3000 ms. ShowItems takes a list of URIs and a
            // startup id, which is left empty here.
            const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
            // Only a method reply counts as success; an error reply or a timeout falls through to
            // opening the file's parent folder, whose result is returned.
            if (reply.type() == QDBusMessage::ReplyMessage) return true;
            // No file manager service: open the folder itself.
            return QDesktopServices::openUrl(
                QUrl::fromLocalFile(QFileInfo(action.target.toLocalFile()).absolutePath()));
        }
        case MediaLocationAction::kNone:
            break;
    }
    // kNone: nothing is opened and false is returned.
    return false;
}
