// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>

#include "app/frame/snapshot_name.h"
#include "platform/startup_ini.h"
#include "tests/support/test_support.h"

namespace {

TEST(SnapshotName, ExtensionsAndTimeStamp)
{
    const char* expected[] = {".png", ".bmp", ".jpeg", ".tiff", ".bmp", ".bmp"};
    // Indexes 0 to 4 map to the listed extensions.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(SnapshotName::Extension(i).toStdString(), expected[i]) << i;
    // An index outside that range falls back to ".bmp".
    EXPECT_EQ(SnapshotName::Extension(-1).toStdString(), ".bmp");
    const QDateTime when(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::LocalTime);
    // Fields are joined by dashes, giving 19 characters. The size check below relies on that
    // length.
    EXPECT_EQ(SnapshotName::TimeStamp(when).toStdString(), "2026-01-02-03-04-05");
    // Joins folder, prefix, stamp and the extension of index 2.
    EXPECT_EQ(SnapshotName::FilePath("/pics", "plm_snap-", "00007", 2).toStdString(), "/pics/plm_snap-00007.jpeg");
}

TEST(SnapshotName, SequentialNumbersLiveInTheStartupIni)
{
    // A fresh folder, so the counter starts at 1.
    const QString folder = QString::fromStdString(pelmora_test::MakeTempDir());
    {
        CStartupIni ini(folder);
        EXPECT_EQ(SnapshotName::Stamp(true, ini, QDateTime::currentDateTime()).toStdString(), "00001");
        EXPECT_EQ(SnapshotName::Stamp(true, ini, QDateTime::currentDateTime()).toStdString(), "00002");
        // Off: the time stamp, and the counter stays where it was.
        EXPECT_EQ(SnapshotName::Stamp(false, ini, QDateTime::currentDateTime()).size(), 19);
    }
    // The counter is stored in the startup ini, so a new object on the same folder reads 3 after
    // two numbered stamps.
    CStartupIni again(folder);  // a later start continues the numbering
    EXPECT_EQ(SnapshotName::NextSequentialNumber(again), 3);
    again.WritePrivateProfileString("SnapShotSequentialNumber", "-1");
    // A stored negative value restarts the numbering at 1.
    EXPECT_EQ(SnapshotName::NextSequentialNumber(again), 1);
    QDir(folder).removeRecursively();
}

}  // namespace
