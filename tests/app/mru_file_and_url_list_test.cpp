// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "app/settings/mru_file_and_url_list.h"
#include "platform/isolated_home.h"
#include "platform/profile_store.h"

namespace {

TEST(MRUFileAndURLList, AddMovesToTopAndDropsTheOldest)
{
    // The fourth argument caps the list at 16 entries, as the 17 adds below show.
    CMRUFileAndURLList list(57616, "Recent URL List", "URL%d", 16, 30);
    // The seventeenth add pushes out the oldest entry, h/0.
    for (int i = 0; i < 17; ++i) list.Add(QString("http://h/%1").arg(i));
    EXPECT_EQ(list[0], "http://h/16");
    EXPECT_EQ(list[15], "http://h/1");  // http://h/0 dropped
    // Re-adding an existing entry moves it to the top without a duplicate, so h/1 is still the
    // last of the 16.
    list.Add("http://h/5");
    EXPECT_EQ(list[0], "http://h/5");
    EXPECT_EQ(list[1], "http://h/16");
    EXPECT_EQ(list[15], "http://h/1");
    list.Add("HTTP://h/5");  // differs in case: another entry
    EXPECT_EQ(list[0], "HTTP://h/5");
    EXPECT_EQ(list[1], "http://h/5");
}

TEST(MRUFileAndURLList, DisplayNames)
{
    // Local paths show only the file name, and short URLs show in full.
    CMRUFileAndURLList list(57616, "Recent File List", "File%d", 16, 30);
    const QString longUrl = "http://example.com/" + QString(100, 'a');
    list.Add(longUrl);
    list.Add("/home/u/Videos/film.mkv");
    list.Add("http://example.com/live/stream.m3u8");
    EXPECT_EQ(list.GetDisplayName(0), "http://example.com/live/stream.m3u8");
    EXPECT_EQ(list.GetDisplayName(1), "film.mkv");
    // The long URL has 119 characters: its first 96 are kept and "..." is appended.
    EXPECT_EQ(list.GetDisplayName(2), longUrl.left(96) + "...");
    // An index past the three entries gives an empty name.
    EXPECT_EQ(list.GetDisplayName(3), "");
}

TEST(MRUFileAndURLList, ReadAndWriteTheProfileSection)
{
    // home lives for the whole test, so both stores below use the same isolated profile.
    pelmora_test::IsolatedHome home;
    {
        CMRUFileAndURLList list(57616, "Recent File List", "File%d", 16, 30);
        list.Add("/a b/c.mp4");
        list.Add("rtsp://host/x");
        CProfileStore store;
        list.WriteList(store);
        ASSERT_TRUE(store.Save());
    }
    CProfileStore store;
    // Keys are 1-based from "File%d" with the newest first, and only as many keys as entries are
    // written.
    EXPECT_EQ(store.GetProfileString("Recent File List", "File1"), "rtsp://host/x");
    EXPECT_EQ(store.GetProfileString("Recent File List", "File2"), "/a b/c.mp4");
    EXPECT_FALSE(store.HasEntry("Recent File List", "File3"));
    CMRUFileAndURLList list(57616, "Recent File List", "File%d", 16, 30);
    list.ReadList(store);
    EXPECT_EQ(list[0], "rtsp://host/x");
    // Remove shifts the later entries up by one.
    list.Remove(0);
    EXPECT_EQ(list[0], "/a b/c.mp4");
}

}  // namespace
