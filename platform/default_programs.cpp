#include "platform/default_programs.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

namespace DefaultPrograms {

namespace {

constexpr int kTimeoutMs = 30000;

QString Tr(const char* text)
{
    return QCoreApplication::translate("Pelmora", text);
}

}  // namespace

QStringList MediaTypes()
{
    return {
        QStringLiteral("video/mp4"),        QStringLiteral("video/x-matroska"),    QStringLiteral("video/webm"),
        QStringLiteral("video/x-msvideo"),  QStringLiteral("video/quicktime"),     QStringLiteral("video/mpeg"),
        QStringLiteral("video/mp2t"),       QStringLiteral("video/x-flv"),         QStringLiteral("video/x-ms-wmv"),
        QStringLiteral("video/ogg"),        QStringLiteral("video/3gpp"),          QStringLiteral("audio/mpeg"),
        QStringLiteral("audio/mp4"),        QStringLiteral("audio/flac"),          QStringLiteral("audio/ogg"),
        QStringLiteral("audio/x-wav"),      QStringLiteral("audio/x-ms-wma"),      QStringLiteral("audio/aac"),
        QStringLiteral("audio/x-matroska"), QStringLiteral("audio/opus"),          QStringLiteral("audio/x-mpegurl"),
        QStringLiteral("audio/x-scpls"),    QStringLiteral("application/xspf+xml")};
}

Result AssociateMediaTypes()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (program.isEmpty()) return {false, Tr("xdg-mime was not found; install the xdg-utils package.")};
    const QStringList types = MediaTypes();
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, QStringList{QStringLiteral("default"), QString::fromLatin1(kDesktopEntry)} + types);
    if (!process.waitForFinished(kTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {false, Tr("xdg-mime did not finish.")};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString output = QString::fromLocal8Bit(process.readAll()).trimmed();
        return {false, Tr("xdg-mime failed (exit code %1): %2").arg(process.exitCode()).arg(output)};
    }
    return {true, Tr("Pelmora is now the default program for %1 media file types.").arg(types.size())};
}

}  // namespace DefaultPrograms
