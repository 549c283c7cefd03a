// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>
#include <QFile>

#include "platform/isolated_home.h"
#include "platform/known_folders.h"
#include "platform/profile_store.h"
#include "platform/startup_ini.h"

namespace {

// Returns only the permission bits, masked with 0777, or -1 when stat fails. QFile::encodeName
// turns the path into the local file name encoding.
int FileMode(const QString& path)
{
    struct stat st {};
    if (stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return st.st_mode & 0777;
}

TEST(ProfileStore, DefaultPathIsUnderXdgConfig)
{
    pelmora_test::IsolatedHome home;
    // IsolatedHome points XDG_CONFIG_HOME at its "config" folder, so the path must sit below it.
    EXPECT_EQ(CProfileStore::DefaultPath().toStdString(), home.Config() + "/Pelmora/Pelmora.conf");
}

TEST(ProfileStore, ValuesRoundTripThroughTheFileWithOwnerOnlyMode)
{
    // The writing store lives in its own scope and is gone before the read-back, so the values
    // must come from the file.
    pelmora_test::IsolatedHome home;
    {
        CProfileStore store;
        store.WriteProfileInt("v2", "nVolume", -17);
        store.WriteProfileString("v2", "SubtitleSearchFilter", "srt,ass,ssa");
        // Quotes, semicolons, '=' and backslashes must survive being written and read back.
        store.WriteProfileString("v2", "Quote", "a \"b\" ; c = d\\e");
        store.WriteProfileString("Workspace", "SnapShotFilePath", QString::fromUtf8("/home/ü/Bilder ☃"));
        // An empty section name stores a top-level value, outside every group.
        store.WriteProfileInt("", "LanguageId", 0x0407);
        ASSERT_TRUE(store.Save());
    }
    // The file is readable by its owner only (0600), and its folder is 0700.
    EXPECT_EQ(FileMode(CProfileStore::DefaultPath()), 0600);
    EXPECT_EQ(FileMode(KnownFolders::ConfigFolder()), 0700);
    CProfileStore store;
    EXPECT_EQ(store.GetProfileInt("v2", "nVolume", 5), -17);
    EXPECT_EQ(store.GetProfileString("v2", "SubtitleSearchFilter"), "srt,ass,ssa");
    EXPECT_EQ(store.GetProfileString("v2", "Quote"), "a \"b\" ; c = d\\e");
    EXPECT_EQ(store.GetProfileString("Workspace", "SnapShotFilePath"), QString::fromUtf8("/home/ü/Bilder ☃"));
    EXPECT_EQ(store.GetProfileInt("", "LanguageId", 0), 0x0407);
    // Missing keys give the caller's default, both as an integer and as a string.
    EXPECT_EQ(store.GetProfileInt("v2", "Missing", 42), 42);
    EXPECT_EQ(store.GetProfileString("v2", "Missing", "dflt"), "dflt");
}

TEST(ProfileStore, IntegerReadOfNonNumbersGivesTheDefault)
{
    pelmora_test::IsolatedHome home;
    const QString path = QString::fromStdString(home.Root() + "/p.conf");
    {
        std::ofstream out(path.toStdString());
        out << "[v2]\nA=12abc\nB=\nC= 7 \nD=text\nE=a,b,c\n";
    }
    CProfileStore store(path);
    // Only a value that is wholly a number, spaces around it allowed, reads as an integer. So
    // "12abc", an empty value and "text" give the default, while " 7 " gives 7.
    EXPECT_EQ(store.GetProfileInt("v2", "A", 1), 1);
    EXPECT_EQ(store.GetProfileInt("v2", "B", 2), 2);
    EXPECT_EQ(store.GetProfileInt("v2", "C", 3), 7);
    EXPECT_EQ(store.GetProfileInt("v2", "D", 4), 4);
    // A hand-written list reads back as the text it was.
    EXPECT_EQ(store.GetProfileString("v2", "E"), "a,b,c");
}

// RemoveSection deletes one group's keys and leaves the other groups alone.
TEST(ProfileStore, RemovingASectionLeavesTheOthers)
{
    pelmora_test::IsolatedHome home;
    CProfileStore store(QString::fromStdString(home.Root() + "/p.conf"));
    store.WriteProfileInt("List__Default", "ColumnCount", 8);
    store.WriteProfileInt("List", "ColumnCount", 3);
    store.WriteProfileInt("", "LanguageId", 7);
    store.RemoveSection("List__Default");
    // An empty name must not clear the top-level values, as the LanguageId check below confirms.
    store.RemoveSection("");  // never the top-level values
    EXPECT_FALSE(store.HasEntry("List__Default", "ColumnCount"));
    EXPECT_EQ(store.GetProfileInt("List", "ColumnCount", 0), 3);
    EXPECT_EQ(store.GetProfileInt("", "LanguageId", 0), 7);
}

TEST(StartupIni, WritesReachTheDiskAtOnce)
{
    pelmora_test::IsolatedHome home;
    const QString data = KnownFolders::DataFolder();
    // CreatePrivateFolder makes the data folder with mode 0700.
    ASSERT_TRUE(KnownFolders::CreatePrivateFolder(data));
    EXPECT_EQ(FileMode(data), 0700);
    CStartupIni ini(data);
    EXPECT_EQ(ini.Path(), data + "/Pelmora.ini");
    EXPECT_EQ(ini.GetPrivateProfileInt("OneInstance", 0), 0);
    ASSERT_TRUE(ini.WritePrivateProfileString("OneInstance", "1"));
    // A second CStartupIni on the same folder sees the value, which shows the write was already on
    // disk.
    EXPECT_EQ(CStartupIni(data).GetPrivateProfileInt("OneInstance", 0), 1);
    std::ifstream in((data + "/Pelmora.ini").toStdString());
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // The key is stored under a [Pelmora] group in the file.
    EXPECT_NE(text.find("[Pelmora]"), std::string::npos);
    EXPECT_NE(text.find("OneInstance=1"), std::string::npos);
}

TEST(KnownFolders, EmptyDataFolderCannotBeCreated)
{
    QString error;
    // An empty path fails. A path under /proc also fails, and it leaves an error text with the
    // fixed prefix checked below.
    EXPECT_FALSE(KnownFolders::CreatePrivateFolder(QString(), &error));
    EXPECT_FALSE(KnownFolders::CreatePrivateFolder("/proc/pelmora-not-here/x", &error));
    EXPECT_TRUE(error.startsWith("Cannot create the specified directory: "));
}

}  // namespace
