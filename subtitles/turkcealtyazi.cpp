// SPDX-License-Identifier: GPL-3.0-or-later
#include "subtitles/turkcealtyazi.h"

#include "net/http_client.h"
#include "net/net_log.h"
#include "subtitles/subtitle_settings.h"
#include "subtitles/web_page.h"

namespace {

using web_page::Between;
using web_page::Block;

// Markers matched against the site's markup as plain text; a page without them yields no results,
// not an error.
constexpr std::string_view kTitleLink = "<div style=\"float:left;width:108px;padding-left:8px;\">";
constexpr std::string_view kRow = "<div class=\"altsonsez2 row-class";
constexpr std::string_view kEndDiv = "</div>";

// The text after the last "</span>" of the release cell, without tags.
std::string ReleaseTitle(std::string_view cell)
{
    const std::size_t span = cell.rfind("</span>");
    // 7 is the length of "</span>": the cut keeps only the text after the last span.
    if (span != std::string_view::npos) cell.remove_prefix(span + 7);
    return std::string(web_page::Trim(cell));
}

// The hidden form value `name` of a download page.
std::string HiddenValue(std::string_view page, const std::string& name)
{
    // The value is read between the first pair of quotes before the tag's "/>"; a page without the
    // input gives an empty value.
    const std::string marker = "<input type=\"hidden\" name=\"" + name + "\" value=";
    bool found = false;
    const std::string_view input = Block(page, marker, "/>", &found);
    if (!found) return {};
    return std::string(Between(input, "\"", "\""));
}

}  // namespace

std::string TurkceAltyazi::HomeUrl() const
{
    // Trailing slashes are stripped because every path appended to the base begins with "/".
    std::string base = ServiceUrl(Settings(), kName, kDefaultEndpoint);
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

const std::set<std::string>& TurkceAltyazi::SupportedLanguages()
{
    static const std::set<std::string> languages{"tr", "en"};
    return languages;
}

int TurkceAltyazi::Search(SubtitleInfo& media, const SubtitleResultSink& addResult)
{
    const std::string base = HomeUrl();
    std::string url = base + "/find.php?cat=sub";
    // Without a title the search runs with no find term.
    if (!media.title.empty()) url += "&find=" + web_page::NormaliseQuery(media.title);
    std::string page;
    int fetched = FetchPage(url, "", page, true, web_page::kMaxPageBytes);
    // A fetch that succeeded with an empty page returns done with no results.
    if (fetched != kSubtitleDone || page.empty()) {
        if (WorkerAborted()) return kSubtitleAborted;
        if (fetched != kSubtitleDone) NetLog(kNetLogWarning, std::string(kName) + ": search failed");
        return fetched;
    }
    // Only the first title link on the search page is followed.
    const std::string_view link = Block(page, kTitleLink, kEndDiv);
    const std::string path(Between(link, "<a href=\"", "\""));
    if (path.empty()) return kSubtitleDone;
    // The link is appended to the base, so it must be a path on the same host.
    if (!web_page::IsSameHostPath(path)) {
        NetLog(kNetLogWarning, std::string(kName) + ": title link is not a path on the site");
        return kSubtitleDone;
    }
    if (WorkerAborted()) return kSubtitleAborted;
    std::string titlePage;
    fetched = FetchPage(base + path, "", titlePage, true, web_page::kMaxPageBytes);
    if (fetched != kSubtitleDone) {
        if (WorkerAborted()) return kSubtitleAborted;
        NetLog(kNetLogWarning, std::string(kName) + ": title page failed");
        return fetched;
    }
    std::string_view rest(titlePage);
    // Each row runs from just after its marker to the next row marker, or to the page's end for
    // the last row.
    for (std::size_t at = rest.find(kRow); at != std::string_view::npos; at = rest.find(kRow)) {
        if (WorkerAborted()) return kSubtitleAborted;
        rest.remove_prefix(at + kRow.size());
        const std::string_view row = rest.substr(0, rest.find(kRow));
        SubtitleInfo result;
        result.format = "srt";
        const std::string_view cell = Block(row, "<div class=\"fl\">", kEndDiv);
        const std::string_view anchor = Block(cell, "<a", ">");
        const std::string linkPath(Between(anchor, "href=\"", "\""));
        if (web_page::IsSameHostPath(linkPath)) result.downloadLink = base + linkPath;
        const std::string language(Between(Block(row, "<div class=\"aldil\">", kEndDiv), "<span class=\"", "\">"));
        // The flag's class names the language ("flagtr", "flagen").
        if (language.find("tr") != std::string::npos) {
            result.languageName = "Turkish";
            result.languageCode = "tr";
        } else if (language.find("en") != std::string::npos) {
            result.languageName = "English";
            result.languageCode = "en";
        }
        // Missing or unreadable cells give −1.
        result.cdCount = web_page::ParseInt(Block(row, "<div class=\"alcd\">", kEndDiv), -1);
        result.frameRate = web_page::ParseDouble(Block(row, "<div class=\"alfps\">", kEndDiv), -1.0);
        result.downloads = web_page::ParseInt(Block(row, "<div class=\"alindirme\">", kEndDiv), -1);
        bool hasRelease = false;
        const std::string_view release = Block(row, "<div class=\"ripdiv\">", kEndDiv, &hasRelease);
        if (hasRelease) {
            // The hearing-impaired icon in the release cell marks the row; without the cell the
            // field keeps its default.
            result.hearingImpaired = release.find("/images/isitme.png") != std::string_view::npos ? 1 : 0;
            result.title = ReleaseTitle(release);
        }
        // A row with no release text takes the searched title, and unless a name was set the file
        // name becomes that title followed by " (*)".
        if (result.title.empty()) result.title = media.title;
        if (result.fileName.empty()) result.fileName = result.title + " (*)";
        addResult(result);
    }
    return kSubtitleDone;
}

int TurkceAltyazi::Download(SubtitleInfo& result)
{
    std::string page;
    // A failed fetch of the subtitle's page is a failed download unless the task was aborted.
    if (FetchPage(result.downloadLink, "", page, true, web_page::kMaxPageBytes) != kSubtitleDone)
        return WorkerAborted() ? kSubtitleAborted : kSubtitleFailed;
    // The values go into a form body: encoded, a page cannot add fields of its own.
    const std::string body = "idid=" + web_page::UrlEncode(HiddenValue(page, "idid")) +
                             "&altid=" + web_page::UrlEncode(HiddenValue(page, "altid")) +
                             "&sidid=" + web_page::UrlEncode(HiddenValue(page, "sidid"));
    HttpOptions options;
    // The post watches the task's abort flag through the options.
    options.cancel = WorkerAbortFlag();
    long status = 0;
    // Cleared first so an earlier answer never remains in the result.
    result.data.clear();
    const bool sent = HttpPost(HomeUrl() + "/ind",
                               {{"User-Agent", UserAgent()}, {"Content-Type", "application/x-www-form-urlencoded"}},
                               body, result.data, status, true, options);
    // A send that failed after an abort counts as aborted, not failed.
    if (!sent && WorkerAborted()) return kSubtitleAborted;
    // Only a sent post with status 200 is done; the answer's content is not examined here.
    return sent && status == 200 ? kSubtitleDone : kSubtitleFailed;
}
