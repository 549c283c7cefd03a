// SPDX-License-Identifier: GPL-3.0-or-later
#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "net/net_log.h"
#include "subtitles/podnapisi.h"
#include "subtitles/subdb.h"
#include "subtitles/subtitle_settings.h"
#include "subtitles/turkcealtyazi.h"
#include "subtitles/web_page.h"
#include "support/http_test_server.h"
#include "support/net_log_capture.h"

using pelmora_test::HttpTestConnection;
using pelmora_test::HttpTestRequest;
using pelmora_test::HttpTestServer;

namespace {

// Answers by path and query; "stall" answers nothing for half a minute.
struct Pages {
    // The keys are exact request targets, path plus query string, so a query that differs in any
    // character, order or escape falls through to the 404 answer.
    std::map<std::string, std::pair<int, std::string>> byTarget;
    bool stall = false;

    // The operator is const, so a Pages value can be copied into a server or wrapped in std::ref.
    // With std::ref, entries added after the server starts are seen by later requests, which the
    // Podnapisi test relies on.
    void operator()(const HttpTestRequest& req, HttpTestConnection& c) const
    {
        if (stall) {
            // Stall returns early once the server is stopping, so a stalled connection does not
            // hold up the server's destructor for the full 30 seconds.
            c.Stall(30);
            c.Close();
            return;
        }
        const auto found = byTarget.find(req.target);
        if (found == byTarget.end())
            c.Respond(404, "<html>not here</html>");
        else
            c.Respond(found->second.first, found->second.second);
    }
};

class WebServicesTest : public ::testing::Test {
protected:
    // Installs the capture before each test so that Log() can show what the networking code wrote
    // during this test.
    void SetUp() override { pelmora_test::NetLogCapture::Install(); }
    // Clears the sink that SetUp installed, so log lines from later tests do not reach this
    // capture.
    void TearDown() override { SetNetLogSink(nullptr); }
    static std::string Log() { return pelmora_test::NetLogCapture::All(); }
    // Stores the server's root URL, with its trailing slash, under the service's key in the
    // service-URL section. Every test does this before constructing the provider it points at.
    void PointAt(const char* name, const HttpTestServer& server)
    {
        settings.SetString(std::string(kServiceUrlsSection) + "/" + name, server.Url("/"));
    }
    // Runs one search, copying each reported result into the vector in callback order. The status
    // receives Search's return value, such as kSubtitleDone, kSubtitleFailed or kSubtitleAborted.
    static std::vector<SubtitleInfo> Collect(SubtitleProvider& provider, SubtitleInfo& media, int& status)
    {
        std::vector<SubtitleInfo> results;
        status = provider.Search(media, [&](SubtitleInfo& r) { results.push_back(r); });
        return results;
    }

    MemorySubtitleSettings settings;
};

}  // namespace

TEST(WebPage, QueryNormalisation)
{
    // From these pairs: a standalone "and" in any case is dropped, and punctuation, "&" and runs
    // of spaces each become one %20. For example, "Mission: Impossible" gives
    // "Mission%20Impossible", and a trailing "?" still leaves a %20. Non-ASCII letters are
    // percent-encoded as their UTF-8 bytes.
    const std::pair<const char*, const char*> cases[] = {
        {"Tom and Jerry", "Tom%20Jerry"},
        {"Tom AND Jerry", "Tom%20Jerry"},
        {"Who's Next?", "Who%20s%20Next%20"},
        {"Mission: Impossible", "Mission%20Impossible"},
        {"Band  &  Co", "Band%20Co"},
        {"Sandy", "Sandy"},  // "and" inside a word stays
        {"Amélie", "Am%C3%A9lie"},
    };
    // The title is streamed into the failure message so that a mismatch names its case.
    for (const auto& [title, query] : cases) EXPECT_EQ(web_page::NormaliseQuery(title), query) << title;
}

TEST_F(WebServicesTest, SubDBListsWantedLanguagesOfTheHash)
{
    Pages pages;
    // The language list has its own action. "tr" is offered there but is missing from the hash's
    // answer, so it never becomes a result.
    pages.byTarget["/?action=languages"] = {200, "en,es,fr,tr"};
    // The hash offers en, es, fr and pt, while the preference asks for fr,en. Only en and fr
    // survive, and they come back in the answer's order (en first), not in the preference order.
    pages.byTarget["/?action=search&hash=abc123"] = {200, "en,es,fr,pt"};
    pages.byTarget["/?action=download&hash=abc123&language=fr"] = {200, "1\n00:00:01,000 --> 00:00:02,000\nSalut\n"};
    pages.byTarget["/?action=search&hash=unknown"] = {200, ""};
    HttpTestServer server(pages);
    PointAt("SubDB", server);
    settings.SetString(kLanguagePreferenceSubs, "fr,en");
    SubDB subdb(settings);

    std::set<std::string> languages;
    // The comma-separated answer is split into the set, so the order of the answer does not matter
    // here.
    subdb.FetchLanguages(languages);
    EXPECT_EQ(languages, (std::set<std::string>{"en", "es", "fr", "tr"}));

    SubtitleInfo media;
    media.hash = "abc123";
    media.fileName = "Movie.2020";
    media.title = "Movie";
    int status = 0;
    const auto results = Collect(subdb, media, status);
    EXPECT_EQ(status, kSubtitleDone);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].languageCode, "en");
    EXPECT_EQ(results[0].languageName, "English");
    EXPECT_EQ(results[1].languageCode, "fr");
    for (const SubtitleInfo& r : results) {
        EXPECT_EQ(r.subtitleId, "abc123");
        // A hash match carries no release name, so the result takes the media's file name with "
        // (*)" appended.
        EXPECT_EQ(r.fileName, "Movie.2020 (*)");
        EXPECT_EQ(r.format, "srt");
        EXPECT_EQ(r.title, "Movie");
        EXPECT_EQ(r.cdNumber, 1);
        EXPECT_EQ(r.cdCount, 1);
    }
    SubtitleInfo chosen = results[1];
    EXPECT_EQ(subdb.Download(chosen), kSubtitleDone);
    EXPECT_NE(chosen.data.find("Salut"), std::string::npos);
    EXPECT_EQ(server.Requests()[0].headers.at("user-agent"), "SubDB/1.0 (Pelmora v2.1.0; https://pelmora.example/)");

    // An empty answer is no result and no failure.
    media.hash = "unknown";
    EXPECT_TRUE(Collect(subdb, media, status).empty());
    EXPECT_EQ(status, kSubtitleDone);
}

TEST_F(WebServicesTest, SubDBUploadSendsTheFormAndMapsTheStatus)
{
    // This is atomic because the handler reads it on a server connection thread while the test
    // thread changes it between uploads.
    std::atomic<int> answer{201};
    HttpTestServer server([&](const HttpTestRequest&, HttpTestConnection& c) { c.Respond(answer.load(), ""); });
    PointAt("SubDB", server);
    SubDB subdb(settings);
    SubtitleInfo subtitle;
    subtitle.hash = "feed";
    subtitle.data = "1\r\n00:00:01,000 --> 00:00:02,000\r\nHi\r\n";

    // Every status is an upload result the window can show: "already there", or failed.
    const std::pair<int, int> statuses[] = {{201, 1}, {403, 5}, {400, 2}, {415, 2}, {500, 2}, {302, 2}};
    // 201 maps to 1 and 403 to 5. Every other listed status, including a 302 redirect, maps to 2.
    for (const auto& [status, result] : statuses) {
        answer = status;
        EXPECT_EQ(subdb.Upload(subtitle), result) << status;
    }
    // The first recorded request is the upload that was answered 201.
    const HttpTestRequest request = server.Requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/?action=upload&hash=feed");
    EXPECT_EQ(request.headers.at("content-type"), "multipart/form-data; boundary=xYzZY");
    // The form has two parts: the hash as a plain field, then the data as a file named after the
    // hash with ".srt". The data is sent byte for byte, CRLFs included, followed by the closing
    // boundary.
    EXPECT_EQ(request.body,
              "--xYzZY\r\nContent-Disposition: form-data; name=\"hash\"\r\n\r\nfeed\r\n"
              "--xYzZY\r\nContent-Disposition: form-data; name=\"file\"; filename=\"feed.srt\"\r\n"
              "Content-Type: application/octet-stream\r\nContent-Transfer-Encoding: binary\r\n\r\n" +
                  subtitle.data + "\r\n--xYzZY--\r\n");
}

namespace {

// Puts the pagination block before the subtitle elements. For example, PodnapisiPage(2, 3, x)
// claims to be page 2 of 3 and holds x.
std::string PodnapisiPage(int current, int count, const std::string& subtitles)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<results><pagination><current>" + std::to_string(current) +
           "</current><count>" + std::to_string(count) + "</count></pagination>" + subtitles + "</results>";
}

// Every field is filled in. The title carries an &amp; entity to check decoding, and the flags
// "nr" are expected to give hearingImpaired 1 and bad -1. The last of the three releases equals
// the media's file name.
const char kFullSubtitle[] =
    "<subtitle><pid>p1</pid><title>Movie &amp; Co</title><year>2020</year><url>https://x/p1</url>"
    "<format>SubRip</format><languageId>2</languageId><languageName>English</languageName>"
    "<tvSeason>0</tvSeason><tvEpisode>0</tvEpisode><cds>2</cds><flags>nr</flags><downloads>1234</downloads>"
    "<movieId>m9</movieId><fps>23.976</fps>"
    "<releases><release>First.Release</release><release>Other.Release</release>"
    "<release>Movie.2020.720p</release></releases></subtitle>";
// There is no year, the languageId is not in the provider's table, the flags are empty and only an
// episode is given, so most fields fall back to their defaults.
const char kBareSubtitle[] =
    "<subtitle><pid>p2</pid><title>Show</title><format>N/A</format><languageId>99</languageId>"
    "<tvSeason>0</tvSeason><tvEpisode>7</tvEpisode><flags></flags></subtitle>";

}  // namespace

TEST_F(WebServicesTest, PodnapisiReadsEveryFieldAndFollowsPages)
{
    settings.SetString(kLanguagePreferenceSubs, "en,tr");
    SubtitleInfo media;
    // In the search query the colon and "and" are dropped and the country is appended, giving
    // sK=Movie%20Part%20Two%20US.
    media.title = "Movie: Part and Two";
    media.country = "US";
    media.year = 2020;
    media.episode = 3;
    media.hash = "0123456789abcdef";
    media.fileName = "Movie.2020.720p";
    Pages pages;
    HttpTestServer server(std::ref(pages));
    PointAt("podnapisi", server);
    Podnapisi podnapisi(settings);
    // The language preference "en,tr" is sent with its comma escaped as %2C.
    const std::string prefix =
        "/ppodnapisi/search?sXML=1&sAKA=1&sK=Movie%20Part%20Two%20US&sY=2020&sTE=3"
        "&sMH=0123456789abcdef&sL=en%2Ctr&page=";
    // Url("/") ends in a slash. Trimming it shows that SearchUrl joins the base and the path with
    // exactly one slash.
    EXPECT_EQ(podnapisi.SearchUrl(media, 1), server.Url("/").substr(0, server.Url("/").size() - 1) + prefix + "1");
    pages.byTarget[prefix + "1"] = {200, PodnapisiPage(1, 3, kFullSubtitle)};
    pages.byTarget[prefix + "2"] = {200, PodnapisiPage(2, 3, kBareSubtitle)};
    pages.byTarget[prefix + "3"] = {200, PodnapisiPage(3, 3, kBareSubtitle)};

    int status = 0;
    const auto results = Collect(podnapisi, media, status);
    EXPECT_EQ(status, kSubtitleDone);
    // Page 1 claims a count of 3, so pages 2 and 3 are fetched too, making one request per page.
    EXPECT_EQ(server.Requests().size(), 3u);
    ASSERT_EQ(results.size(), 3u);
    const SubtitleInfo& full = results[0];
    EXPECT_EQ(full.subtitleId, "p1");
    EXPECT_EQ(full.title, "Movie & Co");
    EXPECT_EQ(full.year, 2020);
    EXPECT_EQ(full.downloadLink, "https://x/p1");
    EXPECT_EQ(full.format, "srt");
    EXPECT_EQ(full.languageCode, "en");
    EXPECT_EQ(full.languageName, "English");
    EXPECT_EQ(full.season, 0);
    EXPECT_EQ(full.cdCount, 2);
    // With no separate disc number in the data, cdNumber is expected to equal the cds count of 2.
    EXPECT_EQ(full.cdNumber, 2);
    EXPECT_EQ(full.hearingImpaired, 1);
    EXPECT_EQ(full.bad, -1);
    EXPECT_EQ(full.downloads, 1234);
    EXPECT_EQ(full.movieId, "m9");
    EXPECT_DOUBLE_EQ(full.frameRate, 23.976);
    EXPECT_EQ(full.releaseNames, (std::vector<std::string>{"First.Release", "Other.Release", "Movie.2020.720p"}));
    EXPECT_EQ(full.fileName, "Movie.2020.720p.srt");  // a later release in the media's name wins
    const SubtitleInfo& bare = results[1];
    EXPECT_EQ(bare.languageCode, "");  // a number past the table
    EXPECT_EQ(bare.year, -1);
    EXPECT_EQ(bare.hearingImpaired, 0);
    EXPECT_EQ(bare.bad, 0);
    // Season 0 with episode 7 gives "Show E07". No release name matches, so " (*)" marks a name
    // that was made up.
    EXPECT_EQ(bare.fileName, "Show E07 (*)");

    SubtitleInfo chosen = full;
    // The download path is built from the subtitle id p1. The body is expected back unchanged,
    // byte for byte.
    pages.byTarget["/subtitles/p1/download"] = {200, "PK\x03\x04zip"};
    EXPECT_EQ(podnapisi.Download(chosen), kSubtitleDone);
    EXPECT_EQ(chosen.data, "PK\x03\x04zip");
}

TEST_F(WebServicesTest, PodnapisiStopsOnUntrustworthyPagination)
{
    SubtitleInfo media;
    media.title = "Movie";
    media.hash = "h";
    // Each case pairs a handler that answers by page number with the number of requests and the
    // status expected once the provider stops.
    struct Case {
        const char* what;
        std::function<std::pair<int, std::string>(int page)> answer;
        std::size_t requests;
        int status;
    };
    const Case cases[] = {
        {"page number ignored",
         [](int) {
             // The server always claims page 1 of 3, whichever page was asked for. The provider
             // still stops after three requests.
             return std::pair{200, PodnapisiPage(1, 3, kBareSubtitle)};
         },
         3, 1},
        {"no pagination",
         [](int) {
             // Without a pagination block, the provider makes only the first request and still
             // takes its subtitles.
             return std::pair{200, std::string("<results>") + kBareSubtitle + "</results>"};
         },
         1, 1},
        {"huge count, empty pages",
         [](int) {
             // A huge count with no subtitles on the page stops the search after the first page.
             return std::pair{200, PodnapisiPage(1, 100000, "")};
         },
         1, 1},
        {"count past the cap",
         [](int page) {
             // The pages advance correctly but the count never ends, so the number of requests is
             // held at Podnapisi::kMaxPages.
             return std::pair{200, PodnapisiPage(page, 100000, kBareSubtitle)};
         },
         static_cast<std::size_t>(Podnapisi::kMaxPages), 1},
        {"second page fails",
         [](int page) {
             // Page 1 succeeds and page 2 answers 500. That makes two requests, and the status is
             // 2 rather than 1.
             return page == 1 ? std::pair{200, PodnapisiPage(1, 3, kBareSubtitle)} : std::pair{500, std::string()};
         },
         2, 2},
        {"another shape",
         [](int) {
             return std::pair{200, std::string("<html><body>maintenance</body></html>")};
         },
         1, 1},
    };
    for (const Case& c : cases) {
        HttpTestServer server([&](const HttpTestRequest& req, HttpTestConnection& conn) {
            // The page number is read from after the last "&page=". For example, a target ending
            // "&page=4" passes 4 to the case's answer.
            const std::size_t at = req.target.rfind("&page=");
            const auto [code, body] = c.answer(std::atoi(req.target.c_str() + at + 6));
            conn.Respond(code, body);
        });
        // Each case gets a fresh server and provider, so the request count covers that case alone.
        PointAt("podnapisi", server);
        Podnapisi podnapisi(settings);
        int status = 0;
        Collect(podnapisi, media, status);
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_EQ(server.Requests().size(), c.requests) << c.what;
    }
}

namespace {

const char kFindPage[] =
    "<html><div class=\"x\"><a href=\"/wrong\">no</a></div>"
    "<div style=\"float:left;width:108px;padding-left:8px;\"><a href=\"/mov/123/movie.html\"><img></a></div></html>";

const char kTitlePage[] =
    "<html><div class=\"altsonsez2 row-class1\">"
    "<div class=\"fl\"><a class=\"big\" href=\"/sub/1/movie-tr.html\">Movie</a></div>"
    "<div class=\"aldil\"><span class=\"flagtr\"></span></div>"
    "<div class=\"alcd\">2</div><div class=\"alfps\">23.976</div><div class=\"alindirme\"> 512 </div>"
    "<div class=\"ripdiv\"><span>x</span><img src=\"/images/isitme.png\"></span> Movie.2020.BluRay </div>"
    "</div>"
    "<div class=\"altsonsez2 row-class2\">"
    "<div class=\"fl\"><a href=\"//other.example/steal\">Movie</a></div>"
    "<div class=\"aldil\"><span class=\"flagen\"></span></div>"
    "<div class=\"ripdiv\"><b>bold</b></span></div>"
    "</div></html>";

}  // namespace

TEST_F(WebServicesTest, TurkceAltyaziReadsTheTitlePageAndPostsTheForm)
{
    Pages pages;
    pages.byTarget["/find.php?cat=sub&find=Movie%20Two"] = {200, kFindPage};
    pages.byTarget["/mov/123/movie.html"] = {200, kTitlePage};
    pages.byTarget["/sub/1/movie-tr.html"] = {200,
                                              "<form><input type=\"hidden\" name=\"idid\" value=\"11\" />"
                                              "<input type=\"hidden\" name=\"altid\" value=\"22&x=1\" />"
                                              "<input type=\"hidden\" name=\"sidid\" value=\"33\" /></form>"};
    std::mutex lock;
    std::string posted;
    HttpTestServer server([&](const HttpTestRequest& req, HttpTestConnection& c) {
        if (req.method == "POST" && req.target == "/ind") {
            std::lock_guard hold(lock);
            posted = req.body + "|" + req.headers.at("content-type");
            c.Respond(200, "1\n00:00:01,000 --> 00:00:02,000\nMerhaba\n");
            return;
        }
        pages(req, c);
    });
    PointAt("turkcealtyazi", server);
    TurkceAltyazi site(settings);
    SubtitleInfo media;
    media.title = "Movie: Two";

    int status = 0;
    const auto results = Collect(site, media, status);
    EXPECT_EQ(status, kSubtitleDone);
    ASSERT_EQ(results.size(), 2u);
    const SubtitleInfo& tr = results[0];
    EXPECT_EQ(tr.downloadLink, server.Url("/sub/1/movie-tr.html"));
    EXPECT_EQ(tr.languageCode, "tr");  // two letters, as the language preferences are
    EXPECT_EQ(tr.languageName, "Turkish");
    EXPECT_EQ(tr.cdCount, 2);
    EXPECT_DOUBLE_EQ(tr.frameRate, 23.976);
    EXPECT_EQ(tr.downloads, 512);
    EXPECT_EQ(tr.hearingImpaired, 1);
    EXPECT_EQ(tr.title, "Movie.2020.BluRay");
    EXPECT_EQ(tr.fileName, "Movie.2020.BluRay (*)");
    EXPECT_EQ(tr.format, "srt");
    const SubtitleInfo& en = results[1];
    EXPECT_EQ(en.languageCode, "en");
    EXPECT_EQ(en.downloadLink, "");  // a link to another host is not followed
    EXPECT_EQ(en.hearingImpaired, 0);
    EXPECT_EQ(en.cdCount, -1);
    EXPECT_EQ(en.title, "Movie: Two");  // no release text: the media's title
    EXPECT_EQ(en.fileName, "Movie: Two (*)");

    SubtitleInfo chosen = tr;
    EXPECT_EQ(site.Download(chosen), kSubtitleDone);
    EXPECT_NE(chosen.data.find("Merhaba"), std::string::npos);
    EXPECT_EQ(posted, "idid=11&altid=22%26x%3D1&sidid=33|application/x-www-form-urlencoded");
    SubtitleInfo unlinked = en;
    EXPECT_EQ(site.Download(unlinked), kSubtitleFailed);
}

TEST_F(WebServicesTest, TurkceAltyaziPageWithoutTheBlockGivesNoResults)
{
    Pages pages;
    pages.byTarget["/find.php?cat=sub&find=Movie"] = {200, "<html><body>Sonuç yok</body></html>"};
    HttpTestServer server(pages);
    PointAt("turkcealtyazi", server);
    TurkceAltyazi site(settings);
    SubtitleInfo media;
    media.title = "Movie";
    int status = 0;
    EXPECT_TRUE(Collect(site, media, status).empty());
    EXPECT_EQ(status, kSubtitleDone);
    EXPECT_EQ(server.Requests().size(), 1u);
}

// A service that is gone, answers 404, answers more than a page may hold, or stalls.
TEST_F(WebServicesTest, DeadMissingHugeAndStalledServicesFailCleanly)
{
    SubtitleInfo media;
    media.title = "Movie";
    media.hash = "abc";
    // A fresh set of the three providers is built after each settings change, so every set sees
    // the URL in force at the time.
    const auto providers = [this] {
        std::vector<std::unique_ptr<SubtitleProvider>> list;
        list.push_back(std::make_unique<SubDB>(settings));
        list.push_back(std::make_unique<Podnapisi>(settings));
        list.push_back(std::make_unique<TurkceAltyazi>(settings));
        return list;
    };
    std::string deadUrl;
    {
        // The server is destroyed at the end of the block, which leaves a URL whose listening
        // socket has been closed.
        HttpTestServer gone([](const HttpTestRequest&, HttpTestConnection&) {});
        deadUrl = gone.Url("/");
    }
    Pages missing;
    HttpTestServer notFound(missing);
    // The body is 1024 bytes longer than the largest page a provider accepts.
    const std::string huge(web_page::kMaxPageBytes + 1024, 'x');
    HttpTestServer tooLarge([&](const HttpTestRequest&, HttpTestConnection& c) { c.Respond(200, huge); });
    // Three kinds of broken service are each tried against all three providers. Every combination
    // must give no results and a failed status.
    for (const std::string& url : {deadUrl, notFound.Url("/"), tooLarge.Url("/")}) {
        for (const char* name : {"SubDB", "podnapisi", "turkcealtyazi"})
            settings.SetString(std::string(kServiceUrlsSection) + "/" + name, url);
        for (const auto& provider : providers()) {
            int status = 0;
            EXPECT_TRUE(Collect(*provider, media, status).empty()) << provider->Name() << " at " << url;
            EXPECT_EQ(status, kSubtitleFailed) << provider->Name() << " at " << url;
        }
    }
    // At least one SubDB search failure must have been logged.
    EXPECT_NE(Log().find("SubDB: search failed"), std::string::npos) << Log();

    Pages stalled;
    stalled.stall = true;
    HttpTestServer slow(stalled);
    for (const char* name : {"SubDB", "podnapisi", "turkcealtyazi"})
        settings.SetString(std::string(kServiceUrlsSection) + "/" + name, slow.Url("/"));
    for (const auto& provider : providers()) {
        std::atomic<bool> abort{false};
        // The search runs on its own thread. The abort flag is registered from inside that thread
        // before searching and cleared afterwards.
        auto search = std::async(std::launch::async, [&] {
            SetWorkerAbortFlag(&abort);
            int status = 0;
            Collect(*provider, media, status);
            SetWorkerAbortFlag(nullptr);
            return status;
        });
        // The 200 ms pause lets the request reach the stalling server before the abort flag is
        // raised.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        abort = true;
        // The server would hold the request for half a minute.
        ASSERT_EQ(search.wait_for(std::chrono::seconds(10)), std::future_status::ready) << provider->Name();
        EXPECT_EQ(search.get(), kSubtitleAborted) << provider->Name();
    }
    // An aborted language list fails the request; the language set asks again next time.
    std::atomic<bool> aborted{true};
    SetWorkerAbortFlag(&aborted);
    // The flag is already raised, so the fetch inside Get is aborted, and the exception it throws
    // comes back out of Get.
    OnceLanguageSet once;
    EXPECT_THROW(once.Get([&](std::set<std::string>& set) { SubDB(settings).FetchLanguages(set); }),
                 LanguageDownloadException);
    SetWorkerAbortFlag(nullptr);
}
