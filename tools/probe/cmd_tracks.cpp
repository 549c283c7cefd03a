// SPDX-License-Identifier: GPL-3.0-or-later
// pelmora-probe tracks FILE: the track list as the player builds and names it, the streams of the
// file followed by those of the subtitle files found next to it.
#include <cstdio>
#include <filesystem>

extern "C" {
#include <libavformat/avformat.h>
}

#include "engine/stream_list.h"
#include "engine/subtitle_search.h"
#include "probe_command.h"

namespace {

// Any type other than video or audio prints as "subtitle".
const char* TypeWord(int type)
{
    return type == MediaPlayer::kTrackVideo ? "video" : type == MediaPlayer::kTrackAudio ? "audio" : "subtitle";
}

int Run(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: pelmora-probe tracks FILE\n");
        return 2;
    }
    av_log_set_level(AV_LOG_ERROR);
    const std::string& path = args[0];
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0) {
        std::fprintf(stderr, "pelmora-probe: cannot open %s\n", path.c_str());
        return 1;
    }
    // The result is ignored; the tracks are built from whatever stream information is available.
    avformat_find_stream_info(fmt, nullptr);
    MediaPlayer::TrackList tracks;
    tracks.AddTracks(fmt, "", "Track");
    bool has_video = false;
    // Attached pictures such as cover art do not count as video, so an audio file with cover art
    // gets no subtitle search.
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        const AVStream* st = fmt->streams[i];
        has_video |= st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC);
    }
    avformat_close_input(&fmt);

    // The search runs for local videos only, as in the player.
    std::error_code ec;
    // is_regular_file rules out URLs and missing paths; passing ec keeps it from throwing.
    if (has_video && std::filesystem::is_regular_file(path, ec)) {
        MediaPlayer::SubtitleSearchOptions options;
        options.inputPath = std::filesystem::absolute(path, ec).string();
        MediaPlayer::SubtitleSearchResult result;
        // The search is told whether the list already holds subtitle tracks. If the search fails,
        // the list keeps only the file's own streams.
        if (MediaPlayer::FindExternalSubtitles(options, tracks.CountOfType(MediaPlayer::kTrackSubtitle) > 0, nullptr,
                                               &result) == 0)
            MediaPlayer::AppendFoundSubtitles(tracks, result, "Track");
    }
    const auto entries = tracks.Snapshot();
    for (size_t p = 0; p < entries.size(); ++p)
        std::printf("%s\t%zu\t%d\t%s\n", TypeWord(entries[p].media_type), p, entries[p].stream_index,
                    entries[p].display_name.c_str());
    return 0;
}

const ProbeCommandRegistrar registrar({"tracks", "FILE",
                                       "track list as the player names it: type, position, stream index, name", Run});

}  // namespace
