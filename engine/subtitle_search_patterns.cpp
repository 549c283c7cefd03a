// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/subtitle_search_patterns.h"

#include <map>
#include <memory>
#include <mutex>

namespace MediaPlayer {

const char* const kSeasonEpisodePattern =
    R"re(S(\d{1,2})(?:E(\d{1,2})(?:[-\[('*:;.,_ /!@#$%?)\]]?E\d{1,2})?)?|E(\d{1,2})(?:[-\[('*:;.,_ /!@#$%?)\]]?E\d{1,2})?|(\d{1,2})[x#](\d{1,2})|(\d)(\d{2})|Part[-\[('*:;.,_ /!@#$%?)\]]*()(\d{1,2})|(?:Season|Series[-\[('*:;.,_ /!@#$%?)\]]?(\d{1,2})[-\[('*:;.,_ /!@#$%?)\]])?(\d{1,2})of\d{1,2})re";
const char* const kDiscPattern = R"re((?:CD|DIS[CK])[-._ ]?(\d)[-\[('*:;.,_ /!@#$%?)\]]+)re";
const char* const kSubtitleSiteFilePattern = R"re(addic[7t]ed)re";
const char* const kSubtitleSiteNamePattern =
    R"re(([^\\]+?)(?: (AU|CA|FR|JP|UK|US))?(?: [(](\d{4})[)])? - (\d{1,2})x(\d{1,2}) - ([^.]+?)[.](.+?)[.](Albanian|Arabic|Armenian|Azerbaijani|Bengali|Bosnian|Bulgarian|Català|Chinese \(Simplified\)|Chinese \(Traditional\)|Croatian|Czech|Danish|Dutch|English|Euskera|Finnish|French|Galego|German|Greek|Hebrew|Hungarian|Indonesian|Italian|Japanese|Korean|Macedonian|Malay|Norwegian|Persian|Polish|Portuguese|Portuguese \(Brazilian\)|Romanian|Russian|Serbian \(Cyrillic\)|Serbian \(Latin\)|Slovak|Slovenian|Spanish|Spanish \(Latin America\)|Spanish \(Spain\)|Swedish|Thai|Turkish|Urainian|Vietnamese)[-\[('*:;.,_ /!@#$%?)\]]+(HI[.])?(C[.])?(?:updated|orig)[.]addic[t7]ed[.]com)re";
const char* const kFullReleasePattern =
    R"re(([^\\]*?)(?:[-\[('*:;.,_ /!@#$%?)\]]+(AU|CA|FR|JP|UK|US))??[-\[('*:;.,_ /!@#$%?)\]]+(?:(?:(?:(?:DD)?5[-._ ]1|[AS]E|[WF]S|\d{3}MB|5CH|AUDIO[-._ ]?FIXED|CHRONO|COLORIZED|DC|DUAL[-._ ]?AUDIO|DUBBED|DUPE|DVD[-._ ]?[59]|EXTENDED|FESTIVAL|FINAL|INTERNAL|LIMITED|NFO|PROPER|RATED|READ|REAL|REMASTERED|REMUX|REPACK|RERIP|R[1-6]|RETAIL|RETORRENT|S?TV|SUBBED|THEATRICAL|UNCUT|UNRATED|MPEG4)[-\[('*:;.,_ /!@#$%?)\]]+)+)?(?:(?:(\d{4})[-\[('*:;.,_ /!@#$%?)\]]+(?:(S\d{1,2}(?:E\d{1,2}(?:[-\[('*:;.,_ /!@#$%?)\]]?E\d{1,2})?)?|E\d{1,2}(?:[-\[('*:;.,_ /!@#$%?)\]]?E\d{1,2})?|\d{1,2}[x#]\d{1,2}|\d{3}|Part[-\[('*:;.,_ /!@#$%?)\]]*\d{1,2}|(?:Season|Series[-\[('*:;.,_ /!@#$%?)\]]?\d{1,2}[-\[('*:;.,_ /!@#$%?)\]])?\d{1,2}of\d{1,2})[-\[('*:;.,_ /!@#$%?)\]]+)?|(S\d{1,2}(?:E\d{1,2}(?:[-\[('*:;.,_ /!@#$%?)\]]?E\d{1,2})?)?|E\d{1,2}(?:[-\[('*:;.,_ /!@#$%?)\]]?E\d{1,2})?|\d{1,2}[x#]\d{1,2}|\d{3}|Part[-\[('*:;.,_ /!@#$%?)\]]*\d{1,2}|(?:Season|Series[-\[('*:;.,_ /!@#$%?)\]]?\d{1,2}[-\[('*:;.,_ /!@#$%?)\]])?\d{1,2}of\d{1,2})[-\[('*:;.,_ /!@#$%?)\]]+)(?:(?:(?:(?:DD)?5[-._ ]1|[AS]E|[WF]S|\d{3}MB|5CH|AUDIO[-._ ]?FIXED|CHRONO|COLORIZED|DC|DUAL[-._ ]?AUDIO|DUBBED|DUPE|DVD[-._ ]?[59]|EXTENDED|FESTIVAL|FINAL|INTERNAL|LIMITED|NFO|PROPER|RATED|READ|REAL|REMASTERED|REMUX|REPACK|RERIP|R[1-6]|RETAIL|RETORRENT|S?TV|SUBBED|THEATRICAL|UNCUT|UNRATED|MPEG4)[-\[('*:;.,_ /!@#$%?)\]]+)+)?(?:([^\\]+?)??[-\[('*:;.,_ /!@#$%?)\]]+)??)?(?:((?:360|480|576|720|1080|2160)[pi]?)[-\[('*:;.,_ /!@#$%?)\]]+|(HD-?Rip|HD-?DVD(?:-?Rip)?|HD-?TV|PD-?TV|DVTV|DVB(?:-?Rip)?|TV-?Rip|B[DR]Rip|Blu-?Ray|DVD-?(?:Rip|ivX)?|VIDEO-TS|DVD-?SCR|SCREENER|WEB-?DL|WEB-?Rip|VHS|CAM|TS|R5(?:[-._ ]?LiNE)?)[-\[('*:;.,_ /!@#$%?)\]]+|(AC3|DTS(?:[-._ ]?ES)?|He-AAC|AAC-He|AAC)[-\[('*:;.,_ /!@#$%?)\]]+|(XviD|DivX|DVDivX|[hx][-._ ]?26[45]|HEVC|AV1|Rv10|Mpeg2)[-\[('*:;.,_ /!@#$%?)\]]+|(?:(?:DD)?5[-._ ]1|[AS]E|[WF]S|\d{3}MB|5CH|AUDIO[-._ ]?FIXED|CHRONO|COLORIZED|DC|DUAL[-._ ]?AUDIO|DUBBED|DUPE|DVD[-._ ]?[59]|EXTENDED|FESTIVAL|FINAL|INTERNAL|LIMITED|NFO|PROPER|RATED|READ|REAL|REMASTERED|REMUX|REPACK|RERIP|R[1-6]|RETAIL|RETORRENT|S?TV|SUBBED|THEATRICAL|UNCUT|UNRATED|MPEG4)[-\[('*:;.,_ /!@#$%?)\]]+)+([^-\[('*:;.,_ /!@#$%?)\]\\]+)[\[(-._ )\]\\]+)re";
const char* const kShortReleasePattern =
    R"re(([^\\]*?)(?:[-\[('*:;.,_ /!@#$%?)\]]+(AU|CA|FR|JP|UK|US))??[-\[('*:;.,_ /!@#$%?)\]]+(?:(\d{4})[-\[('*:;.,_ /!@#$%?)\]]+(?:(S\d{1,2}(?:E\d{1,2}(?:[-\[('*:;.,_ /!@#$%?)\]]?E\d{1,2})?)?|E\d{1,2}(?:[-\[('*:;.,_ /!@#$%?)\]]?E\d{1,2})?|\d{1,2}[x#]\d{1,2}|\d{3}|Part[-\[('*:;.,_ /!@#$%?)\]]*\d{1,2}|(?:Season|Series[-\[('*:;.,_ /!@#$%?)\]]?\d{1,2}[-\[('*:;.,_ /!@#$%?)\]])?\d{1,2}of\d{1,2})[-\[('*:;.,_ /!@#$%?)\]]+)?|(S\d{1,2}(?:E\d{1,2}(?:[-\[('*:;.,_ /!@#$%?)\]]?E\d{1,2})?)?|E\d{1,2}(?:[-\[('*:;.,_ /!@#$%?)\]]?E\d{1,2})?|\d{1,2}[x#]\d{1,2}|\d{3}|Part[-\[('*:;.,_ /!@#$%?)\]]*\d{1,2}|(?:Season|Series[-\[('*:;.,_ /!@#$%?)\]]?\d{1,2}[-\[('*:;.,_ /!@#$%?)\]])?\d{1,2}of\d{1,2})[-\[('*:;.,_ /!@#$%?)\]]+))re";
const char* const kLanguageSuffixPattern = R"re(.*?[.\-_ ]+([^.\-_ ]+)(?:[.\-_ ]+([^.\-_ ]+))?$)re";

const RE2& NamePattern(const char* pattern)
{
    // Guards the cache; compiled patterns are never removed, so references stay valid.
    static std::mutex mutex;
    static std::map<const char*, std::unique_ptr<RE2>> cache;
    std::lock_guard lock(mutex);
    auto& compiled = cache[pattern];
    if (!compiled) {
        // Latin-1: every byte is one character, as in the file names the patterns read.
        RE2::Options options;
        options.set_encoding(RE2::Options::EncodingLatin1);
        options.set_case_sensitive(false);
        options.set_max_mem(64 << 20);
        compiled = std::make_unique<RE2>(pattern, options);
    }
    return *compiled;
}

std::vector<std::string> SearchGroups(const RE2& re, std::string_view text)
{
    std::vector<std::string> groups;
    if (!re.ok()) return groups;
    std::vector<re2::StringPiece> m(static_cast<size_t>(re.NumberOfCapturingGroups()) + 1);
    if (!re.Match(re2::StringPiece(text.data(), text.size()), 0, text.size(), RE2::UNANCHORED, m.data(),
                  static_cast<int>(m.size())))
        return groups;
    const std::string whole(m[0].data(), m[0].size());
    for (size_t i = 1; i < m.size(); ++i) {
        std::string g = m[i].data() ? std::string(m[i].data(), m[i].size()) : std::string();
        if (g != whole) groups.push_back(std::move(g));
    }
    return groups;
}

int LeadingNumber(std::string_view text)
{
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        if (value > 1'000'000'000) break;  // no real season or disc is this big; keep clear of overflow
    }
    return static_cast<int>(value);
}

namespace {

// Runs of separators are kept as their first character: the release patterns find the same tokens
// in a shorter text.
std::string CollapseSeparatorRuns(std::string_view text)
{
    static constexpr std::string_view kSeparators = "-[('*:;.,_ /!@#$%?)]";
    std::string out;
    bool previousWasSeparator = false;
    for (char c : text) {
        const bool separator = kSeparators.find(c) != std::string_view::npos;
        if (!(separator && previousWasSeparator)) out += c;
        previousWasSeparator = separator;
    }
    return out;
}

std::string Group(const std::vector<std::string>& groups, size_t number)
{
    return number >= 1 && number <= groups.size() ? groups[number - 1] : std::string();
}

}  // namespace

StemNumbers AnalyseStem(std::string_view stemView)
{
    // The release and disc patterns want a separator after the token, which a full file name has
    // before its extension but a stem ending in "S02E05" or "CD2" lacks.
    const std::string stem = std::string(stemView) + ".";
    StemNumbers n;
    bool fromSite = false;
    if (RE2::PartialMatch(stem, NamePattern(kSubtitleSiteFilePattern))) {
        const auto g = SearchGroups(NamePattern(kSubtitleSiteNamePattern), stem);
        if (!g.empty()) {
            n.season = LeadingNumber(Group(g, 4));
            n.episode = LeadingNumber(Group(g, 5));
            fromSite = true;
        }
    }
    const std::string collapsed = CollapseSeparatorRuns(stem);
    if (!fromSite) {
        auto g = SearchGroups(NamePattern(kFullReleasePattern), collapsed);
        if (g.empty()) g = SearchGroups(NamePattern(kShortReleasePattern), collapsed);
        const std::string token = Group(g, 4) + Group(g, 5);
        if (!token.empty()) {
            const auto se = SearchGroups(NamePattern(kSeasonEpisodePattern), token);
            if (!se.empty()) {
                n.season = LeadingNumber(Group(se, 1) + Group(se, 4) + Group(se, 6) + Group(se, 8));
                if (n.season == 0) n.season = 1;
                n.episode = LeadingNumber(Group(se, 2) + Group(se, 3) + Group(se, 5) + Group(se, 7) + Group(se, 9));
            }
        }
    }
    const auto disc = SearchGroups(NamePattern(kDiscPattern), collapsed);
    if (!Group(disc, 1).empty()) n.disc = LeadingNumber(Group(disc, 1));
    return n;
}

}  // namespace MediaPlayer
