// SPDX-License-Identifier: GPL-3.0-or-later
#include "subtitles/podnapisi.h"

#include <tinyxml2.h>

#include "net/net_log.h"
#include "subtitles/media_identification.h"
#include "subtitles/subtitle_languages.h"
#include "subtitles/subtitle_settings.h"
#include "subtitles/web_page.h"

namespace {

// The service's language numbers, by position.
constexpr std::array<const char*, 60> kLanguages = {
    "",   "sl", "en", "no", "ko", "de", "is", "cs", "fr", "it", "bs", "ja", "ar", "ro", "es",
    "hu", "el", "zh", "",   "lt", "et", "lv", "he", "nl", "da", "sv", "pl", "ru", "es", "sq",
    "tr", "fi", "pt", "bg", "",   "mk", "sr", "sk", "hr", "",   "zh", "",   "hi", "",   "th",
    "",   "uk", "sr", "pt", "ga", "be", "vi", "fa", "ca", "id", "ms", "si", "kl", "kk", "bn"};

// Trimmed text of the first child element called `name`; a missing child or one without text gives
// "", never null.
std::string Text(const tinyxml2::XMLElement* parent, const char* name)
{
    const tinyxml2::XMLElement* child = parent->FirstChildElement(name);
    const char* text = child ? child->GetText() : nullptr;
    return text ? std::string(web_page::Trim(text)) : std::string();
}

int Number(const tinyxml2::XMLElement* parent, const char* name, int fallback)
{
    return web_page::ParseInt(Text(parent, name), fallback);
}

// The file name made up from the other fields when no release named one.
std::string MadeUpName(const SubtitleInfo& r)
{
    // Parts are added only when known: title "Dune", year 2021, season 1, episode 2 gives "Dune
    // 2021 S01E02 (*)"; with year -1 and season 0 the same gives "Dune E02 (*)".
    std::string name = r.title;
    if (r.year != -1) name += " " + std::to_string(r.year);
    char part[32];
    if (r.season > 0) {
        std::snprintf(part, sizeof part, " S%02d", r.season);
        name += part;
    }
    if (r.episode > 0) {
        // The space is written only when no season part comes before it, so a season and an
        // episode stay joined as "S01E02".
        std::snprintf(part, sizeof part, "%sE%02d", r.season > 0 ? "" : " ", r.episode);
        name += part;
    }
    return name + " (*)";
}

// `media` is read only for its file name, which decides which release name becomes the subtitle's
// file name.
SubtitleInfo ReadSubtitle(const tinyxml2::XMLElement* e, const SubtitleInfo& media)
{
    SubtitleInfo r;
    r.subtitleId = Text(e, "pid");
    r.title = Text(e, "title");
    r.year = Number(e, "year", -1);
    r.downloadLink = Text(e, "url");
    r.format = Text(e, "format");
    // Both values become "srt"; any other format text is kept as it is and then serves as the file
    // extension.
    if (r.format == "SubRip" || r.format == "N/A") r.format = "srt";
    // A missing languageId (-1), a number past the table or an empty slot in it all give the code
    // "".
    r.languageCode = Podnapisi::LanguageCode(Number(e, "languageId", -1));
    r.languageName = Text(e, "languageName");
    r.season = Number(e, "tvSeason", -1);
    r.episode = Number(e, "tvEpisode", -1);
    r.cdCount = Number(e, "cds", -1);
    r.cdNumber = r.cdCount;
    const std::string flags = Text(e, "flags");
    // 'n' sets hearingImpaired to 1 and 'r' sets bad to -1; without them both are 0, so
    // hearingImpaired is never left at -1 here.
    r.hearingImpaired = flags.find('n') != std::string::npos ? 1 : 0;
    r.bad = flags.find('r') != std::string::npos ? -1 : 0;
    r.downloads = Number(e, "downloads", -1);
    r.movieId = Text(e, "movieId");
    r.frameRate = web_page::ParseDouble(Text(e, "fps"), -1.0);
    // Empty release names are skipped. The first kept name gives the file name, and each later one
    // found inside the media's file name replaces it, so the last match wins: releases "A" and "B"
    // with media "B.mkv" give "B.srt".
    if (const tinyxml2::XMLElement* releases = e->FirstChildElement("releases")) {
        for (const tinyxml2::XMLElement* release = releases->FirstChildElement("release"); release;
             release = release->NextSiblingElement("release")) {
            const char* text = release->GetText();
            const std::string name = text ? std::string(web_page::Trim(text)) : std::string();
            if (name.empty()) continue;
            r.releaseNames.push_back(name);
            if (r.releaseNames.size() == 1 || media.fileName.find(name) != std::string::npos)
                r.fileName = name + "." + r.format;
        }
    }
    if (r.fileName.empty()) r.fileName = MadeUpName(r);
    return r;
}

}  // namespace

// Trailing slashes are stripped so the paths that SearchUrl and Download append start with exactly
// one "/".
std::string Podnapisi::HomeUrl() const
{
    std::string base = ServiceUrl(Settings(), kName, kDefaultEndpoint);
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

std::string Podnapisi::LanguageCode(int serviceNumber)
{
    if (serviceNumber < 0 || serviceNumber >= static_cast<int>(kLanguages.size())) return {};
    return kLanguages[static_cast<std::size_t>(serviceNumber)];
}

const std::set<std::string>& Podnapisi::SupportedLanguages()
{
    // Built once, on the first call, from the table's non-empty entries; a code held by several
    // slots, such as "es" or "pt", collapses into one entry.
    static const std::set<std::string> languages = [] {
        std::set<std::string> set;
        for (const char* code : kLanguages) {
            if (*code) set.insert(code);
        }
        return set;
    }();
    return languages;
}

int Podnapisi::ComputeHash(SubtitleInfo& media)
{
    media.hash = FormatOpenSubtitlesHash(OpenSubtitlesHash(media));
    return 1;
}

std::string Podnapisi::SearchUrl(const SubtitleInfo& media, int page) const
{
    std::string query = media.title;
    if (!media.country.empty()) query += " " + media.country;
    std::string url = HomeUrl() + "/ppodnapisi/search?sXML=1&sAKA=1&sK=" + web_page::NormaliseQuery(query);
    // Year, season and episode are left out only when -1, so a season of 0 is still sent; the hash
    // is always sent, even when empty.
    if (media.year != -1) url += "&sY=" + std::to_string(media.year);
    if (media.season != -1) url += "&sTS=" + std::to_string(media.season);
    if (media.episode != -1) url += "&sTE=" + std::to_string(media.episode);
    url += "&sMH=" + web_page::UrlEncode(media.hash);
    std::string languages;
    for (const std::string& code : PreferredLanguages2(Settings())) languages += (languages.empty() ? "" : ",") + code;
    if (!languages.empty()) url += "&sL=" + web_page::UrlEncode(languages);
    return url + "&page=" + std::to_string(page);
}

int Podnapisi::Search(SubtitleInfo& media, const SubtitleResultSink& addResult)
{
    // At most kMaxPages requests; the abort flag is checked before each request, after a failed
    // one and before each result, and an abort ends the search with kSubtitleAborted.
    for (int page = 1; page <= kMaxPages; ++page) {
        if (WorkerAborted()) return kSubtitleAborted;
        std::string answer;
        // A fetch that failed while the worker was aborted counts as an abort; otherwise the whole
        // search fails, even when earlier pages already passed results on.
        if (FetchPage(SearchUrl(media, page), "", answer, true, web_page::kMaxPageBytes) != kSubtitleDone) {
            if (WorkerAborted()) return kSubtitleAborted;
            NetLog(kNetLogWarning, std::string(kName) + ": search page " + std::to_string(page) + " failed");
            return kSubtitleFailed;
        }
        tinyxml2::XMLDocument document;
        // An answer that is not XML or has no <results> root ends the search as done, keeping
        // whatever earlier pages delivered.
        if (document.Parse(answer.data(), answer.size()) != tinyxml2::XML_SUCCESS) return kSubtitleDone;
        const tinyxml2::XMLElement* root = document.FirstChildElement("results");
        if (!root) return kSubtitleDone;
        int subtitles = 0;
        for (const tinyxml2::XMLElement* e = root->FirstChildElement("subtitle"); e;
             e = e->NextSiblingElement("subtitle")) {
            if (WorkerAborted()) return kSubtitleAborted;
            SubtitleInfo result = ReadSubtitle(e, media);
            addResult(result);
            ++subtitles;
        }
        // Another page only when this one had results and says more follow: a service that ignores
        // the page number or leaves out the pagination ends the search here.
        const tinyxml2::XMLElement* pagination = root->FirstChildElement("pagination");
        if (!pagination || subtitles == 0) return kSubtitleDone;
        const int current = Number(pagination, "current", -1);
        const int count = Number(pagination, "count", -1);
        // Example: on page 2 with current 2 and count 3 the loop goes on to page 3, where page >=
        // count stops it; a current that is negative or not below count stops at once.
        if (current < 0 || current >= count || page >= count) return kSubtitleDone;
    }
    return kSubtitleDone;
}

int Podnapisi::Download(SubtitleInfo& result)
{
    // The subtitle's bytes land in result.data and the fetch status is returned unchanged.
    return FetchPage(HomeUrl() + "/subtitles/" + web_page::UrlEncode(result.subtitleId) + "/download", "", result.data,
                     true);
}
