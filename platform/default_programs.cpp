// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/default_programs.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

#include "platform/mpris_service.h"

namespace DefaultPrograms {

namespace {

constexpr int kTimeoutMs = 30000;

QString Tr(const char* text)
{
    return QCoreApplication::translate("Pelmora", text);
}

}  // namespace

// The types the desktop entry declares, so the player becomes the default for what it says it opens.
QStringList MediaTypes()
{
    return MprisMimeTypes();
}

Result AssociateMediaTypes()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    // Without xdg-mime nothing can be associated, so the user gets an install hint instead.
    if (program.isEmpty()) return {false, Tr("xdg-mime was not found; install the xdg-utils package.")};
    const QStringList types = MediaTypes();
    QProcess process;
    // The channels are merged so the failure message below carries the error text as well as the
    // normal output.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The arguments run "default", then the desktop entry, then every type, for example xdg-mime
    // default pelmora.desktop video/mp4 audio/flac.
    process.start(program, QStringList{QStringLiteral("default"), QString::fromLatin1(kDesktopEntry)} + types);
    // On timeout the process is killed and waited for again, so the QProcess is not destroyed
    // while the child still runs.
    if (!process.waitForFinished(kTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {false, Tr("xdg-mime did not finish.")};
    }
    // A crash counts as failure just like a non-zero exit code.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString output = QString::fromLocal8Bit(process.readAll()).trimmed();
        return {false, Tr("xdg-mime failed (exit code %1): %2").arg(process.exitCode()).arg(output)};
    }
    // The count reported is the number of types passed to xdg-mime.
    return {true, Tr("Pelmora is now the default program for %1 media file types.").arg(types.size())};
}

}  // namespace DefaultPrograms
