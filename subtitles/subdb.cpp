// SPDX-License-Identifier: GPL-3.0-or-later
#include "subtitles/subdb.h"

#include "net/http_client.h"
#include "net/net_log.h"
#include "subtitles/media_identification.h"
#include "subtitles/subtitle_languages.h"
#include "subtitles/subtitle_settings.h"
#include "subtitles/web_page.h"

namespace {

// Multipart boundary that Upload uses both in the Content-Type header and around each body part.
constexpr char kBoundary[] = "xYzZY";

// Trimmed comma-separated pieces with empty ones dropped: " en, ,pt " gives {"en","pt"} and ""
// gives {}; the break on npos ends the loop after the last piece.
std::vector<std::string> SplitAtComma(const std::string& text)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::size_t stop = comma == std::string::npos ? text.size() : comma;
        const std::string piece(web_page::Trim(std::string_view(text).substr(start, stop - start)));
        if (!piece.empty()) pieces.push_back(piece);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return pieces;
}

}  // namespace

// Trailing slashes are stripped so the appended "/?action=..." paths carry a single slash.
std::string SubDB::HomeUrl() const
{
    std::string base = ServiceUrl(Settings(), kName, kDefaultEndpoint);
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

// Wraps the base agent string and kHomePage as "SubDB/1.0 (agent; home page)"; Upload sends it as
// User-Agent.
std::string SubDB::UserAgent() const
{
    return "SubDB/1.0 (" + SubtitleProvider::UserAgent() + "; " + kHomePage + ")";
}

// Throws LanguageDownloadException when offline or when the list cannot be fetched; codes are
// added to `set` without clearing it first.
void SubDB::FetchLanguages(std::set<std::string>& set)
{
    if (!IsInternetConnected()) throw LanguageDownloadException("No internet connection.");
    std::string answer;
    if (FetchPage(HomeUrl() + "/?action=languages", "", answer, true, web_page::kMaxPageBytes) != kSubtitleDone)
        throw LanguageDownloadException("Failed to download language list.");
    for (std::string& code : SplitAtComma(answer)) set.insert(std::move(code));
}

const std::set<std::string>& SubDB::SupportedLanguages()
{
    // A function-local static, so every SubDB object shares one set; Get is handed FetchLanguages
    // of whichever object asks.
    static OnceLanguageSet languages;
    return languages.Get([this](std::set<std::string>& set) { FetchLanguages(set); });
}

int SubDB::ComputeHash(SubtitleInfo& media)
{
    // SubDBHash replaces media.hash; 1 is returned in every case.
    media.hash = SubDBHash(media);
    return 1;
}

// One request by hash; the answer is a comma list of language codes, and each wanted code becomes
// a result whose id is the media hash, so Download can ask again by hash and language.
int SubDB::Search(SubtitleInfo& media, const SubtitleResultSink& addResult)
{
    std::string answer;
    const int fetched = FetchPage(HomeUrl() + "/?action=search&hash=" + web_page::UrlEncode(media.hash), "", answer,
                                  true, web_page::kMaxPageBytes);
    if (fetched != kSubtitleDone) {
        if (WorkerAborted()) return kSubtitleAborted;
        NetLog(kNetLogWarning, std::string(kName) + ": search failed");
        // The fetch status is passed on as it is, not turned into kSubtitleFailed.
        return fetched;
    }
    for (const std::string& code : SplitAtComma(answer)) {
        if (WorkerAborted()) return kSubtitleAborted;
        if (!IsWantedLanguage(Settings(), code)) continue;
        SubtitleInfo result;
        result.subtitleId = media.hash;
        result.format = "srt";
        result.fileName = media.fileName + " (*)";
        result.languageCode = code;
        if (std::optional<std::string> name = LanguageName(code)) result.languageName = *name;
        result.cdNumber = 1;
        result.cdCount = 1;
        result.title = media.title;
        addResult(result);
    }
    return kSubtitleDone;
}

int SubDB::Download(SubtitleInfo& result)
{
    const std::string url = HomeUrl() + "/?action=download&hash=" + web_page::UrlEncode(result.subtitleId) +
                            "&language=" + web_page::UrlEncode(result.languageCode);
    return FetchPage(url, "", result.data, true);
}

int SubDB::Upload(SubtitleInfo& subtitle)
{
    if (WorkerAborted()) return kSubtitleAborted;
    const std::string crlf = "\r\n";
    const std::string dashes = std::string("--") + kBoundary;
    std::string body;
    // The body holds a "hash" field, then a "file" part named after the hash carrying the subtitle
    // bytes, then the closing boundary with its trailing "--".
    body += dashes + crlf + "Content-Disposition: form-data; name=\"hash\"" + crlf + crlf + subtitle.hash + crlf;
    body += dashes + crlf + "Content-Disposition: form-data; name=\"file\"; filename=\"" + subtitle.hash + ".srt\"" +
            crlf + "Content-Type: application/octet-stream" + crlf + "Content-Transfer-Encoding: binary" + crlf + crlf;
    body += subtitle.data;
    body += crlf + dashes + "--" + crlf;

    HttpOptions options;
    // Passing the abort flag lets an abort cut the post short.
    options.cancel = WorkerAbortFlag();
    options.maxBodyBytes = web_page::kMaxPageBytes;
    std::string answer;
    long status = 0;
    const bool sent = HttpPost(
        HomeUrl() + "/?action=upload&hash=" + web_page::UrlEncode(subtitle.hash),
        {{"User-Agent", UserAgent()}, {"Content-Type", std::string("multipart/form-data; boundary=") + kBoundary}},
        body, answer, status, false, options);
    if (!sent && WorkerAborted()) return kSubtitleAborted;
    // An unsent request maps to 0 whatever `status` holds, so it lands in the failure branch; 201
    // means stored and 403 that the service already has this subtitle.
    switch (sent ? status : 0) {
        case 201:
            return kSubtitleDone;
        case 403:
            return kSubtitleAlreadyKnown;
        default:
            // 400 and 415 are refusals; anything else (a transport failure, a server error) failed
            // as well, and must read as a result to the upload window.
            NetLog(kNetLogWarning, std::string(kName) + ": upload failed, status " + std::to_string(status));
            return kSubtitleFailed;
    }
}
