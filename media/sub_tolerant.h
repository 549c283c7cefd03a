// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace MediaPlayer {

// A text subtitle file as the tolerant reader rewrote it: the plain form of its format, which the
// FFmpeg demuxer named `demuxer` reads cue for cue.
struct TolerantSubtitle {
    const char* demuxer = nullptr;  // "srt", "webvtt", "microdvd" or "ass"
    std::string text;
    int cues = 0;
};

// Reads the text of a subtitle file the way people's files need: SubRip, WebVTT, MicroDVD and ASS/SSA
// with the quirks FFmpeg's readers reject or misread (the rules are listed in the source). `text` is
// UTF-8 or any charset that keeps ASCII bytes for ASCII; cue text is passed through byte for byte, so
// the decoder's charset conversion still applies. `extension` (no dot, any case) only breaks ties.
// None when the text is none of these formats, holds no cue, or (ASS) needs nothing mended: the file
// then goes to FFmpeg unchanged.
std::optional<TolerantSubtitle> ReadSubtitleTolerantly(std::string_view text, std::string_view extension);

}  // namespace MediaPlayer
