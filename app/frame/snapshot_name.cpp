// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/frame/snapshot_name.h"

#include "platform/startup_ini.h"

namespace SnapshotName {

QString Extension(int fileExtension)
{
    switch (fileExtension) {
        case 0:
            return QStringLiteral(".png");
        case 2:
            return QStringLiteral(".jpeg");
        case 3:
            return QStringLiteral(".tiff");
        default:
            return QStringLiteral(".bmp");
    }
}

QString TimeStamp(const QDateTime& now)
{
    // Converted to local time first, so a UTC value still gives the local clock; the fixed-width
    // fields sort by time as text.
    return now.toLocalTime().toString(QStringLiteral("yyyy-MM-dd-HH-mm-ss"));
}

int NextSequentialNumber(CStartupIni& ini)
{
    const QString key = QStringLiteral("SnapShotSequentialNumber");
    int number = ini.GetPrivateProfileInt(key, 0);
    if (number == -1) number = 0;
    ++number;
    // The counter is stored before it is returned, so two snapshots in a row get consecutive
    // numbers even if the first one fails.
    ini.WritePrivateProfileString(key, QString::number(number));
    return number;
}

QString Stamp(bool sequential, CStartupIni& ini, const QDateTime& now)
{
    if (!sequential) return TimeStamp(now);
    // Field width 5 is a minimum: 7 gives "00007", while 123456 stays six digits.
    return QStringLiteral("%1").arg(NextSequentialNumber(ini), 5, 10, QLatin1Char('0'));
}

QString FilePath(const QString& folder, const QString& prefix, const QString& stamp, int fileExtension)
{
    // Parts are joined without separators: folder "/pics", prefix "shot-", stamp "00007" and
    // extension 0 give "/pics/shot-00007.png".
    return folder + QLatin1Char('/') + prefix + stamp + Extension(fileExtension);
}

}  // namespace SnapshotName
