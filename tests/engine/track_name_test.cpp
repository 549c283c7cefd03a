// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/track_name.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include "support/test_support.h"

namespace {

using MediaPlayer::TrackDisplayName;

// Each row gives a track number, language code, title and file path with the expected name.
// Three-letter and two-letter codes for the same language give one name, and an unknown code is
// kept as written. A title is cut at its last colon, so "a: b: c" keeps "a: b", and a title shows
// in place of the file name.
TEST(TrackName, RulesForLanguageTitleColonAndFile)
{
    const struct {
        int number;
        const char* language;
        const char* title;
        const char* path;
        const char* expected;
    } rows[] = {
        {2, "eng", "Stereo", "", "Track 2 [English] [Stereo]"},
        {1, "", "", "/films/movie.srt", "Track 1 [movie.srt]"},
        {1, "", "", "", "Track 1"},
        {3, "fre", "", "", "Track 3 [French]"},
        {3, "fra", "", "", "Track 3 [French]"},
        {3, "fr", "", "", "Track 3 [French]"},
        {1, "xyz", "", "", "Track 1 [xyz]"},
        {1, "eng", "Director: Commentary", "", "Track 1 [English] [Director]"},
        {1, "", "a: b: c", "/x/y.srt", "Track 1 [a: b]"},  // cut at the last colon, no file name then
        {4, "ger", "", "/films/movie.de.ass", "Track 4 [German] [movie.de.ass]"},
    };
    for (const auto& r : rows) EXPECT_EQ(TrackDisplayName("Track", r.number, r.language, r.title, r.path), r.expected);
    // Only the leading label follows the first argument; the language name stays English.
    EXPECT_EQ(TrackDisplayName("Spur", 1, "de", "", ""), "Spur 1 [German]");
}

// Names of every stream of the generated fixtures, numbered per media type as the track list does.
std::vector<std::string> NamesOf(const std::string& path, const std::string& filePath = "")
{
    std::vector<std::string> names;
    AVFormatContext* fmt = nullptr;
    // A file that fails to open gives an empty list, so the comparison fails instead of the test
    // crashing.
    if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0) return names;
    // One counter per media type, so each type numbers from 1 on its own: in multi.mkv the video
    // is Track 1 and the two audio streams are Tracks 1 and 2.
    int counters[AVMEDIA_TYPE_NB] = {};
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        const AVStream* st = fmt->streams[i];
        const AVMediaType type = st->codecpar->codec_type;
        // Other stream types are skipped before counting, so they use up no number.
        if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO && type != AVMEDIA_TYPE_SUBTITLE) continue;
        // The prefix is the numeric AVMediaType: 0 for video, 1 for audio, 3 for subtitles.
        names.push_back(std::to_string(type) + " " + TrackDisplayName("Track", ++counters[type], st, filePath));
    }
    avformat_close_input(&fmt);
    return names;
}

TEST(TrackName, FixtureStreams)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(NamesOf(pelmora_test::Fixture("multi.mkv")), (V{"0 Track 1", "1 Track 1 [English]", "1 Track 2 [German]",
                                                              "3 Track 1 [English]", "3 Track 2 [German]"}));
    EXPECT_EQ(NamesOf(pelmora_test::Fixture("small.mp4")), (V{"0 Track 1 [Undetermined]", "1 Track 1 [Undetermined]"}));
    EXPECT_EQ(NamesOf(pelmora_test::Fixture("vp9_opus.webm")), (V{"0 Track 1", "1 Track 1"}));
    const std::string srt = pelmora_test::Fixture("subs.srt");
    // Only here is a file path passed, so only the subtitle file's name appears in brackets.
    EXPECT_EQ(NamesOf(srt, srt), (V{"3 Track 1 [subs.srt]"}));
    EXPECT_EQ(NamesOf(pelmora_test::Fixture("audio_only.wav")), (V{"1 Track 1"}));
}

}  // namespace
