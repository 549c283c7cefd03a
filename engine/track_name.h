// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

struct AVStream;

namespace MediaPlayer {

// The file name part of a path (after the last "/").
std::string_view FileNameOf(std::string_view path);

// Display name of one track-list entry: the track word and the per-type number, then the language
// name in brackets (the tag itself when the language table lacks it), then the title in brackets;
// a name holding ":" is cut at the last one and closed with "]", otherwise a file's streams end with
// the file name in brackets. Example: "Track 2 [English] [Stereo]", "Track 1 [movie.srt]".
std::string TrackDisplayName(std::string_view trackWord, int number, std::string_view language, std::string_view title,
                             std::string_view filePath);

// The same from a stream's "language" and "title" metadata.
std::string TrackDisplayName(std::string_view trackWord, int number, const AVStream* stream, std::string_view filePath);

}  // namespace MediaPlayer
