// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <re2/re2.h>

namespace MediaPlayer {

// Name patterns shared with media identification: case-insensitive, searched, over bytes. They run on
// RE2, in time linear in the text: a name can never make them recurse or backtrack without end.
extern const char* const kSeasonEpisodePattern;
extern const char* const kDiscPattern;
extern const char* const kSubtitleSiteFilePattern;
extern const char* const kSubtitleSiteNamePattern;
extern const char* const kFullReleasePattern;
extern const char* const kShortReleasePattern;
// The last one or two parts of a stem split at dots, hyphens, underscores or spaces.
extern const char* const kLanguageSuffixPattern;

// The compiled form of one of the patterns above (compiled once, shared, read-only).
const RE2& NamePattern(const char* pattern);

// Capture groups 1..n of the first match as texts (unmatched: ""), leaving out a group whose text
// equals the whole match; empty when there is no match.
std::vector<std::string> SearchGroups(const RE2& re, std::string_view text);

// Decimal integer from the leading digits of a text; 0 when there are none.
int LeadingNumber(std::string_view text);

// Season, episode and disc a file stem names, each -1 when not found; the stem is read as the
// file name it came from, with a separator after its last part.
struct StemNumbers {
    int season = -1;
    int episode = -1;
    int disc = -1;
};
StemNumbers AnalyseStem(std::string_view stem);

}  // namespace MediaPlayer
