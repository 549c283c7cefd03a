// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <re2/re2.h>

// The name patterns of media identification, compiled once (case-insensitive, over bytes). RE2 runs
// in time linear in the text, so names and file contents from outside cannot make it recurse.
// Paths are matched with "/" turned into "\", the separator the patterns stop at.
namespace MediaNamePatterns {

const RE2& Separators();
const RE2& SeasonEpisode();
const RE2& Disc();
const RE2& HearingImpaired();
const RE2& ImdbLink();
const RE2& SubtitleSiteFile();
const RE2& SubtitleSiteName();
const RE2& FullRelease();
const RE2& ShortRelease();
const RE2& TitleAnd();
const RE2& TitlePunctuation();

}  // namespace MediaNamePatterns
