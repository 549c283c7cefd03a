// SPDX-License-Identifier: GPL-3.0-or-later
#include <filesystem>
#include <fstream>
#include <mutex>

#include <gtest/gtest.h>

#include "net/net_log.h"
#include "subtitles/media_identification.h"
#include "subtitles/open_subtitles.h"
#include "subtitles/open_subtitles_rest.h"
#include "subtitles/provider_registry.h"
#include "subtitles/password_protection.h"
#include "subtitles/subtitle_settings.h"
#include "subtitles/subtitle_unpack.h"
#include "subtitles/fake_service.h"
#include "support/net_log_capture.h"

using pelmora_test::FakeSubtitleService;

namespace {

// Runs the XML-RPC subtitle provider against a fake service in "xmlrpc" mode and also captures the
// program's network log. The fixture mirrors the REST one: temporary password key files, a
// provider built from settings that hold the service address, notices gathered into one string,
// and a 200000-byte identified movie. The tests cover login states, search mapping, download
// decoding, the two upload paths, when a session is re-checked, and whether the session stays
// readable while a login waits. The last test calls the name-matching functions directly, with no
// service.
class OpenSubtitlesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_keyDir = pelmora_test::MakeTempDir();
        std::ofstream(m_keyDir + "/machine-id") << "0123456789abcdef0123456789abcdef\n";
        SetPasswordKeyFiles(m_keyDir + "/machine-id", m_keyDir + "/key");
        // The capture lets Log() show everything written to the net log. TearDown detaches it with
        // SetNetLogSink(nullptr).
        pelmora_test::NetLogCapture::Install();
    }
    void TearDown() override
    {
        SetNetLogSink(nullptr);
        SetPasswordKeyFiles("", "");
        std::filesystem::remove_all(m_keyDir);
        for (const std::string& dir : m_mediaDirs) std::filesystem::remove_all(dir);
    }
    std::vector<std::string> m_mediaDirs;
    std::string m_keyDir;
    // This is the program's own net log, which is separate from service.Log(), the fake's record
    // of requests.
    static std::string Log() { return pelmora_test::NetLogCapture::All(); }

    // A provider pointed at `service`, with notices collected.
    std::shared_ptr<OpenSubtitles> Provider(const FakeSubtitleService& service)
    {
        settings.SetString(std::string(kServiceUrlsSection) + "/OpenSubtitles", service.Url("/xml-rpc"));
        auto provider = std::make_shared<OpenSubtitles>(settings);
        provider->SetNoticeSink([this](const std::string& text) { notices += text; });
        return provider;
    }

    SubtitleInfo Media()
    {
        const std::string dir = pelmora_test::MakeTempDir();
        m_mediaDirs.push_back(dir);
        const std::string path = dir + "/Movie.2020.720p.mkv";
        // 200000 bytes is the value the search is expected to send as moviebytesize.
        std::ofstream(path, std::ios::binary) << std::string(200000, 'x');
        SubtitleInfo media;
        Identify(media, path);
        return media;
    }

    MemorySubtitleSettings settings;
    std::string notices;
};

}  // namespace

TEST_F(OpenSubtitlesTest, AnonymousLoginSearchByHashAndMapping)
{
    FakeSubtitleService service({"--mode", "xmlrpc"});
    auto provider = Provider(service);
    ASSERT_TRUE(provider->EnsureLoggedIn());
    EXPECT_EQ(provider->LoginState(), kLoggedInAnonymously);

    SubtitleInfo media = Media();
    // ComputeHash returns 1, and the hash is 16 characters, the width the fake expects as
    // moviehash.
    ASSERT_EQ(provider->ComputeHash(media), 1);
    EXPECT_EQ(media.hash.size(), 16u);
    std::vector<SubtitleInfo> results;
    EXPECT_EQ(provider->Search(media, [&](SubtitleInfo& r) { results.push_back(r); }), 1);
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0].subtitleId, "en1");
    EXPECT_EQ(results[0].languageCode, "en");
    EXPECT_EQ(results[0].title, "Movie");
    // Season, and year on the next line, map to -1 for this result, the same unknown value the
    // parser uses.
    EXPECT_EQ(results[0].season, -1);  // "0" is unknown
    EXPECT_EQ(results[0].year, -1);
    EXPECT_EQ(results[0].downloads, 100);
    EXPECT_DOUBLE_EQ(results[0].frameRate, 25.0);
    EXPECT_EQ(results[1].title, "Series");
    EXPECT_EQ(results[1].episodeTitle, "Episode");

    // No preferred language asks for all; the hash and size go as sent by the file.
    const std::string log = service.Log();
    EXPECT_NE(log.find("\"sublanguageid\": \"all\""), std::string::npos) << log;
    EXPECT_NE(log.find("\"moviehash\": \"" + media.hash + "\""), std::string::npos);
    // The byte size goes out as a quoted string, not as a number.
    EXPECT_NE(log.find("\"moviebytesize\": \"200000\""), std::string::npos);
    EXPECT_NE(log.find("\"agent\": \"Pelmora v2.1.0\""), std::string::npos);
}

TEST_F(OpenSubtitlesTest, LoginWithUserAndRefusedPassword)
{
    FakeSubtitleService service({"--mode", "xmlrpc"});
    auto provider = Provider(service);
    provider->SetUserName("alice");
    provider->SetPassword("s3cret", true);
    ASSERT_TRUE(provider->EnsureLoggedIn());
    EXPECT_EQ(provider->LoginState(), kLoggedInWithUser);
    EXPECT_TRUE(notices.empty());

    // The same account on a service that knows another password: the old token is no login.
    FakeSubtitleService other({"--mode", "xmlrpc", "--password", "changed"});
    settings.SetString(std::string(kServiceUrlsSection) + "/OpenSubtitles", other.Url("/xml-rpc"));
    // LogOut clears the earlier session, so EnsureLoggedIn must log in again, this time against
    // the new service.
    provider->LogOut();
    EXPECT_FALSE(provider->EnsureLoggedIn());
    EXPECT_EQ(provider->LoginState(), kLoginFailed);
    EXPECT_NE(notices.find("Failed to log in on OpenSubtitles with username alice."), std::string::npos);
    // The net log is searched for the plain password, which must not appear anywhere in it.
    EXPECT_EQ(Log().find("s3cret"), std::string::npos);
    SubtitleInfo media = Media();
    // The hash is set by hand because no ComputeHash runs. The Search after the failed login
    // returns 2.
    media.hash = "0123456789abcdef";
    EXPECT_EQ(provider->Search(media, [](SubtitleInfo&) {}), 2);
}

TEST_F(OpenSubtitlesTest, DownloadDecodesBase64AndFailsOnEmptyPayload)
{
    // "--fail-download tr" makes the fake return an empty payload for the "tr1" subtitle only.
    FakeSubtitleService service({"--mode", "xmlrpc", "--fail-download", "tr"});
    auto provider = Provider(service);
    ASSERT_TRUE(provider->EnsureLoggedIn());
    SubtitleInfo result;
    result.subtitleId = "en1";
    result.fileName = "Movie.srt";
    ASSERT_EQ(provider->Download(result), 1);
    std::vector<UnpackedFile> files;
    std::string error;
    // The decoded payload goes through UnpackSubtitle with its file name and must give exactly one
    // file.
    ASSERT_TRUE(UnpackSubtitle(result.data, result.fileName, files, error)) << error;
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(files[0].data.find("Hello from the service en"), std::string::npos);

    SubtitleInfo empty;
    empty.subtitleId = "tr1";
    // An empty payload gives 2 and leaves data empty.
    EXPECT_EQ(provider->Download(empty), 2);
    EXPECT_TRUE(empty.data.empty());
}

TEST_F(OpenSubtitlesTest, UploadStopsWhenAlreadyInDatabaseElseFindsTheMovie)
{
    // The media record, with its data and names, is shared by both service runs below.
    SubtitleInfo media = Media();
    media.data = "1\n00:00:01,000 --> 00:00:02,000\nhi\n";
    media.fileName = "Movie.2020.720p";
    media.format = ".mkv";
    {
        FakeSubtitleService service({"--mode", "xmlrpc", "--already-in-db"});
        auto provider = Provider(service);
        ASSERT_TRUE(provider->EnsureLoggedIn());
        provider->ComputeHash(media);
        // With "--already-in-db", Upload stops with 5 before looking up the movie or sending the
        // subtitle.
        EXPECT_EQ(provider->Upload(media), 5);
        EXPECT_EQ(service.Log().find("CheckMovieHash"), std::string::npos);
        EXPECT_EQ(service.Log().find("\"method\": \"UploadSubtitles\""), std::string::npos);
    }
    FakeSubtitleService service({"--mode", "xmlrpc"});
    auto provider = Provider(service);
    ASSERT_TRUE(provider->EnsureLoggedIn());
    // The second fake does not know the subtitle, so Upload goes on to name the movie (4242). The
    // subhash is Md5Hex of the data, and the file name is fileName joined with format.
    EXPECT_EQ(provider->Upload(media), 1);
    const std::string log = service.Log();
    EXPECT_NE(log.find("\"imdbid\": \"4242\""), std::string::npos) << log;
    EXPECT_NE(log.find("\"subhash\": \"" + Md5Hex(media.data) + "\""), std::string::npos);
    EXPECT_NE(log.find("\"moviefilename\": \"Movie.2020.720p.mkv\""), std::string::npos);
}

// Guards against a login that is asked again (NoOperation) right after it succeeded, and reported
// as failed when that one call fails.
TEST_F(OpenSubtitlesTest, LoginIsTakenFromTheLoginItselfAndCheckedOnlyOnTheNextUse)
{
    FakeSubtitleService service({"--mode", "xmlrpc", "--no-operation-fails", "1"});
    auto provider = Provider(service);
    // Counts occurrences of one method name in the fake's request log.
    const auto count = [&](const std::string& method) {
        const std::string log = service.Log();
        const std::string needle = "\"method\": \"" + method + "\"";
        int n = 0;
        for (std::size_t at = log.find(needle); at != std::string::npos; at = log.find(needle, at + 1)) ++n;
        return n;
    };
    struct Step {
        int logins, checks;
    };
    // A login; then a failing check and a new login; then a good check.
    for (const Step& step : {Step{1, 0}, Step{2, 1}, Step{2, 2}}) {
        EXPECT_TRUE(provider->EnsureLoggedIn());
        EXPECT_EQ(provider->LoginState(), kLoggedInAnonymously);
        EXPECT_EQ(count("LogIn"), step.logins);
        EXPECT_EQ(count("NoOperation"), step.checks);
    }
}

// Guards against a login that holds the session lock over the network: the preferences and the
// next media's search (user name, password, the stored provider list) then wait for its time-out.
TEST_F(OpenSubtitlesTest, TheSessionIsReadableWhileALoginWaitsForTheService)
{
    // The same check runs for both providers. Each gets its own release path and fake service.
    for (const char* mode : {"xmlrpc", "rest"}) {
        SCOPED_TRACE(mode);
        const std::string release = m_keyDir + "/release-" + mode;
        FakeSubtitleService service({"--mode", mode, "--hold-login", release});
        std::shared_ptr<SubtitleProvider> provider;
        if (std::string(mode) == "rest") {
            settings.SetString(std::string(kServiceUrlsSection) + "/OpenSubtitles.com", service.Url("/api/v1"));
            settings.SetString(kSubsRestApiKey, EncryptPassword("test-key").value());
            provider = std::make_shared<OpenSubtitlesRest>(settings);
        } else {
            provider = Provider(service);
        }
        provider->SetUserName("alice");
        provider->SetPassword("s3cret", true);
        SubtitleProviderRegistry registry(settings);
        registry.Register(provider);
        // The stored provider list holds the protected password, so that registry.Load re-reads
        // the user and password while the login is pending.
        settings.SetString(kSubsSubtitleProviders,
                           "<|" + provider->Name() + "|alice|" + provider->GetPassword(false) + "|1|1|>");
        bool loggedIn = false;
        // The second lambda runs while the login is still held. It must see the user name and
        // kNotLoggedIn, and answered reports whether it finished without waiting for the login.
        const bool answered = service.EndsWhileLoginIsHeld(
            release, [&] { loggedIn = provider->EnsureLoggedIn(); },
            [&] {
                EXPECT_EQ(provider->UserName(), "alice");
                EXPECT_EQ(provider->LoginState(), kNotLoggedIn);
                registry.Load();
                provider->SetUserName("alice");
            });
        EXPECT_TRUE(answered) << "the session waited for the login";
        EXPECT_TRUE(loggedIn);
        EXPECT_EQ(provider->LoginState(), kLoggedInWithUser);
    }
}

// Guards against an upload answered with an error status reported as uploaded, and against the
// IMDb title search that never matched ("Name (year)" has two groups).
TEST_F(OpenSubtitlesTest, UploadStatusAndTheMovieFoundOnImdbByTitleAndYear)
{
    SubtitleInfo media = Media();
    media.data = "1\n00:00:01,000 --> 00:00:02,000\nhi\n";
    media.fileName = "Movie.2020.720p";
    media.format = ".mkv";
    ASSERT_EQ(media.title, "Movie");
    ASSERT_EQ(media.year, 2020);
    struct Case {
        std::vector<std::string> arguments;
        int result;
        const char* imdb;  // the movie the upload names
    };
    // Both error statuses must make Upload fail, even though the movie (4242) was named. With
    // "--movie-unknown", the movie is found by the title-and-year search as 5003 and the upload
    // succeeds.
    const Case cases[] = {
        {{"--upload-status", "401 Unauthorized"}, kSubtitleFailed, "4242"},
        {{"--upload-status", "500 Server Error"}, kSubtitleFailed, "4242"},
        {{"--movie-unknown"}, kSubtitleDone, "5003"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        std::vector<std::string> arguments{"--mode", "xmlrpc"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        FakeSubtitleService service(arguments);
        auto provider = Provider(service);
        ASSERT_TRUE(provider->EnsureLoggedIn());
        provider->ComputeHash(media);
        EXPECT_EQ(provider->Upload(media), c.result);
        const std::string log = service.Log();
        // Whichever route found the movie, the upload request must carry its id.
        EXPECT_NE(log.find("\"idmovieimdb\": \"" + std::string(c.imdb) + "\""), std::string::npos) << log;
    }
}

// Guards against the service's names read differently by the matcher: the quoted series form, "&" for
// "and", the end of a line, the last "(year)" of an IMDb title and names beyond the matched length.
TEST(OpenSubtitlesNames, SeriesTitlesAndImdbYearsAreReadFromTheServiceNames)
{
    // The quoted part is 1100 letters long. The expected split keeps this name whole, with no
    // episode.
    const std::string longName = "\"" + std::string(1100, 'a') + "\" Episode";
    struct Split {
        std::string name, title, episode;
    };
    // A quoted name gives its inside as the title and the rest of the first line as the episode. A
    // name with nothing after the quotes, or with no quotes, stays whole.
    const Split splits[] = {
        {"\"Show\" Pilot", "Show", "Pilot"},       {"The \"Show\" Pilot", "Show", "Pilot"},
        {"\"Show\" Pilot\nmore", "Show", "Pilot"}, {"\"Show\"", "\"Show\"", "-"},
        {"Plain Movie", "Plain Movie", "-"},       {longName, longName, "-"},
    };
    for (const Split& c : splits) {
        SCOPED_TRACE(c.name.substr(0, 40));
        std::string title;
        // The episode starts as "-", which shows that SplitMovieName leaves it unchanged when it
        // finds no episode.
        std::string episode = "-";
        SplitMovieName(c.name, title, episode);
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(episode, c.episode);
    }
    struct Match {
        const char* name;
        const char* title;
        bool matches;
    };
    // The rows show case-insensitive comparison on the quoted title, "&" read as "and", only the
    // first line used, and empty text never matching.
    const Match names[] = {
        {"\"Show\" Pilot", "show", true},       {"\"Show\" Pilot", "\"Show\" Pilot", false},
        {"Tom & Jerry", "Tom and Jerry", true}, {"Movie\nextra", "Movie", true},
        {"Another Film", "Movie", false},       {"", "", false},
    };
    for (const Match& c : names) EXPECT_EQ(MovieNameMatches(c.name, c.title), c.matches) << c.name;
    struct Imdb {
        const char* text;
        const char* title;
        int year;
        bool matches;
    };
    // The last "(year)" is the year and everything before it is the title. A year of 0 accepts any
    // year, while a missing or five-digit year never matches.
    const Imdb titles[] = {
        {"Movie (2020)", "movie", 2020, true},
        {"Movies (2020)", "Movie", 2020, false},
        {"Movie (1999)", "Movie", 2020, false},
        {"Movie (1999)", "Movie", 0, true},
        {"Movie (2020) (2021)", "Movie (2020)", 2021, true},
        {"Tom & Jerry (1992)", "Tom and Jerry", 1992, true},
        {"Movie", "Movie", 0, false},
        {"Movie (20201)", "Movie", 0, false},
    };
    for (const Imdb& c : titles) EXPECT_EQ(ImdbTitleMatches(c.text, c.title, c.year), c.matches) << c.text;
}
