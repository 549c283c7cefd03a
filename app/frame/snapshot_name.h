// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

class CStartupIni;

// File names of snapshots: folder + "/" + prefix + stamp + extension.
namespace SnapshotName {

// ".png", ".bmp", ".jpeg", ".tiff" for 0 to 3; ".bmp" for anything else.
QString Extension(int fileExtension);
// Local time as "%Y-%m-%d-%H-%M-%S".
QString TimeStamp(const QDateTime& now);
// Reads the counter "SnapShotSequentialNumber" (default 0; a stored -1 counts as 0), adds 1,
// writes it back at once and returns it. Increased even when the snapshot then fails.
int NextSequentialNumber(CStartupIni& ini);
// The stamp: the counter as "%05d" when numbering is on, else the time stamp.
QString Stamp(bool sequential, CStartupIni& ini, const QDateTime& now);
QString FilePath(const QString& folder, const QString& prefix, const QString& stamp, int fileExtension);

}  // namespace SnapshotName
