// SPDX-License-Identifier: GPL-3.0-or-later
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "net/net_log.h"
#include "subtitles/password_protection.h"
#include "subtitles/provider_registry.h"
#include "subtitles/subtitle_languages.h"
#include "subtitles/subtitle_settings.h"
#include "support/http_test_server.h"
#include "support/test_support.h"

namespace {

// A provider with a configurable name, languages and features. Its LogIn and LogOut record what
// they were given and how many callers were inside them at once.
class FakeProvider : public SubtitleProvider {
public:
    FakeProvider(const SubtitleSettings& settings, std::string name, std::set<std::string> languages = {"en"},
                 int features = 0)
        : SubtitleProvider(settings), m_name(std::move(name)), m_languages(std::move(languages)), m_features(features)
    {}
    std::string Name() const override { return m_name; }
    std::string HomeUrl() const override { return "https://example.invalid/" + m_name; }
    const std::set<std::string>& SupportedLanguages() override { return m_languages; }
    // True only when every requested bit is set, so Supports(0) is always true. With credentials,
    // hash search and upload, asking for credentials and upload gives true.
    bool Supports(int features) const override { return (m_features & features) == features; }
    // Searches succeed with no results and downloads always fail.
    int Search(SubtitleInfo&, const SubtitleResultSink&) override { return kSubtitleDone; }
    int Download(SubtitleInfo&) override { return kSubtitleFailed; }

    // Enter is called before the hook, so a hook that blocks keeps the login counted as in
    // progress. The 5 ms sleep widens the window in which an overlapping login or logout would
    // push maxInside above 1.
    int LogIn(const std::string& user, const std::string& password) override
    {
        Enter();
        if (whileLoggingIn) whileLoggingIn();
        ++logins;
        lastUser = user;
        lastPassword = password;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        {
            // The token is set under the same SessionLock that LogOut holds while clearing it.
            std::lock_guard lock(SessionLock());
            m_token = "token-" + std::to_string(logins.load());
        }
        Leave();
        // loginResult decides the state, as LoginStateFollowsTheLoginResult shows: 1 logs in with
        // the user (or anonymously without one), 0 logs in anonymously and 2 fails.
        return loginResult;
    }
    int LogOut() override
    {
        Enter();
        {
            std::lock_guard lock(SessionLock());
            m_token.clear();
        }
        Leave();
        // The base LogOut runs only after the token is cleared and Leave has been called.
        return SubtitleProvider::LogOut();
    }

    // The default 1 lets EnsureLoggedIn succeed.
    int loginResult = 1;
    std::function<void()> whileLoggingIn;
    std::atomic<int> logins{0};
    std::atomic<int> maxInside{0};
    std::string lastUser, lastPassword;

private:
    // Records the highest number of callers seen inside LogIn or LogOut at once; 1 means they
    // never overlapped.
    void Enter() { maxInside = std::max(maxInside.load(), ++m_inside); }
    void Leave() { --m_inside; }

    std::string m_name;
    std::set<std::string> m_languages;
    int m_features;
    std::atomic<int> m_inside{0};
    std::string m_token;
};

// Provider names in list order, for comparing orders.
std::vector<std::string> Names(const SubtitleProviderList& list)
{
    std::vector<std::string> names;
    for (const auto& p : list) names.push_back(p->Name());
    return names;
}

// settings is declared before registry, so it is constructed first and can be handed to the
// registry and the providers. The four fakes are registered in this fixed order, which Load falls
// back to.
struct Services {
    MemorySubtitleSettings settings;
    SubtitleProviderRegistry registry{settings};
    Services()
    {
        for (const char* name : {"OpenSubtitles", "podnapisi", "SubDB", "turkcealtyazi"})
            registry.Register(std::make_shared<FakeProvider>(settings, name));
    }
};

}  // namespace

// With nothing stored, Load keeps the registration order and gives each provider its built-in
// search and upload switches; Save then writes exactly kDefaultSubtitleProviders.
TEST(SubtitleProviderRegistry, DefaultSettingsGiveTheBuiltInOrderAndSwitches)
{
    Services s;
    s.registry.Load();
    EXPECT_EQ(Names(s.registry.Providers()),
              std::vector<std::string>({"OpenSubtitles", "podnapisi", "SubDB", "turkcealtyazi"}));
    std::vector<std::pair<bool, bool>> switches;
    for (const auto& p : s.registry.Providers()) switches.emplace_back(p->SearchEnabled(), p->UploadEnabled());
    // Pairs of (search, upload): only the first provider searches by default.
    EXPECT_EQ(switches,
              (std::vector<std::pair<bool, bool>>{{true, true}, {false, false}, {false, true}, {false, false}}));
    s.registry.Save();
    EXPECT_EQ(s.settings.GetString(kSubsSubtitleProviders), kDefaultSubtitleProviders);
}

TEST(SubtitleProviderRegistry, StoredOrderUnknownNamesAndRepeatedRecords)
{
    Services s;
    // Each record reads name, user, password, search switch and upload switch; "Gone" matches no
    // registered provider.
    s.settings.SetString(kSubsSubtitleProviders, "<|SubDB|me|c2VjcmV0|1|0|><|Gone|||1|1|><|turkcealtyazi|||1|1|>");
    s.registry.Load();
    // The unknown record does not shift the ones after it; unnamed providers keep the other places.
    EXPECT_EQ(Names(s.registry.Providers()),
              std::vector<std::string>({"SubDB", "turkcealtyazi", "OpenSubtitles", "podnapisi"}));
    const auto subdb = s.registry.Find("SubDB");
    EXPECT_EQ(subdb->UserName(), "me");
    // With false, GetPassword hands back the stored text unchanged.
    EXPECT_EQ(subdb->GetPassword(false), "c2VjcmV0");
    EXPECT_TRUE(subdb->SearchEnabled());
    EXPECT_FALSE(subdb->UploadEnabled());

    // Two records for one provider: the later one's fields win, and the provider is expected at
    // index 1, the place of its later record.
    Services twice;
    twice.settings.SetString(kSubsSubtitleProviders, "<|SubDB|first||1|1|><|SubDB|second||0|0|>");
    twice.registry.Load();
    EXPECT_EQ(twice.registry.Find("SubDB")->UserName(), "second");  // the later record is applied last
    EXPECT_FALSE(twice.registry.Find("SubDB")->SearchEnabled());
    EXPECT_EQ(Names(twice.registry.Providers())[1], "SubDB");

    // Save writes the current order, drops the unknown record and gives unnamed providers empty
    // credentials with both switches off.
    s.registry.Save();
    EXPECT_EQ(s.settings.GetString(kSubsSubtitleProviders),
              "<|SubDB|me|c2VjcmV0|1|0|><|turkcealtyazi|||1|1|><|OpenSubtitles|||0|0|><|podnapisi|||0|0|>");
}

// With an empty preference there are no preferred languages and every language is wanted, so any
// provider has a wanted language.
TEST(SubtitleLanguages, PreferenceListsAndWantedLanguages)
{
    MemorySubtitleSettings settings;
    FakeProvider english(settings, "A", {"en"});
    FakeProvider turkish(settings, "B", {"tr"});
    EXPECT_TRUE(PreferredLanguages2(settings).empty());
    EXPECT_TRUE(IsWantedLanguage(settings, "de"));
    EXPECT_TRUE(turkish.HasWantedLanguage());

    // Separators are commas, semicolons and spaces. Known three-letter codes map to two-letter
    // ones (eng to en, FRE to fr, ger to de), while unknown codes such as xx and ace are kept as
    // written.
    settings.SetString(kLanguagePreferenceSubs, "eng,xx;FRE ger, ace");
    EXPECT_EQ(PreferredLanguages2(settings), std::vector<std::string>({"en", "xx", "fr", "de", "ace"}));
    EXPECT_TRUE(IsWantedLanguage(settings, "fr"));
    EXPECT_FALSE(IsWantedLanguage(settings, "tr"));
    EXPECT_TRUE(english.HasWantedLanguage());
    EXPECT_FALSE(turkish.HasWantedLanguage());
    // PreferredLanguages3 keeps the pieces as written, case included, and ignores its two
    // arguments while a preference is stored.
    EXPECT_EQ(PreferredLanguages3(settings, "tur", "eng"),
              std::vector<std::string>({"eng", "xx", "FRE", "ger", "ace"}));

    settings.SetString(kLanguagePreferenceSubs, "");
    // With no preference, the two arguments are used; a duplicate collapses to one and an empty
    // one is dropped.
    EXPECT_EQ(PreferredLanguages3(settings, "tur", "eng"), std::vector<std::string>({"tur", "eng"}));
    EXPECT_EQ(PreferredLanguages3(settings, "eng", "eng"), std::vector<std::string>({"eng"}));
    EXPECT_EQ(PreferredLanguages3(settings, "", "ger"), std::vector<std::string>({"ger"}));

    // Lookups ignore case. An unknown code gives no name, and a code with no two-letter form gives
    // an empty string.
    EXPECT_EQ(LanguageName("EN").value_or(""), "English");
    EXPECT_EQ(LanguageName("tur").value_or(""), "Turkish");
    EXPECT_FALSE(LanguageName("qq").has_value());
    EXPECT_EQ(TwoLetterCode("ger"), "de");
    EXPECT_EQ(TwoLetterCode("ace"), "");

    EXPECT_TRUE(english.Supports(0));
    FakeProvider uploads(settings, "C", {}, kFeatureCredentials | kFeatureHashSearch | kFeatureUpload);
    EXPECT_TRUE(uploads.Supports(kFeatureCredentials | kFeatureUpload));
    EXPECT_FALSE(english.Supports(kFeatureUpload));
    // The user agent is fixed text, the same value FetchPage is expected to send below.
    EXPECT_EQ(english.UserAgent(), "Pelmora v2.1.0");
}

// EnsureLoggedIn turns LogIn's result into a state: 1 with a user name logs in with it, 1 without
// one or 0 logs in anonymously, and 2 fails. Close always returns to kNotLoggedIn.
TEST(SubtitleProvider, LoginStateFollowsTheLoginResult)
{
    MemorySubtitleSettings settings;
    const std::string dir = pelmora_test::MakeTempDir();
    // SetPassword with true stores the password encrypted, which needs the key files set here.
    SetPasswordKeyFiles(dir + "/machine-id", dir + "/key");
    struct Case {
        int result;
        std::string user;
        unsigned char state;
        bool loggedIn;
    };
    for (const Case& c : {Case{1, "me", kLoggedInWithUser, true}, Case{1, "", kLoggedInAnonymously, true},
                          Case{0, "me", kLoggedInAnonymously, true}, Case{2, "me", kLoginFailed, false}}) {
        FakeProvider p(settings, "P");
        p.loginResult = c.result;
        p.SetUserName(c.user);
        p.SetPassword("pw", true);
        EXPECT_EQ(p.EnsureLoggedIn(), c.loggedIn);
        EXPECT_EQ(p.LoginState(), c.state);
        EXPECT_EQ(p.lastPassword, "pw");  // LogIn receives the decrypted password
        EXPECT_EQ(p.NeedsLogin(), !c.loggedIn);
        p.Close();
        EXPECT_EQ(p.LoginState(), kNotLoggedIn);
    }
    SetPasswordKeyFiles("", "");
    std::filesystem::remove_all(dir);
}

TEST(SubtitleProvider, WorkersSharingAProviderNeverLogInAtOnce)
{
    // Guards against overlapping logins and logouts assigning the session token at the same time.
    MemorySubtitleSettings settings;
    FakeProvider p(settings, "Shared");
    std::vector<std::thread> workers;
    // Eight threads each make ten calls. A call closes when (t + i) is a multiple of 3 and logs in
    // otherwise, so thread 0 closes at steps 0, 3, 6 and 9.
    for (int t = 0; t < 8; ++t) {
        workers.emplace_back([&p, t] {
            for (int i = 0; i < 10; ++i) {
                if ((t + i) % 3 == 0)
                    p.Close();
                else
                    p.EnsureLoggedIn();
            }
        });
    }
    for (std::thread& w : workers) w.join();
    // A maxInside of 1 shows that no LogIn or LogOut ever ran alongside another.
    EXPECT_EQ(p.maxInside.load(), 1);
    EXPECT_GE(p.logins.load(), 1);

    FakeProvider once(settings, "Once");
    std::vector<std::thread> racers;
    // Eight threads race to log in a fresh provider.
    for (int t = 0; t < 8; ++t) racers.emplace_back([&once] { once.EnsureLoggedIn(); });
    for (std::thread& r : racers) r.join();
    EXPECT_EQ(once.logins.load(), 1);  // the others waited for the first login and reused it
}

// The hook holds LogIn open while another thread must read the user name and login state within
// five seconds.
TEST(SubtitleProvider, StateCanBeReadWhileALoginWaitsOnTheNetwork)
{
    MemorySubtitleSettings settings;
    FakeProvider p(settings, "Slow");
    p.SetUserName("me");
    std::promise<void> entered, release;
    std::shared_future<void> released = release.get_future().share();
    p.whileLoggingIn = [&] {
        entered.set_value();
        released.wait();
    };
    std::thread worker([&p] { p.EnsureLoggedIn(); });
    entered.get_future().wait();
    // The read runs on a separate thread, so a read that blocks behind the login shows up as a
    // timeout instead of hanging the test.
    auto reader = std::async(std::launch::async, [&p] { return p.UserName() + std::to_string(p.LoginState()); });
    const bool answered = reader.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    // Released before join whatever the read did, so the worker always finishes.
    release.set_value();
    worker.join();
    EXPECT_TRUE(answered) << "the user name and login state waited for the login";
    // The state read during the login is still 0; it changes only after LogIn returns.
    EXPECT_EQ(reader.get(), "me0");
    EXPECT_EQ(p.LoginState(), kLoggedInWithUser);
}

// The server answers 200 with "body" for /page and 404 for anything else, and records every
// request's headers.
TEST(SubtitleProvider, FetchPageSendsTheServiceHeaders)
{
    using pelmora_test::HttpTestConnection;
    using pelmora_test::HttpTestRequest;
    pelmora_test::HttpTestServer server([](const HttpTestRequest& req, HttpTestConnection& c) {
        c.Respond(req.target == "/page" ? 200 : 404, "body");
    });
    MemorySubtitleSettings settings;
    FakeProvider p(settings, "P");
    std::string response;
    EXPECT_EQ(p.FetchPage(server.Url("/page"), "", response, false), kSubtitleDone);
    EXPECT_EQ(response, "body");
    // A 404 fails the fetch. A non-empty referer argument is sent as the Referer header, and an
    // empty one sends none.
    EXPECT_EQ(p.FetchPage(server.Url("/missing"), "https://ref.example/", response, false), kSubtitleFailed);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].headers.at("user-agent"), "Pelmora v2.1.0");
    EXPECT_EQ(requests[0].headers.count("referer"), 0u);
    EXPECT_EQ(requests[1].headers.at("referer"), "https://ref.example/");
}

// The build fills in "en" and then throws. With no abort flag set, Get keeps what was filled and
// returns it, and neither the four concurrent callers nor a later call build again.
TEST(SubtitleProvider, LanguageSetIsBuiltOnceAndKeepsWhatWasFilledBeforeAFailure)
{
    OnceLanguageSet set;
    std::atomic<int> builds{0};
    auto build = [&](std::set<std::string>& languages) {
        ++builds;
        languages.insert("en");
        throw LanguageDownloadException("No internet connection.");
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) threads.emplace_back([&] { EXPECT_EQ(set.Get(build), std::set<std::string>({"en"})); });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(set.Get(build).size(), 1u);
    EXPECT_EQ(builds.load(), 1);
}

// With the worker abort flag set, the exception reaches the caller and the failed build does not
// count, so the next Get builds again.
TEST(SubtitleProvider, AnAbortedLanguageRequestIsAskedForAgainNextTime)
{
    OnceLanguageSet set;
    int builds = 0;
    std::atomic<bool> abort{true};
    auto build = [&](std::set<std::string>& languages) {
        ++builds;
        languages.insert("en");
        if (abort) throw LanguageDownloadException("Failed to execute xmlrpc command.");
    };
    // The flag points at a local, so it is reset to nullptr before the local goes out of scope.
    SetWorkerAbortFlag(&abort);
    EXPECT_THROW(set.Get(build), LanguageDownloadException);
    abort = false;
    EXPECT_EQ(set.Get(build), std::set<std::string>({"en"}));
    EXPECT_EQ(builds, 2);
    SetWorkerAbortFlag(nullptr);
}
