// SPDX-License-Identifier: GPL-3.0-or-later
#include <chrono>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "subtitles/fake_service.h"
#include "subtitles/media_identification.h"
#include "subtitles/open_subtitles_rest.h"
#include "subtitles/password_protection.h"
#include "subtitles/subtitle_settings.h"

using pelmora_test::FakeSubtitleService;

namespace {

// Runs the REST subtitle provider against a fake service started in "rest" mode and reads back the
// fake's request log. SetUp points the password key files at a temporary machine id, so that
// EncryptPassword works for the API key. Provider stores the service address, the protected key
// and the language preference in the settings, then builds the provider and collects its notices.
// Media writes a 150000-byte movie and identifies it, and TearDown removes every directory made
// along the way.
class OpenSubtitlesRestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_keyDir = pelmora_test::MakeTempDir();
        std::ofstream(m_keyDir + "/machine-id") << "0123456789abcdef0123456789abcdef\n";
        SetPasswordKeyFiles(m_keyDir + "/machine-id", m_keyDir + "/key");
    }
    void TearDown() override
    {
        // Clearing the key-file paths keeps later tests from using the removed directory.
        SetPasswordKeyFiles("", "");
        std::filesystem::remove_all(m_keyDir);
        for (const std::string& dir : m_mediaDirs) std::filesystem::remove_all(dir);
    }
    // Each call to Media adds its directory here, so TearDown can remove all of them.
    std::vector<std::string> m_mediaDirs;
    std::string m_keyDir;
    std::shared_ptr<OpenSubtitlesRest> Provider(const FakeSubtitleService& service, const std::string& key)
    {
        settings.SetString(std::string(kServiceUrlsSection) + "/OpenSubtitles.com", service.Url("/api/v1"));
        // An empty key is stored as empty text rather than encrypted. The first test shows such a
        // provider reports itself unavailable.
        settings.SetString(kSubsRestApiKey, key.empty() ? "" : EncryptPassword(key).value());
        // The log check below expects "languages=en%2Ctr": the three-letter "eng" is sent as "en",
        // and the list is sorted.
        settings.SetString(kLanguagePreferenceSubs, "tr,eng");
        auto provider = std::make_shared<OpenSubtitlesRest>(settings);
        provider->SetNoticeSink([this](const std::string& text) { notices += text; });
        return provider;
    }
    SubtitleInfo Media()
    {
        m_mediaDirs.push_back(pelmora_test::MakeTempDir());
        const std::string path = m_mediaDirs.back() + "/Movie.2020.720p.mkv";
        std::ofstream(path, std::ios::binary) << std::string(150000, 'm');
        SubtitleInfo media;
        Identify(media, path);
        return media;
    }

    MemorySubtitleSettings settings;
    std::string notices;
};

}  // namespace

TEST_F(OpenSubtitlesRestTest, SearchWithKeyMapsResultsAndSortsTheQuery)
{
    FakeSubtitleService service({"--mode", "rest"});
    EXPECT_FALSE(Provider(service, "")->Available());
    auto provider = Provider(service, "test-key");
    ASSERT_TRUE(provider->Available());
    // Without a user name, EnsureLoggedIn still succeeds, and searches run anonymously.
    ASSERT_TRUE(provider->EnsureLoggedIn());  // no account: anonymous searches
    SubtitleInfo media = Media();
    // The hash is computed before Search so that the query can carry moviehash.
    provider->ComputeHash(media);
    std::vector<SubtitleInfo> results;
    ASSERT_EQ(provider->Search(media, [&](SubtitleInfo& r) { results.push_back(r); }), 1);
    ASSERT_EQ(results.size(), 2u);
    // The hash match ("en", first served) comes first.
    EXPECT_EQ(results[0].languageCode, "en");
    EXPECT_EQ(results[0].subtitleId, "1000");
    EXPECT_EQ(results[0].fileName, "Movie.srt");
    EXPECT_EQ(results[0].title, "Movie");
    EXPECT_EQ(results[0].year, 2020);
    EXPECT_EQ(results[0].hearingImpaired, 0);
    EXPECT_EQ(results[0].movieId, "123");
    EXPECT_EQ(results[0].releaseNames, std::vector<std::string>{"Movie.2020.720p"});
    const std::string log = service.Log();
    // The expected query has its parameters in alphabetical order, with the title lower-cased as
    // "movie".
    EXPECT_NE(log.find("\"query\": \"languages=en%2Ctr&moviehash=" + media.hash + "&query=movie\""), std::string::npos)
        << log;
    EXPECT_NE(log.find("\"api_key\": \"test-key\""), std::string::npos);
    EXPECT_NE(log.find("\"agent\": \"Pelmora v2.1.0\""), std::string::npos);

    SubtitleInfo& best = results[0];
    // A successful Download returns 1 and puts the subtitle text into best.data.
    ASSERT_EQ(provider->Download(best), 1);
    EXPECT_NE(best.data.find("Hello from the service en"), std::string::npos);
    // The file link gets neither the key nor a token.
    EXPECT_NE(service.Log().find("\"path\": \"/file/enx\", \"query\": \"\", \"body\": \"\", \"api_key\": null"),
              std::string::npos);
}

TEST_F(OpenSubtitlesRestTest, AccountLoginBearerTokenAndRefusedPassword)
{
    FakeSubtitleService service({"--mode", "rest"});
    auto provider = Provider(service, "test-key");
    provider->SetUserName("alice");
    provider->SetPassword("s3cret", true);
    ASSERT_TRUE(provider->EnsureLoggedIn());
    EXPECT_EQ(provider->LoginState(), kLoggedInWithUser);
    SubtitleInfo media = Media();
    EXPECT_EQ(provider->Search(media, [](SubtitleInfo&) {}), 1);
    // The token from the login is sent as a Bearer header on the following search.
    EXPECT_NE(service.Log().find("\"auth\": \"Bearer rest-token\""), std::string::npos);

    // LogOut drops the session, so the next EnsureLoggedIn has to log in again with the wrong
    // password.
    provider->LogOut();
    provider->SetPassword("wrong", true);
    EXPECT_FALSE(provider->EnsureLoggedIn());
    EXPECT_NE(notices.find("Failed to log in on OpenSubtitles.com with username alice."), std::string::npos);

    // A bad key is refused by the service.
    auto badKey = Provider(service, "other");
    // A provider built with a key the fake does not accept gets 2 from Search.
    EXPECT_EQ(badKey->Search(media, [](SubtitleInfo&) {}), 2);
}

TEST_F(OpenSubtitlesRestTest, RateLimitIsWaitedOutOnceAndQuotaTextIsShown)
{
    // The fake answers the first search with a rate limit and refuses every download for quota.
    FakeSubtitleService service({"--mode", "rest", "--rate-limit-once", "--quota-exhausted"});
    auto provider = Provider(service, "test-key");
    SubtitleInfo media = Media();
    const auto start = std::chrono::steady_clock::now();
    std::vector<SubtitleInfo> results;
    ASSERT_EQ(provider->Search(media, [&](SubtitleInfo& r) { results.push_back(r); }), 1);
    // The elapsed time of at least 950 ms shows the provider waited before it retried.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(950));
    std::size_t searches = 0;
    const std::string log = service.Log();
    // Each occurrence of the search path is one request. Two means the limited request plus
    // exactly one retry.
    for (std::size_t at = 0; (at = log.find("/api/v1/subtitles", at)) != std::string::npos; ++at) ++searches;
    EXPECT_EQ(searches, 2u);

    ASSERT_FALSE(results.empty());
    // The refused download returns 2, and the notice repeats the renewal text sent by the service.
    EXPECT_EQ(provider->Download(results[0]), 2);
    EXPECT_NE(notices.find("Your quota will be renewed in 05 hours"), std::string::npos) << notices;
}
