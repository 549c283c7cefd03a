// SPDX-License-Identifier: GPL-3.0-or-later
// Parsing large playlists: 100,000 entries of M3U and of XSPF, as written by our own exporters.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "playlist/formats/playlist_formats.h"

using namespace playlistParser_;

namespace {

constexpr int kEntries = 100000;

// Builds the entries in memory and writes them with the writer chosen by the file name's
// extension, so the parser reads the project's own output.
std::string MakePlaylist(const char* fileName)
{
    std::vector<PlaylistEntry> entries(kEntries);
    for (int i = 0; i < kEntries; ++i) {
        entries[i].location = "/home/user/Music/Artist " + std::to_string(i % 97) + "/Album/track " +
                              std::to_string(i) + " (remaster).flac";
        entries[i].title = "Track number " + std::to_string(i);
        entries[i].artist = "Artist";
        // Durations run from 180 to 299 seconds, stored in microseconds.
        entries[i].duration = (180 + i % 120) * int64_t{1000000};
    }
    return FormatForPath(fileName)->write(entries);
}

void ParseBench(benchmark::State& state, const char* fileName)
{
    // Built once, outside the timed loop, so only parsing is measured.
    const std::string data = MakePlaylist(fileName);
    for (auto _ : state) {
        ParseResult r = ParsePlaylist(data, fileName);
        // A wrong entry count marks the run as failed instead of timing a broken parse.
        if (r.entries.size() != kEntries) state.SkipWithError("wrong entry count");
        benchmark::DoNotOptimize(r);
    }
    // Reports throughput as input bytes per iteration times the number of iterations.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}

}  // namespace

// One function serves both formats: the file name's extension selects the parser, and results are
// shown in milliseconds.
BENCHMARK_CAPTURE(ParseBench, M3U_100k, "bench.m3u")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ParseBench, XSPF_100k, "bench.xspf")->Unit(benchmark::kMillisecond);
