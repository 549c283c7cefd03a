// SPDX-License-Identifier: GPL-3.0-or-later
// pelmora-probe identify FILE: what the subtitle services would be told about a media file.
#include <cstdio>
#include <string>

#include "probe_command.h"
#include "subtitles/media_identification.h"

namespace {

// Field values print as "key: value", one per line.
void Line(const char* key, const std::string& value)
{
    std::printf("%s: %s\n", key, value.c_str());
}

// Numeric fields are printed through long long; unknown ones show -1.
void Line(const char* key, long long value)
{
    std::printf("%s: %lld\n", key, value);
}

// Needs exactly one file. It prints every identification field in a fixed order and exits 0, exits
// 1 when Identify returns nonzero, or exits 2 for bad usage.
int Run(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: pelmora-probe identify FILE\n");
        return 2;
    }
    SubtitleInfo info;
    if (Identify(info, args[0]) != 0) {
        std::fprintf(stderr, "pelmora-probe: cannot open %s\n", args[0].c_str());
        return 1;
    }
    Line("file", info.mediaPathUtf8);
    Line("size", info.fileSize);
    // The OpenSubtitles hash is computed from the gathered info and then formatted for printing.
    Line("opensubtitles_hash", FormatOpenSubtitlesHash(OpenSubtitlesHash(info)));
    // The SubDB hash is printed as SubDBHash returns it.
    Line("subdb_hash", SubDBHash(info));
    Line("title", info.title);
    Line("season", info.season);
    Line("episode", info.episode);
    Line("year", info.year);
    Line("episode_token", info.episodeToken);
    Line("episode_title", info.episodeTitle);
    Line("country", info.country);
    Line("resolution", info.resolution);
    Line("source", info.source);
    Line("audio_codec", info.audioCodec);
    Line("video_codec", info.videoCodec);
    Line("release_group", info.releaseGroup);
    Line("cd", info.cdNumber);
    Line("hearing_impaired", info.hearingImpaired);
    Line("imdb_id", info.movieId);
    return 0;
}

// Registers the command under "identify" during static initialisation.
const ProbeCommandRegistrar registrar({"identify", "FILE",
                                       "hashes, size and what the name tells (title, season, episode, year, release "
                                       "tags) as sent to the subtitle services; -1 or empty when unknown",
                                       Run});

}  // namespace
