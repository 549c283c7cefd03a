// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/known_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace KnownFolders {

namespace {

QString FirstLocation(QStandardPaths::StandardLocation location)
{
    const QStringList paths = QStandardPaths::standardLocations(location);
    // The first entry is the highest-priority location; the result is empty when Qt knows none.
    return paths.isEmpty() ? QString() : paths.first();
}

}  // namespace

QString DataFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // An empty base stays empty, instead of becoming the relative path "/Pelmora".
    return base.isEmpty() ? QString() : base + QStringLiteral("/Pelmora");
}

QString ConfigFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base.isEmpty() ? QString() : base + QStringLiteral("/Pelmora");
}

QString PicturesFolder()
{
    return FirstLocation(QStandardPaths::PicturesLocation);
}

QString VideosFolder()
{
    return FirstLocation(QStandardPaths::MoviesLocation);
}

QString RuntimeFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // $XDG_RUNTIME_DIR is used only when it names an existing directory; otherwise Qt's runtime
    // location is returned.
    if (!runtime.isEmpty() && QFileInfo(QString::fromLocal8Bit(runtime)).isDir())
        return QString::fromLocal8Bit(runtime);
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

bool CreatePrivateFolder(const QString& path, QString* error)
{
    // An empty path is rejected before QFileInfo or mkpath sees it.
    if (path.isEmpty()) {
        if (error) *error = QStringLiteral("empty path");
        return false;
    }
    QFileInfo info(path);
    // An existing directory counts as success, and its mode is left unchanged.
    if (info.isDir()) return true;
    QDir dir;
    // mkpath creates every missing parent along the way.
    if (!dir.mkpath(path)) {
        if (error) *error = QStringLiteral("Cannot create the specified directory: %1").arg(path);
        return false;
    }
    // Only the final component is set to owner-only access; parents keep their default mode, and
    // the result of this call does not affect the return value.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

}  // namespace KnownFolders
