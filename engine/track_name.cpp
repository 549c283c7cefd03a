// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/track_name.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include "engine/language_table.h"

namespace MediaPlayer {

// Builds track-list names: FileNameOf keeps what follows the last slash, the string overload joins
// the word, number, bracketed language name and title, and the stream overload reads those tags
// from metadata and passes them on.
std::string_view FileNameOf(std::string_view path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string TrackDisplayName(std::string_view trackWord, int number, std::string_view language, std::string_view title,
                             std::string_view filePath)
{
    std::string name(trackWord);
    name += " " + std::to_string(number);
    if (!language.empty()) {
        const auto languageName = LanguageName(language);
        name += " [" + (languageName ? *languageName : std::string(language)) + "]";
    }
    if (!title.empty()) name += " [" + std::string(title) + "]";
    // Cuts at the last colon and closes the bracket, e.g. title "Commentary: Director" gives
    // "Track 1 [Commentary]"; such names never get the file name appended.
    if (const size_t colon = name.rfind(':'); colon != std::string::npos) {
        name.resize(colon);
        name += "]";
    } else if (!filePath.empty()) {
        name += " [" + std::string(FileNameOf(filePath)) + "]";
    }
    return name;
}

std::string TrackDisplayName(std::string_view trackWord, int number, const AVStream* stream, std::string_view filePath)
{
    const AVDictionaryEntry* language = av_dict_get(stream->metadata, "language", nullptr, 0);
    const AVDictionaryEntry* title = av_dict_get(stream->metadata, "title", nullptr, 0);
    // Missing tags become empty strings, so their brackets are left out.
    return TrackDisplayName(trackWord, number, language ? language->value : "", title ? title->value : "", filePath);
}

}  // namespace MediaPlayer
