// pelmora-probe tracks FILE: the track list as the player builds and names it, the streams of the
// file followed by those of the subtitle files found next to it.
#include <cstdio>
#include <filesystem>

extern "C" {
#include <libavformat/avformat.h>
}

#include "engine/subtitle_search.h"
#include "engine/track_name.h"
#include "probe_command.h"

namespace {

const char* TypeWord(int type)
{
    return type == AVMEDIA_TYPE_VIDEO ? "video" : type == AVMEDIA_TYPE_AUDIO ? "audio" : "subtitle";
}

struct TrackLister {
    int counters[AVMEDIA_TYPE_NB] = {};
    int position = 0;
    bool hasSubtitles = false;

    void Add(int type, int index, const std::string& language, const std::string& title, const std::string& file)
    {
        if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO && type != AVMEDIA_TYPE_SUBTITLE)
            return;
        hasSubtitles |= type == AVMEDIA_TYPE_SUBTITLE;
        const std::string name = MediaPlayer::TrackDisplayName("Track", ++counters[type], language, title, file);
        std::printf("%s\t%d\t%d\t%s\n", TypeWord(type), position++, index, name.c_str());
    }
};

std::string Tag(const AVStream* st, const char* key)
{
    const AVDictionaryEntry* e = av_dict_get(st->metadata, key, nullptr, 0);
    return e ? e->value : "";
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
    avformat_find_stream_info(fmt, nullptr);
    TrackLister list;
    bool hasVideo = false;
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        const AVStream* st = fmt->streams[i];
        hasVideo |= st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC);
        list.Add(st->codecpar->codec_type, static_cast<int>(i), Tag(st, "language"), Tag(st, "title"), "");
    }
    const bool local = !fmt->pb || !(fmt->iformat->flags & AVFMT_NOFILE);
    avformat_close_input(&fmt);

    // The search runs for local videos only, as in the player.
    std::error_code ec;
    if (hasVideo && local && std::filesystem::is_regular_file(path, ec)) {
        MediaPlayer::SubtitleSearchOptions options;
        options.inputPath = std::filesystem::absolute(path, ec).string();
        MediaPlayer::SubtitleSearchResult result;
        if (MediaPlayer::FindExternalSubtitles(options, list.hasSubtitles, nullptr, &result) == 0) {
            for (const auto& file : result.files) {
                for (const auto& s : file.streams)
                    list.Add(s.mediaType, s.index, s.language, s.title, file.path);
            }
        }
    }
    return 0;
}

const ProbeCommandRegistrar registrar({"tracks", "FILE",
                                       "track list as the player names it: type, position, stream index, name", Run});

}  // namespace
