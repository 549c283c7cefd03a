// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a subtitle file as the player does: charset detection (UTF-16 read from memory), demuxing,
// decoding with the detected charset, the events into libass, one rendered frame.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include "media/ass_context.h"
#include "media/sdl_surface.h"
#include "media/sub_input.h"
#include "media/sub_text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = [] {
        av_log_set_level(AV_LOG_QUIET);
        return "/tmp/pelmora-subtitle-fuzz-" + std::to_string(getpid()) + ".srt";
    }();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    MediaPlayer::SubtitleInput input;
    const int opened = input.Open(path, true);
    std::remove(path.c_str());  // the input keeps what it needs open or in memory
    if (opened < 0) return 0;
    AVFormatContext* fmt = input.Format();
    const int si = av_find_best_stream(fmt, AVMEDIA_TYPE_SUBTITLE, -1, -1, nullptr, 0);
    MediaPlayer::AssContext ass;
    if (si >= 0 &&
        MediaPlayer::LoadTextSubtitleStream(fmt, si, input.Charset(), MediaPlayer::SubtitleStyle{}, ass) == 0 &&
        ass.EventCount() > 0) {
        SDL::SDLSurface surface;
        ass.SetFrameSize(64, 48, 64, 48);
        ass.RenderToSurface(surface, 1000, 64, 48, true);
    }
    return 0;
}
