// SPDX-License-Identifier: GPL-3.0-or-later
// pelmora-probe subtitles FILE: the subtitle files the player finds next to a video, with the
// default settings; the one it would open is marked with "*".
#include <cstdio>
#include <filesystem>

extern "C" {
#include <libavformat/avformat.h>
}

#include "engine/subtitle_search.h"
#include "probe_command.h"

namespace {

// Opens the file only far enough to read its stream headers, without avformat_find_stream_info,
// and reports whether any stream is a subtitle stream. A file that cannot be opened counts as
// having none.
bool HasSubtitleStreams(const std::string& path)
{
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0) return false;
    bool found = false;
    for (unsigned i = 0; i < fmt->nb_streams; ++i)
        found |= fmt->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE;
    avformat_close_input(&fmt);
    return found;
}

int Run(const std::vector<std::string>& args)
{
    // Exit codes: 2 for a usage error, 1 for a missing file or a failed search, 0 once the list is
    // printed.
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: pelmora-probe subtitles FILE\n");
        return 2;
    }
    std::error_code ec;
    MediaPlayer::SubtitleSearchOptions options;
    // If absolute fails, the error goes into ec instead of throwing, and the empty path it returns
    // fails the regular-file check below.
    options.inputPath = std::filesystem::absolute(args[0], ec).string();
    if (!std::filesystem::is_regular_file(options.inputPath, ec)) {
        std::fprintf(stderr, "pelmora-probe: no such file: %s\n", args[0].c_str());
        return 1;
    }
    // Drops libavformat messages below error level, so the output is only the list.
    av_log_set_level(AV_LOG_ERROR);
    MediaPlayer::SubtitleSearchResult result;
    // The search is told whether the video itself carries subtitle streams.
    if (MediaPlayer::FindExternalSubtitles(options, HasSubtitleStreams(options.inputPath), nullptr, &result) != 0)
        return 1;
    for (size_t i = 0; i < result.files.size(); ++i)
        std::printf("%s%s\n", static_cast<int>(i) == result.chosenFile ? "* " : "  ", result.files[i].path.c_str());
    return 0;
}

// Registers the command during static initialization, before main runs.
const ProbeCommandRegistrar registrar({"subtitles", "FILE",
                                       "subtitle files found next to FILE; the one opened is marked with *", Run});

}  // namespace
