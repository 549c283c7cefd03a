// SPDX-License-Identifier: GPL-3.0-or-later
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>

#include <gtest/gtest.h>
#include <QStandardPaths>

#include "app/settings/app_settings.h"
#include "app/settings/app_settings_keys.h"
#include "platform/isolated_home.h"
#include "platform/profile_store.h"

namespace {

// A value for every key that differs from its default (and from the other variant).
void MakeDistinct(CAppSettings& s, int variant)
{
    // Each int field gets its default plus n, so it always differs from the default. Variant 1
    // counts from 1001 and variant 2 from 2001, so the two variants stay apart while the table has
    // fewer than 1000 keys.
    const CAppSettings defaults;
    int n = 1000 * variant;
    for (const AppSettingsKey& key : AppSettingsKeys()) {
        ++n;
        // Each key sets exactly one of the two member pointers; the next test checks this. String
        // values put the variant and the key name around quotes, slashes, a semicolon, '=', '#',
        // brackets and a non-ASCII letter, so the round trip covers characters that are special in
        // a key=value file with [sections].
        if (key.intMember)
            s.*key.intMember = defaults.*key.intMember + n;
        else
            s.*key.stringMember = QString::fromUtf8("v%1 \"%2\", ä/\\;=#[x]").arg(variant).arg(key.name);
    }
}

// Compares the two objects through the same key table, so a new key is checked without touching
// this test; each failure names its key.
void ExpectSame(const CAppSettings& a, const CAppSettings& b)
{
    for (const AppSettingsKey& key : AppSettingsKeys()) {
        if (key.intMember)
            EXPECT_EQ(a.*key.intMember, b.*key.intMember) << key.name;
        else
            EXPECT_EQ(a.*key.stringMember, b.*key.stringMember) << key.name;
    }
}

TEST(AppSettings, TableCoversEveryKeyOnce)
{
    std::set<std::string> names;
    for (const AppSettingsKey& key : AppSettingsKeys()) {
        // Exactly one of the two member pointers must be set; a key with both or neither fails
        // here.
        EXPECT_TRUE((key.intMember == nullptr) != (key.stringMember == nullptr)) << key.name;
        // insert reports false for a name already seen, which catches duplicates.
        EXPECT_TRUE(names.insert(key.name).second) << key.name;
    }
    EXPECT_EQ(names.size(), 68u + 21u + 20u + 4u);  // + audio delay step, deinterlace, normalize, tone-map
}

TEST(AppSettings, EveryKeyRoundTrips)
{
    // Every test that touches the store runs under its own IsolatedHome; the first-start and
    // garbled-file cases rely on starting from it.
    pelmora_test::IsolatedHome home;
    CAppSettings written;
    MakeDistinct(written, 1);
    {
        // Save(store) only fills the in-memory store, and store.Save() writes it to disk. The
        // scope closes before Load, which then reads through a fresh CProfileStore.
        CProfileStore store;
        written.Save(store);
        ASSERT_TRUE(store.Save());
    }
    CAppSettings loaded;
    loaded.Load(CProfileStore());
    ExpectSame(written, loaded);
    // This field is checked apart from the table comparison: after the load it must read 0.
    EXPECT_EQ(loaded.AfterPlaybackAction, 0);
}

TEST(AppSettings, FirstStartGivesTheDefaultsWithThePicturesFolder)
{
    pelmora_test::IsolatedHome home;
    CAppSettings loaded;
    loaded.Load(CProfileStore());
    CAppSettings defaults;
    // value(0) gives an empty string when Qt reports no pictures folder, so the next line also
    // requires a non-empty path.
    EXPECT_EQ(loaded.SnapShotFilePath, QStandardPaths::standardLocations(QStandardPaths::PicturesLocation).value(0));
    EXPECT_FALSE(loaded.SnapShotFilePath.isEmpty());
    // Copies the path into the defaults so that every other field must still equal a
    // default-constructed object.
    defaults.SnapShotFilePath = loaded.SnapShotFilePath;
    ExpectSame(defaults, loaded);
    EXPECT_EQ(loaded.nVolume, 128);
    EXPECT_EQ(loaded.HwAccelMode, 5);
    EXPECT_EQ(loaded.SubsSubtitleProviders,
              "<|OpenSubtitles|||1|1|><|podnapisi|||0|0|><|SubDB|||0|1|><|turkcealtyazi|||0|0|>");
    EXPECT_EQ(loaded.SubtitleSearchPaths, "./,./Subtitles,./Subs");  // Linux paths by default
    EXPECT_EQ(loaded.CustomTheme_StatusBarBkClr, 0xB48246);
}

TEST(AppSettings, GarbledFileGivesDefaults)
{
    pelmora_test::IsolatedHome home;
    std::filesystem::create_directories(home.Config() + "/Pelmora");
    {
        std::ofstream out(home.Config() + "/Pelmora/Pelmora.conf", std::ios::binary);
        out << "[v2\nnVolume=\xff\xfe\x00garbage\n\x01\x02[[[==\nHwAccelMode=abc\nRepeat=2\n";
        // 4000 pseudo-random bytes follow. The fixed seed makes each run write the same file.
        std::mt19937 random(7);
        for (int i = 0; i < 4000; ++i) out.put(static_cast<char>(random()));
    }
    CAppSettings loaded;
    loaded.Load(CProfileStore());
    // Nothing unreadable may leak into the values: these fields come back at their defaults.
    EXPECT_EQ(loaded.nVolume, 128);
    EXPECT_EQ(loaded.HwAccelMode, 5);
    EXPECT_EQ(loaded.SnapShotPrefix, "plm_snap-");
    // Saving over the garbled file gives a clean one.
    CProfileStore store;
    loaded.Save(store);
    ASSERT_TRUE(store.Save());
    CAppSettings again;
    again.Load(CProfileStore());
    // The file written over the garbage must read back exactly what was saved.
    ExpectSame(loaded, again);
}

TEST(AppSettings, LoadingTwiceDoesNotReread)
{
    pelmora_test::IsolatedHome home;
    CProfileStore store;
    // The value is written only to this store object and is never saved to disk.
    store.WriteProfileInt("v2", "nVolume", 10);
    CAppSettings s;
    s.Load(store);
    EXPECT_EQ(s.nVolume, 10);
    store.WriteProfileInt("v2", "nVolume", 20);
    s.nVolume = 30;
    // The second Load on the same object leaves it untouched. nVolume keeps the 30 set by hand
    // instead of the store's 20.
    s.Load(store);
    EXPECT_EQ(s.nVolume, 30);
}

TEST(AppSettings, EngineAndDriverMappings)
{
    CAppSettings s;
    EXPECT_EQ(CAppSettings::EngineTriState(s.DropFrames), -1);
    EXPECT_EQ(CAppSettings::EngineTriState(2), 1);
    // A Windows audio driver name maps to an empty string, while a Linux one passes through
    // unchanged. The render driver names are mapped to their OpenGL counterparts.
    EXPECT_EQ(CAppSettings::SdlAudioDriver("wasapi"), "");
    EXPECT_EQ(CAppSettings::SdlAudioDriver("pulseaudio"), "pulseaudio");
    EXPECT_EQ(CAppSettings::SdlRenderDriver("direct3d"), "opengl");
    EXPECT_EQ(CAppSettings::SdlRenderDriver("direct3d11"), "opengles2");
    EXPECT_EQ(CAppSettings::SdlRenderDriver("software"), "software");
}

// Guards against a kill during the save leaving a truncated or mixed settings file.
TEST(AppSettings, KillDuringSaveLeavesAWholeFile)
{
    pelmora_test::IsolatedHome home;
    CAppSettings first, second;
    MakeDistinct(first, 1);
    MakeDistinct(second, 2);
    {
        CProfileStore store;
        first.Save(store);
        ASSERT_TRUE(store.Save());
    }
    std::mt19937 random(42);
    for (int round = 0; round < 8; ++round) {
        // The child never leaves this loop. It keeps rewriting the file, alternating between the
        // two variants, until the parent kills it.
        const pid_t pid = fork();
        if (pid == 0) {
            for (int i = 0;; ++i) {
                CProfileStore store;
                (i % 2 ? first : second).Save(store);
                store.Save();
            }
        }
        // The kill lands at a random point 20 to 50 ms in, so it can hit different stages of a
        // save.
        usleep(20000 + random() % 30000);
        kill(pid, SIGKILL);
        // Reaps the child before the file is read.
        waitpid(pid, nullptr, 0);
        CAppSettings loaded;
        loaded.Load(CProfileStore());
        // nVolume differs between the variants, so it picks which one to expect. A file that mixes
        // the two, or one cut short, then fails ExpectSame.
        const bool isFirst = loaded.nVolume == first.nVolume;
        ExpectSame(isFirst ? first : second, loaded);
        // Stops after the first bad round so one failure is not reported eight times.
        if (::testing::Test::HasFailure()) break;
    }
}

}  // namespace
