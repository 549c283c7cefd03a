// SPDX-License-Identifier: GPL-3.0-or-later
// pelmora-probe cues [--untouched] FILE: the cues of a subtitle file as the player will show them, one
// per line: start and end in milliseconds and the text (libass markup, line breaks as \N), separated by
// tabs. Bitmap cues show "[bitmap]". --untouched skips the tolerant reading step: what FFmpeg alone
// makes of the file.
#include <cstdio>
#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include "media/ass_context.h"
#include "media/sub_input.h"
#include "media/sub_text_file.h"
#include "probe_command.h"

namespace {

void PrintCue(int64_t startMs, int64_t endMs, const std::string& text)
{
    std::string shown;
    for (char c : text) {
        if (c == '\n')
            shown += "\\N";
        else if (c != '\r')
            shown += c;
    }
    std::printf("%lld\t%lld\t%s\n", static_cast<long long>(startMs), static_cast<long long>(endMs), shown.c_str());
}

// Text subtitles are read into a libass track as the player reads them; its events are what shows.
int PrintTextCues(MediaPlayer::SubtitleInput& input, int stream)
{
    MediaPlayer::AssContext ass;
    const int ret =
        MediaPlayer::LoadTextSubtitleStream(input.Format(), stream, input.Charset(), MediaPlayer::SubtitleStyle{}, ass);
    if (ret < 0) return ret;
    for (const MediaPlayer::AssEvent& e : ass.Events()) PrintCue(e.startMs, e.endMs, e.text);
    return 0;
}

int PrintBitmapCues(AVFormatContext* fmt, int stream)
{
    AVCodecContext* raw = nullptr;
    int ret = MediaPlayer::OpenSubtitleDecoder(fmt->streams[stream], std::nullopt, &raw);
    if (ret < 0) return ret;
    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> decoder(
        raw, [](AVCodecContext* c) { avcodec_free_context(&c); });
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> pkt(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
    if (!pkt) return AVERROR(ENOMEM);
    while (av_read_frame(fmt, pkt.get()) >= 0) {
        AVSubtitle sub{};
        int got = 0;
        if (pkt->stream_index == stream && avcodec_decode_subtitle2(decoder.get(), &sub, &got, pkt.get()) >= 0 && got) {
            const int64_t base = sub.pts == AV_NOPTS_VALUE ? 0 : sub.pts / 1000;
            PrintCue(base + sub.start_display_time, base + sub.end_display_time, "[bitmap]");
            avsubtitle_free(&sub);
        }
        av_packet_unref(pkt.get());
    }
    return 0;
}

int Run(const std::vector<std::string>& args)
{
    const bool untouched = args.size() == 2 && args[0] == "--untouched";
    if (args.size() != 1 && !untouched) {
        std::fprintf(stderr, "usage: pelmora-probe cues [--untouched] FILE\n");
        return 2;
    }
    const std::string& path = args.back();
    av_log_set_level(AV_LOG_ERROR);
    MediaPlayer::SubtitleInput input;
    input.SetTolerant(!untouched);
    int ret = input.Open(path, true);
    int stream = -1;
    if (ret >= 0) {
        stream = av_find_best_stream(input.Format(), AVMEDIA_TYPE_SUBTITLE, -1, -1, nullptr, 0);
        ret = stream;
    }
    if (ret >= 0) {
        ret = MediaPlayer::IsTextSubtitleCodec(input.Format()->streams[stream]->codecpar->codec_id)
                  ? PrintTextCues(input, stream)
                  : PrintBitmapCues(input.Format(), stream);
    }
    if (ret < 0) {
        char err[AV_ERROR_MAX_STRING_SIZE];
        av_strerror(ret, err, sizeof err);
        std::fprintf(stderr, "pelmora-probe: no subtitles read from %s: %s\n", path.c_str(), err);
        return 1;
    }
    return 0;
}

const ProbeCommandRegistrar registrar(
    {"cues", "[--untouched] FILE",
     "cues of a subtitle file as the player shows them: start ms, end ms, text (--untouched: without the "
     "tolerant reading)",
     Run});

}  // namespace
