// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

#include "media/subtitle_style.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVStream;
struct AVSubtitle;

namespace MediaPlayer {

class AssContext;

// Text subtitle codecs (their events go to libass); the others are bitmaps.
bool IsTextSubtitleCodec(int codecId);

// Opens the decoder of a subtitle stream of `fmt` without a thread; `charset` as above (none: no
// option). Returns 0 or a negative FFmpeg error; logs "Failed to find subtitle codec %s".
int OpenSubtitleDecoder(const AVStream* st, const std::optional<std::string>& charset, AVCodecContext** out);

// After a text decoder opened: libass set-up with the attached fonts of `fmt`, the decoder's header,
// the user's style unless the codec is ASS or SSA.
void SetUpAssForStream(AssContext& ass, const AVFormatContext* fmt, const AVCodecContext* decoder,
                       const SubtitleStyle& style);

// Passes the ASS line of each rectangle to libass (start and duration in ms), stopping at the first
// rectangle without one. Returns the number passed.
int ProcessSubtitle(AssContext& ass, const AVSubtitle& sub);

// Reads every packet of stream `streamIndex` of `fmt`, decodes it and hands the events to `ass`.
// Returns 0 or a negative FFmpeg error of the decoder set-up.
int LoadTextSubtitleStream(AVFormatContext* fmt, int streamIndex, const std::optional<std::string>& charset,
                           const SubtitleStyle& style, AssContext& ass);

}  // namespace MediaPlayer
