// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop_wallpaper.h"

#include <QCoreApplication>
#include <QDBusInterface>
#include <QDBusReply>
#include <QJsonDocument>
#include <QJsonArray>
#include <QProcess>
#include <QStringList>
#include <QUrl>

namespace DesktopWallpaper {

namespace {

// The same limit applies separately to starting and to finishing each program.
constexpr int kTimeoutMs = 5000;

QString Text(const char* text)
{
    return QCoreApplication::translate("Pelmora", text);
}

// Runs a program with its arguments; its standard output in `output`. True when it exited with 0.
bool Run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    // A program that is not installed fails to start here, and that counts as failure.
    if (!process.waitForStarted(kTimeoutMs)) return false;
    if (!process.waitForFinished(kTimeoutMs)) {
        process.kill();
        // After the kill, a short wait lets the process be reaped before the QProcess goes out of
        // scope.
        process.waitForFinished(1000);
        return false;
    }
    // Only standard output is collected, and only after a finished run.
    if (output) *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool SetGnome(const QString& uri)
{
    const QString schema = QStringLiteral("org.gnome.desktop.background");
    // Only a failure to set picture-uri fails the call; the result of the dark-style key below is
    // ignored.
    if (!Run(QStringLiteral("gsettings"), {QStringLiteral("set"), schema, QStringLiteral("picture-uri"), uri}))
        return false;
    // The dark-style key exists from GNOME 42 on; older versions simply refuse it.
    Run(QStringLiteral("gsettings"), {QStringLiteral("set"), schema, QStringLiteral("picture-uri-dark"), uri});
    return true;
}

bool SetKde(const QString& uri)
{
    // The URI goes into the script as a JSON string literal, so no character of it is script.
    const QByteArray literal = QJsonDocument(QJsonArray{uri}).toJson(QJsonDocument::Compact);
    const QString quoted = QString::fromUtf8(literal.mid(1, literal.size() - 2));
    // The script switches every desktop to the image plugin and writes the Image key; %1 becomes
    // the quoted literal.
    const QString script = QStringLiteral(
                               "var all = desktops();"
                               "for (var i = 0; i < all.length; i++) {"
                               "  var d = all[i];"
                               "  d.wallpaperPlugin = 'org.kde.image';"
                               "  d.currentConfigGroup = ['Wallpaper', 'org.kde.image', 'General'];"
                               "  d.writeConfig('Image', %1);"
                               "}")
                               .arg(quoted);
    QDBusInterface shell(QStringLiteral("org.kde.plasmashell"), QStringLiteral("/PlasmaShell"),
                         QStringLiteral("org.kde.PlasmaShell"));
    // The interface is invalid when plasmashell is not on the session bus, and then nothing is
    // attempted.
    if (!shell.isValid()) return false;
    const QDBusMessage reply = shell.call(QStringLiteral("evaluateScript"), script);
    // Only a normal method reply counts as success; an error message means failure.
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool SetXfce(const QString& path)
{
    QByteArray listing;
    const QString channel = QStringLiteral("xfce4-desktop");
    // This lists every property of the channel, one per line, and each line is then checked.
    if (!Run(QStringLiteral("xfconf-query"), {QStringLiteral("-c"), channel, QStringLiteral("-l")}, &listing))
        return false;
    bool any = false;
    for (const QByteArray& line : listing.split('\n')) {
        const QString property = QString::fromUtf8(line.trimmed());
        // Only absolute property paths ending in "/last-image" are set.
        if (!property.startsWith(QLatin1Char('/')) || !property.endsWith(QLatin1String("/last-image"))) continue;
        // Run is evaluated before `any`, so every matching property is still set after the first
        // success instead of being short-circuited.
        any = Run(QStringLiteral("xfconf-query"),
                  {QStringLiteral("-c"), channel, QStringLiteral("-p"), property, QStringLiteral("-s"), path}) ||
              any;
    }
    // This is false when no matching property exists or every set failed.
    return any;
}

}  // namespace

bool Set(const QString& imagePath, QString* error)
{
    // Upper-casing makes the match case-insensitive; for example "ubuntu:GNOME" becomes ["UBUNTU",
    // "GNOME"] and takes the GNOME branch.
    const QStringList desktops =
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").toUpper().split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // GNOME and KDE receive this URI, while XFCE receives the plain path.
    const QString uri = QUrl::fromLocalFile(imagePath).toString(QUrl::FullyEncoded);
    bool known = true, done = false;
    // The branches are tried in this order, so a list naming several desktops uses the first match
    // only.
    if (desktops.contains(QLatin1String("GNOME")) || desktops.contains(QLatin1String("UNITY")))
        done = SetGnome(uri);
    else if (desktops.contains(QLatin1String("KDE")))
        done = SetKde(uri);
    else if (desktops.contains(QLatin1String("XFCE")))
        done = SetXfce(imagePath);
    else
        known = false;
    if (done) return true;
    // `known` separates a desktop that refused from one this code cannot handle, and each case
    // gets its own message.
    if (error) {
        *error = known ? Text("The desktop did not accept the wallpaper")
                       : Text("Setting the wallpaper is not supported on this desktop");
    }
    return false;
}

}  // namespace DesktopWallpaper
