// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include "app/commands/command_handlers.h"
#include "app/commands/command_ids.h"
#include "support/test_support.h"
#include "tests/app/command_fakes.h"

namespace {

using namespace CommandId;

// Five tracks: video (0), English audio (1), German audio (2), an embedded subtitle (3) and an
// external subtitle file (4). The video and English audio start current.
class CommandHandlers : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine.AddTrack(0, 0, "Video", true);
        engine.AddTrack(1, 1, "English", true);
        engine.AddTrack(1, 2, "German");
        engine.AddTrack(3, 3, "English subtitles");
        engine.AddTrack(3, 0, "film.srt", false, 0, "/media/film.srt");
        target.engine = &engine;
        target.currentPath = "/media/film.mkv";
    }

    FakeCommandEngine engine;
    FakeCommandTarget target;
    CCommandHandlers handlers{target};
};

TEST(CommandSteps, Volume)
{
    struct Row {
        int from, direction, to;
    };
    const Row rows[] = {
        {0, +1, 1},                      // the dB step rounds to 0, so one more
        {256, +1, 256},                  // stays at the top
        {1, -1, 0},     {128, +1, 140},  // above 100 %
        {128, -1, 117}, {0, -1, 0},
    };
    // Each row checks one step from a starting volume in the given direction.
    for (const Row& row : rows)
        EXPECT_EQ(CCommandHandlers::VolumeStep(row.from, row.direction), row.to) << row.from << " " << row.direction;
    int volume = 128;
    // Forty steps from 128 must stop at 256 and never go past it.
    for (int i = 0; i < 40; ++i) volume = CCommandHandlers::VolumeStep(volume, +1);
    EXPECT_EQ(volume, 256);
}

TEST(CommandSteps, Speed)
{
    // Below 1.0 the steps are coarse, so 0.5 and 0.25 are a single step apart in each direction.
    // Near 1.0 they are 0.05, and the top is 4.0.
    EXPECT_FLOAT_EQ(CCommandHandlers::SpeedDown(0.5f), 0.25f);
    EXPECT_FLOAT_EQ(CCommandHandlers::SpeedUp(0.25f), 0.5f);  // 0.30 goes up to 0.5
    EXPECT_FLOAT_EQ(CCommandHandlers::SpeedUp(3.95f), 4.0f);
    EXPECT_FLOAT_EQ(CCommandHandlers::SpeedUp(4.0f), 4.0f);
    EXPECT_FLOAT_EQ(CCommandHandlers::SpeedUp(1.0f), 1.05f);
    EXPECT_FLOAT_EQ(CCommandHandlers::SpeedDown(1.0f), 0.95f);
    float speed = 1.0f;
    for (int i = 0; i < 20; ++i) speed = CCommandHandlers::SpeedUp(speed);
    // Twenty steps of 0.05 from 1.0 must land on 2.0 within FLOAT_EQ's few ulps.
    EXPECT_FLOAT_EQ(speed, 2.0f);  // no float drift after many steps
}

TEST_F(CommandHandlers, PlaybackAndSeeking)
{
    target.settings.SeekIncrVal = 7;
    handlers.Execute(kPlayPause);
    EXPECT_TRUE(engine.IsPausedByUser());
    // The jump is SeekIncrVal seconds each way, sent as a relative seek.
    handlers.Execute(kJumpForward);
    EXPECT_DOUBLE_EQ(engine.seekRelative, 7);
    handlers.Execute(kJumpBackward);
    EXPECT_DOUBLE_EQ(engine.seekRelative, -7);
    // Chapter times are in microseconds. The fake's 12 s sits in the second chapter, so Next goes
    // to 20 s and Previous to 0. Untitled chapters make the OSD show a time.
    engine.chapters = {{0, 10'000'000, ""}, {10'000'000, 20'000'000, ""}, {20'000'000, 30'000'000, ""}};
    handlers.Execute(kNextChapter);
    EXPECT_EQ(engine.seekTo, 20'000'000);
    handlers.Execute(kPreviousChapter);
    EXPECT_EQ(engine.seekTo, 0);
    ASSERT_FALSE(target.osd.isEmpty());
    EXPECT_EQ(target.osd.back(), "Seek to: 00:00:00");
    handlers.Execute(kStop);
    // Stop goes to the target as CloseMedia(false); the engine is not asked.
    EXPECT_EQ(target.calls.back(), "CloseMedia(false)");
}

TEST_F(CommandHandlers, ChapterItemSeeksFromTheInputStart)
{
    // Guards against seeking late: SeekTo adds the start time, so the chapter start loses it first.
    engine.startTime = 1'400'000;
    // The second chapter begins at 11.4 s absolute, and the handler seeks to 11.4 - 1.4 = 10 s.
    engine.chapters = {{1'400'000, 11'400'000, ""}, {11'400'000, 21'400'000, ""}};
    handlers.Execute(kChapterBase + 1);
    EXPECT_EQ(engine.seekTo, 10'000'000);
    // Resets the marker so the next command's lack of a seek can be seen.
    engine.seekTo = INT64_MIN;
    handlers.Execute(kChapterBase + 2);  // no such chapter
    EXPECT_EQ(engine.seekTo, INT64_MIN);
}

// Chapter keys: nothing without chapters; past either end a relative seek kept inside the input
// (a seek beyond the end threw the playback away).
TEST_F(CommandHandlers, ChapterKeysStayInsideTheInput)
{
    // Without chapters, Next makes no engine call at all.
    handlers.Execute(kNextChapter);
    EXPECT_TRUE(engine.calls.empty()) << engine.calls.front();
    EXPECT_EQ(engine.seekTo, INT64_MIN);

    engine.chapters = {{0, 10'000'000, ""}, {10'000'000, 20'000'000, ""}};
    engine.position = 12.0;
    // 12 s is in the last chapter, so Next clamps to the 60 s duration instead of seeking past the
    // end.
    handlers.Execute(kNextChapter);
    EXPECT_EQ(engine.seekTo, 60'000'000) << "the end, not 612 s";
    EXPECT_EQ(target.osd.back(), "Seek to: 00:01:00");
    handlers.Execute(kPreviousChapter);
    EXPECT_EQ(engine.seekTo, 10'000'000);
    // From 5 s, inside the first chapter, Previous stops at 0 rather than going before the input.
    engine.position = 5.0;
    handlers.Execute(kPreviousChapter);
    EXPECT_EQ(engine.seekTo, 0);
}

// Regression: paused on a chapter's start (the clock a little before it), Next stayed put, and the OSD
// gave a time where the chapter has a title.
TEST_F(CommandHandlers, NextFromAChapterStartGoesOnAndNamesTheChapter)
{
    engine.chapters = {
        {0, 30'000'000, "Opening"}, {30'000'000, 60'000'000, "Middle part"}, {60'000'000, 90'000'000, ""}};
    struct Case {
        double position;
        int command;
        std::int64_t seekTo;
        const char* osd;
    };
    // -0.02 and 0.0 both count as the opening's start, so Next goes to the middle part. 29.98
    // counts as the middle part's start, so Next goes on to the untitled third chapter and shows
    // its time. Previous from 29.98 or 45 goes to the titled opening.
    for (const Case& c :
         {Case{-0.02, kNextChapter, 30'000'000, "Chapter: Middle part"},
          Case{0.0, kNextChapter, 30'000'000, "Chapter: Middle part"},
          Case{29.98, kNextChapter, 60'000'000, "Seek to: 00:01:00"},
          Case{30.0, kNextChapter, 60'000'000, "Seek to: 00:01:00"},
          Case{29.98, kPreviousChapter, 0, "Chapter: Opening"}, Case{45.0, kPreviousChapter, 0, "Chapter: Opening"}}) {
        // Failures in the loop carry the position they came from.
        SCOPED_TRACE(c.position);
        engine.position = c.position;
        handlers.Execute(c.command);
        EXPECT_EQ(engine.seekTo, c.seekTo);
        EXPECT_EQ(target.osd.back().toStdString(), c.osd);
    }
    // 30 is the middle chapter's start and finds index 1; 31 finds none.
    EXPECT_EQ(CCommandHandlers::ChapterAt(engine.chapters, 0, 30), 1);
    EXPECT_EQ(CCommandHandlers::ChapterAt(engine.chapters, 0, 31), -1);
}

// Regression: seeks on a stream that cannot seek parted the clocks from the picture; now they are
// refused with a word on the OSD.
TEST_F(CommandHandlers, SeeksOnAnUnseekableStreamAreRefusedWithAWord)
{
    engine.canSeek = false;
    engine.chapters = {{0, 10'000'000, ""}, {10'000'000, 20'000'000, ""}};
    // Relative jumps, chapter keys and chapter items are each refused with the same OSD text.
    for (int command : {kJumpForward, kJumpBackward, kNextChapter, kChapterBase + 1}) {
        handlers.Execute(command);
        EXPECT_EQ(engine.seekTo, INT64_MIN) << command;
        EXPECT_EQ(target.osd.back().toStdString(), "This stream cannot seek") << command;
    }
    // The relative seek value stays 0, so no jump reached the engine either.
    EXPECT_EQ(engine.seekRelative, 0);
}

TEST(CommandDialogs, FiltersAndStartFolder)
{
    // The subtitle extension list "srt, ass" becomes "*.srt *.ass". Groups are joined with ";;"
    // and end with "All Files (*)".
    const QString filters = CCommandHandlers::OpenFileFilters("srt, ass");
    EXPECT_TRUE(filters.startsWith("Media files (*.mp4 ")) << filters.toStdString();
    EXPECT_TRUE(filters.contains(";;Playlists (*.plml *.xspf *.m3u *.m3u8 *.pls *.asx *.wpl *.b4s);;"));
    EXPECT_TRUE(filters.contains(";;Subtitles (*.srt *.ass);;"));
    EXPECT_TRUE(filters.endsWith(";;All Files (*)"));
    // An empty extension list leaves only the catch-all filter.
    EXPECT_EQ(CCommandHandlers::SubtitleFileFilters(""), "All Files (*)");

    const QString temp = QString::fromStdString(pelmora_test::MakeTempDir());
    // The first folder is used when it exists, then the second. When neither does, the home folder
    // is used.
    EXPECT_EQ(CCommandHandlers::StartFolder(temp, "/no/such/videos"), temp);
    EXPECT_EQ(CCommandHandlers::StartFolder("/no/such/folder", temp), temp);
    EXPECT_EQ(CCommandHandlers::StartFolder("", ""), QDir::homePath());
}

TEST_F(CommandHandlers, NothingHappensWithoutAnEngine)
{
    target.engine = nullptr;
    // With no engine, none of these commands reaches either fake, and the speed stays 1.0.
    for (int id : {kJumpForward, kNextChapter, kStepFrame, kSpeedFirst, kDisableAudio, kTrackBase + 1, kShowTime,
                   kSubtitleDelayUp, kRecord})
        handlers.Execute(id);
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_TRUE(target.calls.empty());
    EXPECT_FLOAT_EQ(handlers.Speed(), 1.0f);
}

TEST_F(CommandHandlers, PlayPauseWithoutEngine)
{
    target.engine = nullptr;
    target.currentPath.clear();
    // With nothing open and no path, play/pause asks the main window to open files.
    handlers.Execute(kPlayPause);
    ASSERT_EQ(target.frameCommands.size(), 1u);
    EXPECT_EQ(target.frameCommands[0], kOpenMultipleFiles);

    target.currentPath = "/media/film.mkv";
    target.playlistItem = 3;
    target.playlistItemPath = "/media/film.mkv";
    // Reopening the current path passes the playlist item only when the playlist's current item
    // has that same path; otherwise it passes -1.
    handlers.Execute(kPlayPause);
    EXPECT_EQ(target.opened, "/media/film.mkv");
    EXPECT_EQ(target.openedItem, 3);
    target.playlistItemPath = "/media/other.mkv";
    handlers.Execute(kPlayPause);
    EXPECT_EQ(target.openedItem, -1);
}

TEST_F(CommandHandlers, SpeedCommands)
{
    handlers.Execute(kSpeedUp);
    EXPECT_FLOAT_EQ(engine.speed, 1.05f);
    EXPECT_EQ(target.osd.back(), "Playback speed: 1.05X");
    handlers.Execute(kSpeedNormal);
    EXPECT_FLOAT_EQ(engine.speed, 1.0f);
    // kSpeedFirst + 4 is the top speed, 4.0. SpeedDown from there takes a 0.05 step.
    handlers.Execute(kSpeedFirst + 4);
    EXPECT_FLOAT_EQ(engine.speed, 4.0f);
    handlers.Execute(kSpeedDown);
    EXPECT_FLOAT_EQ(handlers.Speed(), 3.95f);
}

TEST_F(CommandHandlers, VolumeAndMute)
{
    target.settings.nVolume = 250;
    // 250 plus one step passes the top and clamps to 256, which the OSD shows as 200 %.
    handlers.Execute(kVolumeUp);
    EXPECT_EQ(target.settings.nVolume, 256);
    EXPECT_EQ(engine.volume, 256);
    EXPECT_EQ(target.osd.back(), "Volume level: 200%");
    // Mute updates both the engine and the stored VolumeMute setting.
    handlers.Execute(kMute);
    EXPECT_TRUE(engine.mute);
    EXPECT_EQ(target.settings.VolumeMute, 1);
}

TEST_F(CommandHandlers, Tracks)
{
    // kTrackBase plus a position in the track list; position 2 is the German audio.
    handlers.Execute(kTrackBase + 2);  // German audio
    EXPECT_EQ(engine.current[1], 2);
    handlers.Execute(kTrackBase + 4);  // external subtitle file goes through AddSubtitleFile
    EXPECT_EQ(target.subtitlesAdded, QStringList{"/media/film.srt"});
    handlers.Execute(kTrackBase + 3);
    EXPECT_EQ(engine.current[3], 3);
    handlers.Execute(kDisableSubtitle);
    EXPECT_EQ(engine.current[3], -1);
    // Turning video off stops the thumbnails. Choosing the video track again resets the show mode
    // to 0 and starts them again.
    handlers.Execute(kDisableVideo);
    EXPECT_EQ(engine.current[0], -1);
    EXPECT_EQ(target.calls.back(), "StopThumbnails");
    handlers.Execute(kTrackBase + 0);
    EXPECT_EQ(engine.current[0], 0);
    EXPECT_EQ(engine.showMode, 0);
    EXPECT_EQ(target.calls.back(), "StartThumbnails");
}

TEST_F(CommandHandlers, ProgramSwitchesToTheTrackOfItsStream)
{
    // The program lists streams 0 and 2. Selecting stream 2 makes the German audio track current,
    // and stream 9 matches no track, so nothing changes.
    engine.programs = {{{{"service_name", "One"}}, {0, 2}}};
    handlers.Execute(kProgramBase + 2);
    EXPECT_EQ(engine.current[1], 2);
    handlers.Execute(kProgramBase + 9);  // no such stream
    EXPECT_EQ(engine.current[1], 2);
}

TEST_F(CommandHandlers, ViewSettings)
{
    // Each view command writes the setting as well as the engine. kZoomFirst + 3 is zoom 1.5.
    handlers.Execute(kAspectLast);
    EXPECT_EQ(target.settings.AspectRatio, 7);
    EXPECT_EQ(engine.aspect, 7);
    handlers.Execute(kFlipFirst + 9);
    EXPECT_EQ(target.settings.Flip, 9);
    EXPECT_EQ(engine.flip, 9);
    handlers.Execute(kScaleQualityFirst + 2);
    EXPECT_EQ(engine.scaleQuality, 2);
    handlers.Execute(kZoomFirst + 3);
    EXPECT_FLOAT_EQ(engine.zoom, 1.5f);
    EXPECT_FLOAT_EQ(handlers.Zoom(), 1.5f);
    handlers.Execute(kVisualWaves);
    EXPECT_EQ(target.settings.AudioShowMode, 1);
    EXPECT_EQ(engine.visualMode, 1);
    // The after-playback action is only a setting and is not sent to the engine.
    handlers.Execute(kAfterPlaybackFirst + 8);
    EXPECT_EQ(target.settings.AfterPlaybackAction, 8);
}

TEST_F(CommandHandlers, RepeatShuffleAndSubtitleKeys)
{
    // Repeat cycles through one, all and off; only "repeat one" turns on the engine's loop.
    handlers.Execute(kToggleRepeat);
    EXPECT_EQ(target.settings.Repeat, 1);
    EXPECT_TRUE(engine.loop);
    EXPECT_EQ(target.osd.back(), "Repeat one");
    handlers.Execute(kToggleRepeat);
    EXPECT_FALSE(engine.loop);
    EXPECT_EQ(target.osd.back(), "Repeat all");
    handlers.Execute(kToggleRepeat);
    EXPECT_EQ(target.settings.Repeat, 0);
    EXPECT_EQ(target.osd.back(), "Repeat off");
    handlers.Execute(kToggleShuffle);
    EXPECT_EQ(target.osd.back(), "Shuffle on");

    target.settings.SubtitleDelayStep = 250;
    // One step down from 0 with a 250 ms step gives -250.
    handlers.Execute(kSubtitleDelayDown);
    EXPECT_EQ(engine.subtitleDelay, -250);
    EXPECT_EQ(target.osd.back(), "Subtitle delay: -250 ms");
    handlers.Execute(kSubtitleUp);
    EXPECT_EQ(engine.subtitleOffset, 1);

    // 3725.4 s shows as 01:02:05. A duration of -1 shows as 00:00:00.
    engine.position = 3725.4;
    engine.duration = -1;
    handlers.Execute(kShowTime);
    EXPECT_EQ(target.osd.back(), "01:02:05 - 00:00:00");
}

// L sets A, then B (swapped when before A, ignored at A), then clears; the OSD says each step.
TEST_F(CommandHandlers, AbLoopKeySteps)
{
    // 91.4 s shows as 00:01:31, with the fraction dropped.
    engine.position = 91.4;
    handlers.Execute(kAbLoop);
    EXPECT_EQ(target.osd.back(), "A-B loop: A set at 00:01:31");
    EXPECT_TRUE(std::isnan(engine.abEnd));
    handlers.Execute(kAbLoop);  // B at A: nothing
    EXPECT_TRUE(std::isnan(engine.abEnd));
    engine.position = 83.2;
    handlers.Execute(kAbLoop);
    EXPECT_EQ(target.osd.back(), "A-B loop: 00:01:23 - 00:01:31");
    EXPECT_DOUBLE_EQ(engine.abStart, 83.2);
    EXPECT_DOUBLE_EQ(engine.abEnd, 91.4);
    handlers.Execute(kAbLoop);
    EXPECT_EQ(target.osd.back(), "A-B loop off");
    EXPECT_TRUE(std::isnan(engine.abStart));
    EXPECT_TRUE(std::isnan(engine.abEnd));
}

TEST_F(CommandHandlers, AudioDelayDeinterlaceNormalizeToneMapAndSecondarySubtitle)
{
    target.settings.AudioDelayStep = 150;
    // Two steps of 150 give 300. Down takes it back to 150, and reset sets 0.
    handlers.Execute(kAudioDelayUp);
    handlers.Execute(kAudioDelayUp);
    EXPECT_EQ(engine.audioDelay, 300);
    EXPECT_EQ(target.osd.back(), "Audio delay: 300 ms");
    handlers.Execute(kAudioDelayDown);
    EXPECT_EQ(target.osd.back(), "Audio delay: 150 ms");
    handlers.Execute(kAudioDelayReset);
    EXPECT_EQ(engine.audioDelay, 0);
    EXPECT_EQ(target.osd.back(), "Audio delay: 0 ms");

    // Cycle goes Auto (0), On (1), Off (2), then Auto again. kDeinterlaceLast sets Off directly.
    const struct {
        int command;
        int mode;
        const char* osd;
    } deinterlace[] = {
        {kDeinterlaceCycle, 1, "Deinterlace: On"},
        {kDeinterlaceCycle, 2, "Deinterlace: Off"},
        {kDeinterlaceCycle, 0, "Deinterlace: Auto"},
        {kDeinterlaceLast, 2, "Deinterlace: Off"},
    };
    for (const auto& row : deinterlace) {
        handlers.Execute(row.command);
        EXPECT_EQ(target.settings.DeinterlaceMode, row.mode) << row.osd;
        EXPECT_EQ(engine.deinterlace, row.mode) << row.osd;
        EXPECT_EQ(target.osd.back(), row.osd);
    }

    // Each press toggles the setting (1 when on) and the engine together.
    handlers.Execute(kNormalizeVolume);
    EXPECT_TRUE(engine.normalize);
    EXPECT_EQ(target.settings.NormalizeVolume, 1);
    EXPECT_EQ(target.osd.back(), "Normalize volume: on");
    handlers.Execute(kNormalizeVolume);
    EXPECT_EQ(target.osd.back(), "Normalize volume: off");
    // kSecondarySubtitleBase + 4 passes 4, and None passes -1.
    handlers.Execute(kSecondarySubtitleBase + 4);
    EXPECT_EQ(engine.secondary, 4);
    handlers.Execute(kSecondarySubtitleNone);
    EXPECT_EQ(engine.secondary, -1);

    // The fake starts with tone mapping on, so one press turns it off and stores 0.
    handlers.Execute(kToneMapHdr);
    EXPECT_FALSE(engine.toneMap);
    EXPECT_EQ(target.settings.ToneMapHDR, 0);
    EXPECT_EQ(target.osd.back(), "Tone-map HDR: off");
}

TEST_F(CommandHandlers, AudioDevice)
{
    target.settings.AudioDeviceIndex = 1;
    // A device already chosen makes no engine call.
    handlers.Execute(kAudioDeviceBase + 1);  // already chosen: nothing
    EXPECT_TRUE(engine.calls.empty());
    handlers.Execute(kAudioDeviceBase + 2);
    EXPECT_EQ(target.settings.AudioDeviceIndex, 2);
    EXPECT_EQ(engine.audioDevice, 2);
    // A new device is set first. Then the current audio track is closed and opened again at the
    // same position 1, in this order.
    const std::vector<std::string> expected{"SetAudioDevice", "CloseTrack", "SwitchTrack"};
    EXPECT_EQ(engine.calls, expected);
    EXPECT_EQ(engine.current[1], 1);
}

TEST_F(CommandHandlers, LanguageAndRecentFiles)
{
    // kLanguageBase + 1 is the second entry of the target's list; the choice is stored and the OSD
    // asks for a restart.
    handlers.Execute(kLanguageBase + 1);
    EXPECT_EQ(target.storedLanguage, 0x0407);
    EXPECT_EQ(target.osd.back(), "Please restart Pelmora.");
    handlers.Execute(kLanguageBase + 5);  // not in the list
    EXPECT_EQ(target.storedLanguage, 0x0407);

    target.recent = QStringList{"/media/list.m3u", "http://example.com/a.m3u"};
    target.byExtension = true;
    // A local playlist goes to OpenByExtension, and the fake accepts it.
    handlers.Execute(kRecentFileFirst);
    EXPECT_EQ(target.calls.back(), "OpenByExtension");
    // A URL goes straight to OpenMedia even when it ends in .m3u.
    handlers.Execute(kRecentFileFirst + 1);  // a URL never goes to a playlist reader
    EXPECT_EQ(target.calls.back(), "OpenMedia");
    EXPECT_EQ(target.opened, "http://example.com/a.m3u");
}

TEST_F(CommandHandlers, RecordAndGuardedDialogs)
{
    // Regression: nothing on screen said that recording started, stopped, or where the file went.
    handlers.Execute(kRecord);
    EXPECT_TRUE(engine.recording);
    EXPECT_EQ(target.osd.back().toStdString(), "Recording…");
    handlers.Execute(kRecord);
    EXPECT_FALSE(engine.recording);
    // The OSD names only the file, taken from the engine's recording path.
    EXPECT_EQ(target.osd.back().toStdString(), "Recording saved: plm_clip.mkv");
    engine.canRecord = false;  // an engine without a recorder: the command does nothing
    handlers.Execute(kRecord);
    EXPECT_FALSE(engine.recording);

    // For a local file, online subtitle search is passed on to the main window.
    handlers.Execute(kSubtitlesOnline);
    EXPECT_EQ(target.frameCommands, std::vector<int>{kSubtitlesOnline});
    target.currentPath = "https://example.com/film.mkv";
    // For a URL neither subtitle command is passed on, so the list keeps one entry.
    handlers.Execute(kSubtitlesOnline);
    handlers.Execute(kUploadSubtitle);  // embedded subtitle: no upload
    EXPECT_EQ(target.frameCommands.size(), 1u);
    handlers.Execute(kLeaveFullScreen);  // not in full screen: nothing
    target.fullScreen = true;
    // Leaving full screen is passed on as kFullScreen only while the target reports full screen.
    handlers.Execute(kLeaveFullScreen);
    EXPECT_EQ(target.frameCommands.back(), kFullScreen);
}

}  // namespace
