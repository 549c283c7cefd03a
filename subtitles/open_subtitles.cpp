// SPDX-License-Identifier: GPL-3.0-or-later
#include "subtitles/open_subtitles.h"

#include <cstdio>

#include <re2/re2.h>
#include <zlib.h>

#include "net/base64.h"
#include "net/http_client.h"
#include "net/net_log.h"
#include "net/rpc_client.h"
#include "subtitles/leading_int.h"
#include "subtitles/media_identification.h"
#include "subtitles/subtitle_languages.h"
#include "subtitles/subtitle_settings.h"

namespace {

using subtitles_detail::LeadingInt;

// Names and titles from the service are short; longer texts are not given to the patterns.
constexpr std::size_t kMaxPatternInput = 1024;

// Service texts are matched byte by byte; "[^\n\r]" is the "any character" of a line.
RE2::Options ServiceTextOptions()
{
    RE2::Options options;
    // Latin-1 makes every byte one character, so names in any encoding are matched without UTF-8
    // decoding.
    options.set_encoding(RE2::Options::EncodingLatin1);
    options.set_max_mem(8 << 20);
    return options;
}

bool IsStatusOk(const RpcValue& reply)
{
    // A missing or non-string status counts as failure, as does any text other than exactly "200
    // OK".
    const RpcValue* status = reply.Find("status");
    return status && status->GetType() == RpcValue::TypeString && status->AsString() == "200 OK";
}

// Integers become decimal text and doubles use %g (23.976 gives "23.976", 25.0 gives "25"). A
// missing member or another type gives "".
std::string StringMember(const RpcValue& value, const std::string& name)
{
    const RpcValue* member = value.Find(name);
    if (!member) return {};
    switch (member->GetType()) {
        case RpcValue::TypeString:
            return member->AsString();
        case RpcValue::TypeInt:
            return std::to_string(member->AsInt());
        case RpcValue::TypeDouble: {
            char text[64];
            std::snprintf(text, sizeof text, "%g", member->AsDouble());
            return text;
        }
        default:
            return {};
    }
}

// Numbers arrive as strings or integers.
int IntMember(const RpcValue& value, const std::string& name)
{
    const RpcValue* member = value.Find(name);
    if (member && member->GetType() == RpcValue::TypeInt) return member->AsInt();
    const std::string text = StringMember(value, name);
    // "12abc" gives 12, "-3" gives −3, "" gives 0, and a double 2.5 read as "2.5" gives 2.
    return text.empty() ? 0 : text[0] == '-' ? -LeadingInt(text.substr(1)) : LeadingInt(text);
}

std::string Join(const std::vector<std::string>& items, const char* separator)
{
    std::string text;
    // The separator goes only between items: {"eng","fre"} gives "eng,fre".
    for (const std::string& item : items) text += (text.empty() ? "" : separator) + item;
    return text;
}

std::string FormatFps(double fps)
{
    char text[64];
    // %f writes six decimals: 23.976 becomes "23.976000".
    std::snprintf(text, sizeof text, "%f", fps);
    return text;
}

std::string ReplaceAmpersands(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        // Both sides of a title comparison go through this, so "Tom & Jerry" equals "Tom and
        // Jerry".
        if (c == '&')
            out += "and";
        else
            out += c;
    }
    return out;
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The cast to unsigned char keeps bytes above 0x7F from reaching tolower as negative
        // values.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// zlib format (RFC 1950) at level 9.
std::string ZlibCompress(const std::string& data)
{
    // compressBound is the largest output compress2 can produce. compress2 then lowers `size` to
    // the real length, and the string is cut to it.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                  static_cast<uLong>(data.size()), 9) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

}  // namespace

bool MovieNameMatches(const std::string& movieName, const std::string& mediaTitle)
{
    // The first alternative captures only the quoted series name of `"Lost" Pilot`; the second
    // captures a whole line. The group of the alternative that did not match stays empty, so the
    // concatenation is the matched name.
    static const RE2 kName(R"re("([^\n\r]+)" [^\n\r]+|([^\n\r]+))re", ServiceTextOptions());
    const std::string name = ReplaceAmpersands(movieName.substr(0, kMaxPatternInput));
    std::string series;
    std::string whole;
    if (!RE2::PartialMatch(name, kName, &series, &whole)) return false;
    return EqualNoCase(series + whole, ReplaceAmpersands(mediaTitle));
}

bool ImdbTitleMatches(const std::string& imdbTitle, const std::string& mediaTitle, int mediaYear)
{
    // Greedy matching makes the last " (dddd)" on the line the year: "Heat (1995)" gives "Heat"
    // and "1995".
    static const RE2 kTitleYear(R"re(([^\n\r]+) [(](\d{4})[)])re", ServiceTextOptions());
    const std::string title = ReplaceAmpersands(imdbTitle.substr(0, kMaxPatternInput));
    std::string name;
    std::string year;
    if (!RE2::PartialMatch(title, kTitleYear, &name, &year) || !EqualNoCase(name, ReplaceAmpersands(mediaTitle)))
        return false;
    // A media year of 0 or −1 (unknown) accepts any year.
    return mediaYear <= 0 || LeadingInt(year) == mediaYear;
}

void SplitMovieName(const std::string& movieName, std::string& title, std::string& episodeTitle)
{
    static const RE2 kSeries(R"re("([^"]+)" ([^\n\r]+))re", ServiceTextOptions());
    const std::string bounded = movieName.substr(0, kMaxPatternInput);
    // `"Lost" Pilot` gives title "Lost" and episode title "Pilot". Otherwise the whole name,
    // without the 1024-byte cap, is the title and `episodeTitle` is not assigned.
    if (!RE2::PartialMatch(bounded, kSeries, &title, &episodeTitle)) title = movieName;
}

// A Nil token means no session: NeedsLogin asks for a login while the token is not a string.
OpenSubtitles::OpenSubtitles(const SubtitleSettings& settings) : SubtitleProvider(settings), m_token(RpcValue::Nil()) {}

std::string OpenSubtitles::Endpoint() const
{
    // The endpoint comes from the settings for this service, falling back to kDefaultEndpoint.
    return ServiceUrl(Settings(), kName, kDefaultEndpoint);
}

bool OpenSubtitles::Call(const std::string& method, const RpcValue& params, RpcValue& reply) const
{
    // A client per call: workers share the provider, and each call carries its own abort flag.
    RpcClient client(Endpoint());
    client.SetCancelFlag(WorkerAbortFlag());
    return client.Call(method, params, reply);
}

RpcValue OpenSubtitles::Token() const
{
    std::lock_guard lock(SessionLock());
    // A copy is returned so callers can use the token after the lock is released.
    return m_token;
}

void OpenSubtitles::Reset()
{
    // Clients are made per call for the current endpoint: nothing is kept to replace.
}

int OpenSubtitles::LogIn(const std::string& user, const std::string& password)
{
    // The session lock only around the token: the user interface reads the user name and the state
    // while the login waits on the network (logins are serialised by the login lock).
    {
        std::lock_guard lock(SessionLock());
        // A token of an earlier session must not stand for this login.
        m_token = RpcValue::Nil();
    }
    RpcValue params;
    // The argument order is user name, password, interface language, user agent.
    params[0] = user;
    params[1] = password;
    params[2] = "en";
    params[3] = UserAgent();
    RpcValue reply;
    // Failure returns 2; network failures are not logged here.
    if (!Call("LogIn", params, reply)) return 2;
    const RpcValue* token = reply.Find("token");
    // Success needs both "200 OK" and a non-empty string token.
    if (IsStatusOk(reply) && token && token->GetType() == RpcValue::TypeString && !token->AsString().empty()) {
        std::lock_guard lock(SessionLock());
        m_token = *token;
        return 1;
    }
    const RpcValue* status = reply.Find("status");
    // Only a rejected named user gets a notice; other refusals, anonymous ones included, go to the
    // network log.
    if (status && status->GetType() == RpcValue::TypeString && status->AsString() == "401 Unauthorized" &&
        !user.empty()) {
        Notice("Failed to log in on " + Name() + " with username " + user +
               ".\n\nPlease enter the correct username and password or reset the credentials to log in as "
               "anonymous user.");
    } else {
        NetLog(kNetLogError, Name() + ": login refused: " + StringMember(reply, "status"));
    }
    return 2;
}

bool OpenSubtitles::NeedsLogin()
{
    const RpcValue token = Token();
    if (token.GetType() != RpcValue::TypeString) return true;
    RpcValue params;
    params[0] = token;
    RpcValue reply;
    // One round trip checks the session; any failure of the call or of the status means a new
    // login is needed.
    return !(Call("NoOperation", params, reply) && IsStatusOk(reply));
}

int OpenSubtitles::LogOut()
{
    std::lock_guard lock(SessionLock());
    if (m_token.GetType() == RpcValue::TypeString) {
        RpcValue params;
        params[0] = m_token;
        RpcValue reply;
        // The reply is ignored: the token is cleared and the state reset whatever the service
        // answers, and 1 is returned in every case.
        Call("LogOut", params, reply);
    }
    m_token = RpcValue::Nil();
    SetLoginState(kNotLoggedIn);
    return 1;
}

const std::set<std::string>& OpenSubtitles::SupportedLanguages()
{
    // The set is static, so all providers of this type share it.
    static OnceLanguageSet languages;
    return languages.Get([this](std::set<std::string>& set) {
        if (!IsInternetConnected()) throw LanguageDownloadException("No internet connection.");
        RpcValue params;
        params[0] = "en";
        RpcValue reply;
        if (!Call("GetSubLanguages", params, reply))
            throw LanguageDownloadException("Failed to execute xmlrpc command.");
        const RpcValue* data = reply.Find("data");
        if (!data || data->GetType() != RpcValue::TypeArray)
            throw LanguageDownloadException("Response is not an array.");
        for (const RpcValue& language : data->AsArray()) {
            const std::string code = StringMember(language, "ISO639");
            // Entries without an ISO639 code are skipped.
            if (!code.empty()) set.insert(code);
        }
    });
}

int OpenSubtitles::ComputeHash(SubtitleInfo& media)
{
    // An unreadable file gives hash 0, sent as sixteen zeros; the return value is 1 regardless.
    media.hash = FormatOpenSubtitlesHash(OpenSubtitlesHash(media));
    return 1;
}

int OpenSubtitles::Search(SubtitleInfo& media, const SubtitleResultSink& addResult)
{
    const std::vector<std::string> languages =
        PreferredLanguages3(Settings(), Settings().GetString(kUserLanguage3), Settings().GetString(kSystemLanguage3));
    RpcValue params;
    params[0] = Token();
    RpcValue& query = params[1][0];
    // With no preferred languages the query asks for all.
    query["sublanguageid"] = languages.empty() ? std::string("all") : Join(languages, ",");
    query["moviehash"] = media.hash;
    // The size travels as decimal text.
    query["moviebytesize"] = std::to_string(media.fileSize);
    params[2]["limit"] = 500;
    RpcValue reply;
    if (!Call("SearchSubtitles", params, reply)) return 2;
    const RpcValue* data = reply.Find("data");
    if (!data || data->GetType() != RpcValue::TypeArray) return 2;
    for (const RpcValue& item : data->AsArray()) {
        // Results already handed to addResult stay with the caller when the worker is aborted.
        if (WorkerAborted()) return 3;
        SubtitleInfo result;
        result.subtitleId = StringMember(item, "IDSubtitleFile");
        result.cdNumber = IntMember(item, "SubActualCD");
        result.cdCount = IntMember(item, "SubSumCD");
        result.format = StringMember(item, "SubFormat");
        result.languageCode = StringMember(item, "ISO639");
        result.languageName = StringMember(item, "LanguageName");
        result.downloads = IntMember(item, "SubDownloadsCnt");
        result.fileName = StringMember(item, "SubFileName");
        SplitMovieName(StringMember(item, "MovieName"), result.title, result.episodeTitle);
        for (auto [name, field] : {std::pair{"MovieYear", &result.year}, std::pair{"SeriesSeason", &result.season},
                                   std::pair{"SeriesEpisode", &result.episode}}) {
            const int value = IntMember(item, name);
            *field = value == 0 ? -1 : value;
        }
        // A missing flag reads as 0 (not hearing impaired) rather than −1.
        result.hearingImpaired = IntMember(item, "SubHearingImpaired");
        result.downloadLink = StringMember(item, "SubtitlesLink");
        result.releaseNames.push_back(StringMember(item, "MovieReleaseName"));
        result.movieId = StringMember(item, "IDMovieImdb");
        // −1 is added to the score sum in Score.
        result.bad = IntMember(item, "SubBad") != 0 ? -1 : 0;
        // atof of a missing or empty value gives 0.0.
        result.frameRate = std::atof(StringMember(item, "MovieFPS").c_str());
        addResult(result);
    }
    return 1;
}

int OpenSubtitles::Download(SubtitleInfo& result)
{
    RpcValue params;
    params[0] = Token();
    params[1][0] = result.subtitleId;
    RpcValue reply;
    if (!Call("DownloadSubtitles", params, reply) || !IsStatusOk(reply)) return 2;
    const RpcValue* data = reply.Find("data");
    if (!data || data->GetType() != RpcValue::TypeArray || data->Size() == 0) return 2;
    // Only the first entry of the reply is used. Its "data" member is Base64 text, and an empty
    // decode means failure.
    const std::string payload = StringMember((*data)[0], "data");
    std::string bytes = Base64Decode(payload);
    if (bytes.empty()) return 2;
    result.data = std::move(bytes);
    return 1;
}

std::string OpenSubtitles::FindImdbId(const SubtitleInfo& info, const RpcValue& tryData, int& status) const
{
    // The result is an id with status 0, or "" with status 0 (not found), 2 (call failed) or 3
    // (aborted). The sources are tried in order and the first id found wins.
    status = 0;
    // 1. The answer to the upload try.
    if (tryData.GetType() == RpcValue::TypeArray && tryData.Size() > 0) {
        std::string id = StringMember(tryData[0], "IDMovieImdb");
        if (!id.empty()) return id;
    }
    // 2. The media's ".nfo" file.
    if (!info.movieId.empty()) return info.movieId;
    const RpcValue token = Token();
    auto call = [&](const char* method, const RpcValue& argument, RpcValue& reply) {
        RpcValue params;
        params[0] = token;
        params[1] = argument;
        // The token read once above goes with every call, so all lookups use the same session.
        if (!Call(method, params, reply)) {
            status = 2;
            return false;
        }
        if (WorkerAborted()) {
            status = 3;
            return false;
        }
        return true;
    };
    RpcValue hashes;
    hashes[0] = info.hash;
    // 3. The movie the service knows for the hash.
    RpcValue reply;
    if (!call("CheckMovieHash", hashes, reply)) return {};
    if (const RpcValue* data = reply.Find("data")) {
        // The entries are keyed by the hash text that was sent.
        if (const RpcValue* entry = data->Find(info.hash)) {
            if (MovieNameMatches(StringMember(*entry, "MovieName"), info.title)) {
                std::string id = StringMember(*entry, "MovieImdbID");
                if (!id.empty()) return id;
            }
        }
    }
    // 4. The movies users have tied to the hash.
    if (!call("CheckMovieHash2", hashes, reply)) return {};
    if (const RpcValue* data = reply.Find("data")) {
        const RpcValue* entries = data->Find(info.hash);
        if (entries && entries->GetType() == RpcValue::TypeArray) {
            for (const RpcValue& entry : entries->AsArray()) {
                if (!MovieNameMatches(StringMember(entry, "MovieName"), info.title)) continue;
                std::string id = StringMember(entry, "MovieImdbID");
                if (!id.empty()) return id;
            }
        }
    }
    // 5. The title on IMDb: "Name (year)".
    if (!call("SearchMoviesOnIMDB", RpcValue(info.title), reply)) return {};
    const RpcValue* data = reply.Find("data");
    if (!data || data->GetType() != RpcValue::TypeArray) return {};
    for (const RpcValue& entry : data->AsArray()) {
        if (!ImdbTitleMatches(StringMember(entry, "title"), info.title, info.year)) continue;
        std::string id = StringMember(entry, "id");
        if (!id.empty()) return id;
    }
    return {};
}

int OpenSubtitles::Upload(SubtitleInfo& info)
{
    // ".mkv" becomes "mkv"; a format without a leading dot is used as it is.
    const std::string extension = info.format.empty() || info.format[0] != '.' ? info.format : info.format.substr(1);
    const std::string movieFileName = info.fileName + "." + extension;
    RpcValue cd1;
    // The service identifies the subtitle by the MD5 of its raw bytes.
    cd1["subhash"] = Md5Hex(info.data);
    cd1["subfilename"] = info.fileName + ".srt";
    cd1["moviehash"] = info.hash;
    cd1["moviebytesize"] = std::to_string(info.fileSize);
    cd1["moviefps"] = FormatFps(info.frameRate);
    cd1["moviefilename"] = movieFileName;

    if (WorkerAborted()) return 3;
    RpcValue params;
    params[0] = Token();
    params[1]["cd1"] = cd1;
    RpcValue reply;
    if (!Call("TryUploadSubtitles", params, reply) || !IsStatusOk(reply)) return 2;
    if (WorkerAborted()) return 3;
    const int already = IntMember(reply, "alreadyindb");
    // 1 returns 5 (already on the service) and 0 goes on; any other value is treated as failure.
    if (already == 1) return 5;
    if (already != 0) return 2;

    int status = 0;
    const RpcValue* tryData = reply.Find("data");
    // A missing "data" member is passed as a Nil value, which FindImdbId's array test skips.
    const std::string imdbId = FindImdbId(info, tryData ? *tryData : RpcValue(), status);
    // The call failure (2) or abort (3) from the lookups is passed on as it is.
    if (status != 0) return status;
    if (imdbId.empty()) return 2;

    RpcValue insert;
    insert[0] = Token();
    RpcValue& movie = insert[1][0];
    movie["moviehash"] = info.hash;
    movie["moviebytesize"] = std::to_string(info.fileSize);
    movie["imdbid"] = imdbId;
    movie["moviefps"] = FormatFps(info.frameRate);
    movie["moviefilename"] = movieFileName;
    // Only the call's success is checked here; the reply's status is not.
    if (!Call("InsertMovieHash", insert, reply)) return 2;
    if (WorkerAborted()) return 3;

    RpcValue upload;
    upload[0] = Token();
    RpcValue& baseinfo = upload[1]["baseinfo"];
    baseinfo["idmovieimdb"] = imdbId;
    // An unknown flag (−1) is sent as 0.
    baseinfo["hearingimpaired"] = info.hearingImpaired == -1 ? 0 : info.hearingImpaired;
    baseinfo["highdefinition"] = 0;
    baseinfo["automatictranslation"] = 0;
    const std::string packed = ZlibCompress(info.data);
    if (packed.empty()) return 2;
    // The same cd1 as the try, now with the content added: Base64 of the zlib-compressed subtitle.
    cd1["subcontent"] = Base64Encode(packed);
    upload[1]["cd1"] = cd1;
    if (!Call("UploadSubtitles", upload, reply)) return 2;
    // The final upload can also report a duplicate, which gives 5 as the try step does.
    if (IntMember(reply, "alreadyindb") == 1) return 5;
    return IsStatusOk(reply) ? 1 : 2;
}
