// SPDX-License-Identifier: GPL-3.0-or-later
#include "subtitles/open_subtitles_rest.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include "engine/language_table.h"
#include "net/http_client.h"
#include "net/net_log.h"
#include "subtitles/media_identification.h"
#include "subtitles/password_protection.h"
#include "subtitles/subtitle_languages.h"
#include "subtitles/subtitle_settings.h"

namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// Longest wait a worker sits out for the service; a longer one fails the request at once.
constexpr int kMaxWaitSeconds = 30;

// One gate for every worker of every instance: no request leaves before g_notBefore, which a 429
// answer pushes forward. g_notBefore starts default-constructed, so the first request does not
// wait once the clock is past it.
std::mutex g_rateLock;  // guards g_notBefore
Clock::time_point g_notBefore;

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Percent-encodes every byte except letters, digits and "-_.~", each other byte as two upper-case
// hex digits. For example, a space becomes "%20", a comma "%2C", and a two-byte UTF-8 letter
// becomes two escapes.
std::string Escape(const std::string& text)
{
    std::string out;
    static const char kHex[] = "0123456789ABCDEF";
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Sleeps until `until`, ending early when the worker is aborted; false when aborted.
bool WaitUntil(Clock::time_point until)
{
    // Polls every 20 ms, so an abort ends the wait within about that time rather than after the
    // whole delay.
    while (Clock::now() < until) {
        if (WorkerAborted()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Checked once more, so an abort that lands just as the time runs out still reports false.
    return !WorkerAborted();
}

// Reads only the leading decimal digits of Retry-After: "120" gives 120. A header that does not
// start with a digit, or an empty one, gives 0, which the last line raises to 1 so the gate always
// moves forward.
int RetryAfterSeconds(const std::string& header)
{
    int seconds = 0;
    for (const char c : header) {
        // Stops adding digits once the value passes 100000, which keeps the int from overflowing
        // on a long digit run.
        if (c < '0' || c > '9' || seconds > 100000) break;
        seconds = seconds * 10 + (c - '0');
    }
    return std::max(seconds, 1);
}

// A string member as is, an integer member as its decimal text (so a numeric "file_id" still
// works), anything else or a missing member as "".
std::string Text(const json& object, const char* name)
{
    if (!object.is_object()) return {};
    const auto it = object.find(name);
    if (it == object.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return std::to_string(it->get<long long>());
    return {};
}

// Integers as they are, floats truncated toward zero (2.9 gives 2); strings, booleans, null or a
// missing name give `fallback`.
long long Number(const json& object, const char* name, long long fallback)
{
    if (!object.is_object()) return fallback;
    const auto it = object.find(name);
    if (it == object.end()) return fallback;
    if (it->is_number_integer()) return it->get<long long>();
    if (it->is_number_float()) return static_cast<long long>(it->get<double>());
    return fallback;
}

// The service's message of an error answer, or the status.
std::string MessageOf(const std::string& body, long status)
{
    // Parsing without exceptions: a body that is not JSON gives a discarded value, which Text()
    // and the object checks below treat as having no members.
    const json answer = json::parse(body, nullptr, false);
    for (const char* name : {"message", "error"}) {
        std::string text = Text(answer, name);
        if (!text.empty()) return text;
    }
    // Tried after "message" and "error": only the first entry of "errors", and only when it is a
    // string. Otherwise the text is, for example, "HTTP status 503".
    if (answer.is_object() && answer.contains("errors") && answer["errors"].is_array() && !answer["errors"].empty() &&
        answer["errors"][0].is_string())
        return answer["errors"][0].get<std::string>();
    return "HTTP status " + std::to_string(status);
}

// A host (and port) as a login names it: letters, digits, dots, hyphens and one colon.
bool IsPlainHost(const std::string& host)
{
    // 253 characters is the longest host name DNS allows. Slashes, "@" and spaces fail the test,
    // so a base_url cannot carry a path or user part.
    if (host.empty() || host.size() > 253) return false;
    return std::all_of(host.begin(), host.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '-' || c == ':'; });
}

bool IsWebLink(const std::string& link)
{
    const std::string lower = Lower(link.substr(0, 8));
    return lower.rfind("https://", 0) == 0 || lower.rfind("http://", 0) == 0;
}

}  // namespace

// The result starts with "?" and joins name=value pairs with "&", or is "" when the media gives
// nothing to search by.
std::string RestSearchQuery(const SubtitleInfo& media, const std::vector<std::string>& languages)
{
    std::map<std::string, std::string> params;  // sorted by name
    std::vector<std::string> codes;
    codes.reserve(languages.size());
    for (const std::string& code : languages) codes.push_back(Lower(code));
    std::sort(codes.begin(), codes.end());
    // Lower-casing before sorting lets duplicates meet: {"EN", "fr", "en"} gives "en,fr", sent as
    // "en%2Cfr".
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    std::string joined;
    for (const std::string& code : codes) joined += (joined.empty() ? "" : ",") + code;
    if (!joined.empty()) params["languages"] = joined;
    // A hash is added only when ComputeHash (or another caller) filled it in, so a title-only
    // search sends none.
    if (!media.hash.empty()) params["moviehash"] = Lower(media.hash);
    if (!media.title.empty()) params["query"] = Lower(media.title);
    // Unlike the title and the hash, the IMDb id is sent as stored, not lower-cased.
    if (!media.movieId.empty()) params["imdb_id"] = media.movieId;
    if (media.season > 0) params["season_number"] = std::to_string(media.season);
    if (media.episode > 0) params["episode_number"] = std::to_string(media.episode);
    std::string query;
    // The std::map yields names in alphabetical order. For example, title "Up" with season 2 gives
    // "?query=up&season_number=2".
    for (const auto& [name, value] : params) query += (query.empty() ? "?" : "&") + name + "=" + Escape(value);
    return query;
}

// Trailing slashes are dropped so that appending a path such as "/subtitles" never yields "//".
std::string OpenSubtitlesRest::ServiceBase() const
{
    std::string base = ServiceUrl(Settings(), kName, kDefaultUrl);
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

std::string OpenSubtitlesRest::RequestBase() const
{
    std::string configured = ServiceBase();
    std::string host;
    {
        std::lock_guard lock(SessionLock());
        host = m_baseUrl;
    }
    // Before a login, or after one without a usable base_url, requests go to the configured base
    // unchanged.
    if (host.empty()) return configured;
    // Same scheme and path, the host the login named.
    const std::size_t scheme = configured.find("://");
    if (scheme == std::string::npos) return configured;
    const std::size_t path = configured.find('/', scheme + 3);
    return configured.substr(0, scheme + 3) + host + (path == std::string::npos ? "" : configured.substr(path));
}

std::string OpenSubtitlesRest::ApiKey() const
{
    const std::string stored = Settings().GetString(kSubsRestApiKey);
    if (stored.empty()) return {};
    // A key that cannot be decrypted counts as no key, so Available() turns false and LogIn fails.
    return DecryptPassword(stored).value_or(std::string());
}

OpenSubtitlesRest::Answer OpenSubtitlesRest::Request(const std::string& method, const std::string& path,
                                                     const std::string& body)
{
    // The token is copied under the lock so that no lock is held during the network transfer.
    std::string token;
    {
        std::lock_guard lock(SessionLock());
        token = m_token;
    }
    // Without a session the Authorization header is present but empty.
    HttpHeaders headers{{"Api-Key", ApiKey()},
                        {"User-Agent", UserAgent()},
                        {"Accept", "application/json"},
                        {"Authorization", token.empty() ? std::string() : "Bearer " + token}};
    if (method == "POST") headers["Content-Type"] = "application/json";
    const std::string url = RequestBase() + path;
    Answer answer;
    // At most two transfers. The second runs only after a 429, once the gate time set by the first
    // has passed.
    for (int attempt = 0; attempt < 2; ++attempt) {
        {
            Clock::time_point notBefore;
            {
                std::lock_guard lock(g_rateLock);
                notBefore = g_notBefore;
            }
            // A wait longer than kMaxWaitSeconds fails at once, and so does a second attempt whose
            // Retry-After exceeds it.
            if (notBefore - Clock::now() > std::chrono::seconds(kMaxWaitSeconds)) {
                Notice(Name() + ": too many requests; try again later.");
                return {};
            }
            // An abort during the wait returns an Answer with ok false and no status.
            if (!WaitUntil(notBefore)) return {};
        }
        std::string retryAfter;
        HttpOptions options;
        options.cancel = WorkerAbortFlag();
        options.retryAfter = &retryAfter;
        // Cleared each round, so a retry does not append to the 429's body.
        answer = {};
        answer.ok = method == "POST" ? HttpPost(url, headers, body, answer.body, answer.status, false, options)
                                     : HttpGet(url, headers, answer.body, answer.status, false, options);
        // A failed transfer, or any status other than 429, goes back to the caller, which judges
        // the status itself.
        if (!answer.ok || answer.status != 429) return answer;
        // Too many requests: every worker waits as told; this one tries once more at most.
        const int seconds = RetryAfterSeconds(retryAfter);
        NetLog(kNetLogWarning, Name() + ": too many requests, waiting " + std::to_string(seconds) + " s");
        std::lock_guard lock(g_rateLock);
        // std::max keeps a later time set by another worker. For example, "5" here while another
        // worker set 20 s leaves the 20 s.
        g_notBefore = std::max(g_notBefore, Clock::now() + std::chrono::seconds(seconds));
    }
    // Reached only after two 429 answers in a row: ok is forced false even though the transfer
    // itself worked.
    Notice(Name() + ": " + MessageOf(answer.body, answer.status));
    answer.ok = false;
    return answer;
}

const std::set<std::string>& OpenSubtitlesRest::SupportedLanguages()
{
    // The service offers subtitles in every language of the table that has a two-letter code.
    static OnceLanguageSet languages;
    // The set is static: it is built from the language table and the same set is returned on every
    // call.
    return languages.Get([](std::set<std::string>& set) {
        for (const MediaPlayer::LanguageEntry& entry : MediaPlayer::LanguageTable()) {
            // Entries with a null or empty two-letter code are left out.
            if (entry.iso639_1 && *entry.iso639_1) set.insert(entry.iso639_1);
        }
    });
}

int OpenSubtitlesRest::LogIn(const std::string& user, const std::string& password)
{
    // The session lock only around the session's fields, never over the network (logins are
    // serialised by the login lock).
    {
        std::lock_guard lock(SessionLock());
        // Cleared before anything else, so a failed login leaves no old token or host behind. The
        // /login request itself also goes to the configured base without a Bearer header.
        m_token.clear();
        m_baseUrl.clear();
    }
    // Returns 2 for failure, 0 for anonymous use without an account, and 1 for a session.
    if (ApiKey().empty()) return 2;
    if (user.empty()) return 0;  // searches need no account
    // The body carries the password: it is never logged.
    const std::string body = json{{"username", user}, {"password", password}}.dump();
    const Answer answer = Request("POST", "/login", body);
    if (!answer.ok) return 2;
    if (answer.status == 401) {
        Notice("Failed to log in on " + Name() + " with username " + user + ".");
        return 2;
    }
    const json reply = json::parse(answer.body, nullptr, false);
    const std::string token = Text(reply, "token");
    // A 200 without a token counts as a refusal, like any other status.
    if (answer.status != 200 || token.empty()) {
        NetLog(kNetLogError, Name() + ": login refused: " + MessageOf(answer.body, answer.status));
        return 2;
    }
    const std::string host = Text(reply, "base_url");
    std::lock_guard lock(SessionLock());
    m_token = token;
    // A base_url that fails IsPlainHost is dropped silently; the token is kept and requests use
    // the configured base.
    if (IsPlainHost(host)) m_baseUrl = host;
    return 1;
}

int OpenSubtitlesRest::LogOut()
{
    // No request is sent; LogOut always returns 1.
    std::lock_guard lock(SessionLock());
    // The session is dropped here; the service ends unused sessions itself.
    m_token.clear();
    m_baseUrl.clear();
    SetLoginState(kNotLoggedIn);
    return 1;
}

int OpenSubtitlesRest::ComputeHash(SubtitleInfo& media)
{
    media.hash = FormatOpenSubtitlesHash(OpenSubtitlesHash(media));
    return 1;
}

int OpenSubtitlesRest::Search(SubtitleInfo& media, const SubtitleResultSink& addResult)
{
    // Returns 3 when the worker was aborted, 2 on any failure, and 1 after every result was passed
    // on.
    const Answer answer = Request("GET", "/subtitles" + RestSearchQuery(media, PreferredLanguages2(Settings())), {});
    if (!answer.ok) return WorkerAborted() ? 3 : 2;
    if (answer.status != 200) {
        NetLog(kNetLogError, Name() + ": search failed: " + MessageOf(answer.body, answer.status));
        return 2;
    }
    const json reply = json::parse(answer.body, nullptr, false);
    // A 200 without a "data" array is a failure, while an empty array is a search with no results.
    if (!reply.is_object() || !reply.contains("data") || !reply["data"].is_array()) return 2;
    // Results that match the file's hash come first; equal scores keep this order.
    std::vector<SubtitleInfo> matched, others;
    for (const json& item : reply["data"]) {
        if (!item.is_object() || !item.contains("attributes")) continue;
        const json& a = item["attributes"];
        if (!a.is_object() || !a.contains("files") || !a["files"].is_array() || a["files"].empty()) continue;
        // Only the first file of an item is offered; items with no files, or whose first file has
        // no file_id, are skipped.
        const json& file = a["files"][0];
        SubtitleInfo result;
        result.subtitleId = Text(file, "file_id");
        if (result.subtitleId.empty()) continue;
        result.fileName = Text(file, "file_name");
        result.cdNumber = static_cast<int32_t>(Number(file, "cd_number", -1));
        // cdCount is the number of files the item lists, so a two-file item gives 2 even though
        // only file 0 is downloaded.
        result.cdCount = static_cast<int32_t>(a["files"].size());
        result.languageCode = Text(a, "language");
        result.languageName = LanguageName(result.languageCode).value_or(std::string());
        result.downloads = static_cast<int32_t>(Number(a, "download_count", -1));
        // hearingImpaired is set only when the value is a boolean; otherwise it keeps its default.
        if (a.contains("hearing_impaired") && a["hearing_impaired"].is_boolean())
            result.hearingImpaired = a["hearing_impaired"].get<bool>() ? 1 : 0;
        if (a.contains("fps") && a["fps"].is_number()) result.frameRate = a["fps"].get<double>();
        result.downloadLink = Text(a, "url");
        result.format = "srt";
        const std::string release = Text(a, "release");
        if (!release.empty()) result.releaseNames.push_back(release);
        if (a.contains("feature_details") && a["feature_details"].is_object()) {
            const json& f = a["feature_details"];
            const bool episode = Text(f, "feature_type") == "Episode";
            const std::string parent = Text(f, "parent_title");
            // For an episode with a parent title, title holds the series and episodeTitle the
            // episode's own name. Otherwise title is the feature's title.
            result.title = episode && !parent.empty() ? parent : Text(f, "title");
            if (episode) result.episodeTitle = Text(f, "title");
            // A missing or non-positive year, season or episode becomes -1: a year of 0 gives -1.
            const auto positive = [&](const char* name) {
                const long long v = Number(f, name, -1);
                return static_cast<int32_t>(v > 0 ? v : -1);
            };
            result.year = positive("year");
            result.season = positive("season_number");
            result.episode = positive("episode_number");
            result.movieId = Text(f, "imdb_id");
        }
        // Anything but a boolean true counts as no hash match.
        const bool hashMatch =
            a.contains("moviehash_match") && a["moviehash_match"].is_boolean() && a["moviehash_match"].get<bool>();
        (hashMatch ? matched : others).push_back(std::move(result));
    }
    // Hash matches go out first, each list in the service's order. An abort stops before the next
    // addResult, leaving the earlier results already delivered.
    for (auto* list : {&matched, &others}) {
        for (SubtitleInfo& result : *list) {
            if (WorkerAborted()) return 3;
            addResult(result);
        }
    }
    return 1;
}

int OpenSubtitlesRest::Download(SubtitleInfo& result)
{
    // atoll gives 0 for a non-numeric id, which the check below rejects without a request.
    const long long fileId = std::atoll(result.subtitleId.c_str());
    if (fileId <= 0) return 2;
    const Answer answer = Request("POST", "/download", json{{"file_id", fileId}}.dump());
    if (!answer.ok) return 2;
    if (answer.status != 200) {
        // A used-up quota (406) names its reset time: the user sees the service's text.
        Notice(Name() + ": " + MessageOf(answer.body, answer.status));
        return 2;
    }
    const json reply = json::parse(answer.body, nullptr, false);
    const std::string link = Text(reply, "link");
    // Only http or https links are fetched; anything else, or a missing "link", is a failure.
    if (!IsWebLink(link)) {
        NetLog(kNetLogError, Name() + ": download answer without a usable link");
        return 2;
    }
    const std::string name = Text(reply, "file_name");
    // The service's file name replaces the one from the search only when it is given.
    if (!name.empty()) result.fileName = name;
    // The link is the file itself, on another host: neither the key nor the token goes there.
    HttpOptions options;
    options.cancel = WorkerAbortFlag();
    std::string bytes;
    long status = 0;
    // An empty body counts as a failure even with status 200, so result.data is set only when
    // bytes arrived.
    if (!HttpGet(link, {{"User-Agent", UserAgent()}}, bytes, status, true, options) || status != 200 || bytes.empty())
        return 2;
    result.data = std::move(bytes);
    return 1;
}
