#pragma once

#include <regex>

// The name patterns of media identification, compiled once (ECMAScript, case-insensitive).
// Paths are matched with "/" turned into "\", the separator the patterns stop at.
namespace MediaNamePatterns {

const std::regex& Separators();
const std::regex& SeasonEpisode();
const std::regex& Disc();
const std::regex& HearingImpaired();
const std::regex& ImdbLink();
const std::regex& SubtitleSiteFile();
const std::regex& SubtitleSiteName();
const std::regex& FullRelease();
const std::regex& ShortRelease();
const std::regex& TitleAnd();
const std::regex& TitlePunctuation();

}  // namespace MediaNamePatterns
