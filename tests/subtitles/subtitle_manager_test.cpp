// SPDX-License-Identifier: GPL-3.0-or-later
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "net/http_client.h"
#include "subtitles/fake_service.h"
#include "subtitles/password_protection.h"
#include "subtitles/subtitle_manager.h"
#include "subtitles/subtitle_provider.h"
#include "subtitles/subtitle_save.h"
#include "subtitles/subtitle_settings.h"

namespace fs = std::filesystem;
using pelmora_test::FakeSubtitleService;
using Clock = std::chrono::steady_clock;

namespace {

// One call to RecordingHost::Send as the tests see it: the message and its two parameters, plus
// the language and search number that Send fills in when it records the call.
struct Report {
    int message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
    std::string language;  // of the result a report names
    uint32_t search = 0;   // the number of the search that sent it
};

// Stands in for the windows: records every report and saves downloads into a folder.
class RecordingHost : public SubtitleWorkflowHost {
public:
    // Downloads passed to Send are written into this folder through SaveSubtitleFile, the same
    // function the unpack tests check.
    explicit RecordingHost(std::string folder) : m_folder(std::move(folder)) {}

    // Records each call in arrival order under m_lock. The Target is ignored, and so is the object
    // pointer except for the three messages handled below. Only a save request does real work, and
    // it returns nonzero only when a file was written.
    std::intptr_t Send(Target, int message, std::uintptr_t wParam, std::intptr_t lParam, void* object) override
    {
        // The hook runs before the lock is taken. A hook that blocks the saving thread then leaves
        // other threads free to report and the test thread free to poll Reports(); run under the
        // lock, it would stall them all.
        if (message == SubtitleMessages::kSaveSubtitle && beforeSave) beforeSave();
        std::lock_guard lock(m_lock);
        // ReportingSearch() is read at the moment of the call, which is what lets
        // ReportsCarryTheNumberOfTheirSearch tell a replaced search's reports from the new one's.
        Report report{message, wParam, lParam, {}, ReportingSearch()};
        if (message == SubtitleMessages::kSaveSubtitle) {
            const auto* record = static_cast<const SubtitleDownload*>(object);
            report.language = record->result->languageCode;
            std::string error;
            // An empty path means the save failed. The error text is dropped here, so the test
            // sees the failure only as a missing entry in saved and a zero return.
            const std::string path = SaveSubtitleFile(m_folder, record->fileName, record->data, error);
            if (!path.empty()) saved.push_back(path);
            m_reports.push_back(report);
            // The sender learns the outcome from this value: 1 for a written file, 0 when
            // SaveSubtitleFile returned no path.
            return path.empty() ? 0 : 1;
        }
        // A failure report may come without a result object; then the language stays empty.
        if (message == SubtitleMessages::kDownloadFailed && object)
            report.language = static_cast<const SubtitleInfo*>(object)->languageCode;
        // For a thread's end, the number of its results.
        if (message == SubtitleMessages::kSearchThreadDone)
            report.lParam = static_cast<std::intptr_t>(static_cast<std::vector<SubtitleInfo>*>(object)->size());
        // Every other message is recorded with its parameters unchanged and answered with 0.
        m_reports.push_back(report);
        return 0;
    }
    void Detach() override {}
    // Notices are appended without separators, in the order they arrive from any thread.
    void Notice(const std::string& text) override
    {
        std::lock_guard lock(m_lock);
        notices += text;
    }

    // Returns copies of the matching reports in the order Send recorded them. The copies are taken
    // under the lock, so the test thread can poll while the manager's threads are still sending.
    std::vector<Report> Reports(int message)
    {
        std::lock_guard lock(m_lock);
        std::vector<Report> found;
        for (const Report& r : m_reports) {
            if (r.message == message) found.push_back(r);
        }
        return found;
    }

    // The tests read saved without the lock, and only after the manager has been destroyed or its
    // tasks and threads have reached zero.
    std::vector<std::string> saved;
    std::string notices;
    std::function<void()> beforeSave;  // set before the first search

private:
    std::mutex m_lock;  // guards everything above
    std::string m_folder;
    std::vector<Report> m_reports;
};

// Polls done every 5 ms and returns false once the limit has passed, so a stuck manager fails the
// ASSERT_TRUE around it instead of hanging the test. done is checked before any sleep, so a
// condition that is already true returns at once.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto until = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Each test gets a fresh temporary folder holding a media file and an empty Subs folder for saved
// downloads, plus settings that start empty.
class SubtitleManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test starts with the connectivity probe reporting a connection;
        // EveryChosenDownloadEndsWithExactlyOneReport replaces it per case.
        SetInternetConnectivityProbe([] { return true; });
        dir = pelmora_test::MakeTempDir();
        media = dir + "/Movie.2020.720p.mkv";
        // The media file gets 100000 bytes of fixed content, so the manager has a real, non-empty
        // file to search for.
        std::ofstream(media, std::ios::binary) << std::string(100000, 'v');
        fs::create_directory(dir + "/Subs");
    }
    void TearDown() override
    {
        // The probe is cleared because the per-case lambda in
        // EveryChosenDownloadEndsWithExactlyOneReport captures a loop variable by reference; left
        // installed, it would outlive that variable.
        SetInternetConnectivityProbe(nullptr);
        // This also deletes everything the host saved into Subs.
        fs::remove_all(dir);
    }
    // Points the OpenSubtitles entry of the service URL section at the fake's XML-RPC path, so
    // requests for that provider reach the fake the test started.
    void UseService(const FakeSubtitleService& service)
    {
        settings.SetString(std::string(kServiceUrlsSection) + "/OpenSubtitles", service.Url("/xml-rpc"));
    }

    MemorySubtitleSettings settings;
    std::string dir;
    std::string media;
};

}  // namespace

// Both languages are offered and English comes first in the preference. The test therefore expects
// exactly one save, in English, four results in total and no request to show the search window.
TEST_F(SubtitleManagerTest, AutomaticSearchSavesTheBestResultOfTheFirstLanguage)
{
    FakeSubtitleService service({"--mode", "xmlrpc", "--languages", "tr,en"});
    UseService(service);
    settings.SetString(kLanguagePreferenceSubs, "eng,tr");
    RecordingHost host(dir + "/Subs");
    {
        // The manager lives in an inner scope so it is gone before host.saved, which is read
        // without the lock, is checked.
        SubtitleManager manager(settings, host);
        // true asks for the automatic search the test is named after, in which a result is saved
        // without the window.
        manager.StartSearch(true, {media, ""});
        ASSERT_TRUE(WaitFor([&] { return manager.RunningTasks() == 0; }, std::chrono::seconds(20)));
    }
    // English ranks above Turkish: one English file, and the search window is not asked to open.
    ASSERT_EQ(host.saved.size(), 1u);
    EXPECT_EQ(host.Reports(SubtitleMessages::kSaveSubtitle).at(0).language, "en");
    std::ifstream file(host.saved[0]);
    std::string text((std::istreambuf_iterator<char>(file)), {});
    EXPECT_NE(text.find("Hello from the service en"), std::string::npos);
    EXPECT_EQ(fs::path(host.saved[0]).filename(), "Movie.srt");
    ASSERT_EQ(host.Reports(SubtitleMessages::kSearchThreadDone).size(), 1u);
    EXPECT_EQ(host.Reports(SubtitleMessages::kSearchThreadDone)[0].wParam, 1u);
    // Send replaced this message's lParam with the size of the result vector, so 4 is the number
    // of results the thread found.
    EXPECT_EQ(host.Reports(SubtitleMessages::kSearchThreadDone)[0].lParam, 4);
    ASSERT_EQ(host.Reports(SubtitleMessages::kSearchTaskDone).size(), 1u);
    EXPECT_EQ(host.Reports(SubtitleMessages::kSearchTaskDone)[0].lParam, 0);
    // The query asked for the preferred languages only.
    EXPECT_NE(service.Log().find("\"sublanguageid\": \"eng,tr\""), std::string::npos);
}

// English downloads fail at the fake, so the manager is expected to fall back to Turkish: two
// failure reports with the first for English, then one completed download and one Turkish file.
TEST_F(SubtitleManagerTest, FailedDownloadsOfTheFirstLanguageFallBackToTheNext)
{
    FakeSubtitleService service({"--mode", "xmlrpc", "--fail-download", "en"});
    UseService(service);
    settings.SetString(kLanguagePreferenceSubs, "en,tr");
    RecordingHost host(dir + "/Subs");
    {
        SubtitleManager manager(settings, host);
        manager.StartSearch(true, {media, ""});
        ASSERT_TRUE(WaitFor([&] { return manager.RunningTasks() == 0; }, std::chrono::seconds(20)));
    }
    ASSERT_EQ(host.saved.size(), 1u);
    EXPECT_EQ(host.Reports(SubtitleMessages::kSaveSubtitle).at(0).language, "tr");
    const auto failed = host.Reports(SubtitleMessages::kDownloadFailed);
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_EQ(failed[0].language, "en");
    EXPECT_EQ(host.Reports(SubtitleMessages::kDownloadDone).size(), 1u);
}

// With no language preference stored, the automatic search finds results but saves none. The
// second call asks for a non-automatic search with ignore words.
TEST_F(SubtitleManagerTest, NoPreferenceOrIgnoredPathDownloadsNothing)
{
    FakeSubtitleService service({"--mode", "xmlrpc"});
    UseService(service);
    RecordingHost host(dir + "/Subs");
    {
        SubtitleManager manager(settings, host);
        manager.StartSearch(true, {media, ""});
        ASSERT_TRUE(WaitFor([&] { return manager.RunningTasks() == 0; }, std::chrono::seconds(20)));
        // Results but nothing saved: the search window is to be shown.
        EXPECT_EQ(host.Reports(SubtitleMessages::kSearchThreadDone).at(0).lParam, 4);
        EXPECT_EQ(host.Reports(SubtitleMessages::kSearchTaskDone).at(0).lParam, 1);

        // The second value lists words separated by '|'. "720p" occurs in the media file's name,
        // and the test expects that no search thread starts while a task end is still reported.
        manager.StartSearch(false, {media, " | 720p |"});
        ASSERT_TRUE(WaitFor([&] { return manager.RunningTasks() == 0; }, std::chrono::seconds(20)));
    }
    EXPECT_TRUE(host.saved.empty());
    EXPECT_EQ(host.Reports(SubtitleMessages::kSearchThreadDone).size(), 1u);  // the ignored path started none
    // Two task ends, one per StartSearch call, including the call that started no thread.
    EXPECT_EQ(host.Reports(SubtitleMessages::kSearchTaskDone).size(), 2u);
}

// Runs the abort test once for each service mode listed in INSTANTIATE_TEST_SUITE_P below.
class SubtitleManagerAbortTest : public SubtitleManagerTest, public ::testing::WithParamInterface<const char*> {};

// Both services: the XML-RPC one, and the REST one with a key (the XML-RPC one switched off).
TEST_P(SubtitleManagerAbortTest, AbortEndsAStalledSearchAtOnce)
{
    const std::string mode = GetParam();
    // The fake is told to stall, so the search is still waiting for an answer when it is aborted.
    FakeSubtitleService service({"--mode", mode, "--stall", "30"});
    // EncryptPassword needs key files. They go into a separate temporary folder with a fixed
    // machine id and are unset again at the end of the test.
    const std::string keyDir = pelmora_test::MakeTempDir();
    std::ofstream(keyDir + "/machine-id") << "0123456789abcdef0123456789abcdef\n";
    SetPasswordKeyFiles(keyDir + "/machine-id", keyDir + "/key");
    if (mode == "rest") {
        // A record holds the name, user, password, search switch and upload switch, as the
        // registry tests show. These zeros switch off the OpenSubtitles entry, leaving the search
        // to the REST service configured next.
        settings.SetString(kSubsSubtitleProviders, "<|OpenSubtitles|||0|0|>");
        settings.SetString(std::string(kServiceUrlsSection) + "/OpenSubtitles.com", service.Url("/api/v1"));
        // The API key is stored only in encrypted form; value() relies on the encryption
        // succeeding with the key files just set.
        settings.SetString(kSubsRestApiKey, EncryptPassword("test-key").value());
    } else {
        UseService(service);
    }
    RecordingHost host(dir + "/Subs");
    SubtitleManager manager(settings, host);
    manager.StartSearch(false, {media, ""});
    // Aborting before a thread has started would not exercise cancelling a transfer in progress.
    ASSERT_TRUE(WaitFor([&] { return !host.Reports(SubtitleMessages::kSearchThreadStarts).empty(); },
                        std::chrono::seconds(20)));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the request is on the wire
    const auto abortedAt = Clock::now();
    manager.AbortTasks(kTaskSearch | kTaskDownload);
    ASSERT_TRUE(WaitFor([&] { return manager.RunningTasks() == 0; }, std::chrono::seconds(5)));
    // Ending within one second shows that the abort did not wait for the stalled request to
    // finish.
    EXPECT_LT(Clock::now() - abortedAt, std::chrono::milliseconds(1000));
    EXPECT_EQ(host.Reports(SubtitleMessages::kSearchTaskDone).at(0).wParam, 1u);
    // The transfer is cancelled too; the thread that waited for it lists nothing.
    ASSERT_TRUE(WaitFor([&] { return manager.RunningThreads() == 0; }, std::chrono::seconds(5)));
    // Every thread that ends after the abort is expected to report wParam 3 and zero results.
    for (const Report& r : host.Reports(SubtitleMessages::kSearchThreadDone)) {
        EXPECT_EQ(r.wParam, 3u);
        EXPECT_EQ(r.lParam, 0);
    }
    // The log shows that the request reached the fake, so the abort ended a live transfer. The
    // path checked depends on the mode.
    EXPECT_NE(service.Log().find(mode == "rest" ? "/api/v1/subtitles" : "SearchSubtitles"), std::string::npos);
    // Clearing the key files keeps later tests from using the folder removed on the next line.
    SetPasswordKeyFiles("", "");
    fs::remove_all(keyDir);
}

INSTANTIATE_TEST_SUITE_P(Services, SubtitleManagerAbortTest, ::testing::Values("xmlrpc", "rest"));

// NextResultId must give distinct values and never -1. IgnoreWordPieces splits on '|', trims the
// spaces around each piece, keeps inner spaces and drops empty pieces: " a |  | b c|" gives "a"
// and "b c", and an empty string gives nothing.
TEST_F(SubtitleManagerTest, ResultIdsAreUniqueAndSkipMinusOne)
{
    const int32_t a = NextResultId();
    const int32_t b = NextResultId();
    EXPECT_NE(a, b);
    EXPECT_NE(a, -1);
    EXPECT_EQ(IgnoreWordPieces(" a |  | b c|"), (std::vector<std::string>{"a", "b c"}));
    EXPECT_TRUE(IgnoreWordPieces("").empty());
}

// A replaced search keeps reporting while its threads end; its reports carry its own number, so
// the window can tell them from the new search's.
TEST_F(SubtitleManagerTest, ReportsCarryTheNumberOfTheirSearch)
{
    // The stalled fake keeps the first search's thread waiting, so it is still alive when the
    // second search replaces it.
    FakeSubtitleService service({"--mode", "xmlrpc", "--stall", "30"});
    UseService(service);
    RecordingHost host(dir + "/Subs");
    SubtitleManager manager(settings, host);
    manager.StartSearch(false, {media, ""});
    // CurrentSearch() is read right after each start, so the numbers compared below are the ones
    // each search was given.
    const uint32_t first = manager.CurrentSearch();
    ASSERT_TRUE(WaitFor([&] { return !host.Reports(SubtitleMessages::kSearchThreadStarts).empty(); },
                        std::chrono::seconds(20)));
    // Starting again while a search runs replaces it; both searches then have a thread waiting on
    // the fake.
    manager.StartSearch(false, {media, ""});
    const uint32_t second = manager.CurrentSearch();
    EXPECT_NE(first, second);
    ASSERT_TRUE(WaitFor([&] { return host.Reports(SubtitleMessages::kSearchThreadStarts).size() == 2; },
                        std::chrono::seconds(20)));
    // One abort ends both the replaced search and the current one, which is why two task ends are
    // expected.
    manager.AbortTasks(kTaskSearch);
    ASSERT_TRUE(WaitFor([&] { return manager.RunningThreads() == 0; }, std::chrono::seconds(5)));
    const auto starts = host.Reports(SubtitleMessages::kSearchThreadStarts);
    EXPECT_EQ(starts[0].search, first);
    EXPECT_EQ(starts[1].search, second);
    const auto ends = host.Reports(SubtitleMessages::kSearchTaskDone);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0].search, first);
    EXPECT_EQ(ends[1].search, second);
    // Reset reports are expected to carry search number 0, whichever search was current when they
    // were sent.
    for (const Report& r : host.Reports(SubtitleMessages::kSearchReset)) EXPECT_EQ(r.search, 0u);
}

namespace {

// A provider whose login or download goes the way a test asks.
class ScriptedProvider : public SubtitleProvider {
public:
    // The four outcomes a test can script: LogIn fails, Download throws, Download blocks until the
    // worker is aborted, or Download returns a small subtitle.
    enum class Mode { kLoginFails, kThrows, kWaitsForAbort, kSucceeds };
    ScriptedProvider(const SubtitleSettings& settings, Mode mode) : SubtitleProvider(settings), m_mode(mode) {}

    std::string Name() const override { return "scripted"; }
    std::string HomeUrl() const override { return {}; }
    const std::set<std::string>& SupportedLanguages() override { return m_languages; }
    // No feature is supported and Search always fails, so only the download path is exercised.
    bool Supports(int) const override { return false; }
    int Search(SubtitleInfo&, const SubtitleResultSink&) override { return kSubtitleFailed; }
    int LogIn(const std::string&, const std::string&) override
    {
        return m_mode == Mode::kLoginFails ? kSubtitleFailed : 0;
    }
    // In kWaitsForAbort, Download sets downloading so the test knows the thread is inside it. It
    // then polls WorkerAborted() every 5 ms and runs afterAbort before returning kSubtitleAborted.
    int Download(SubtitleInfo& result) override
    {
        if (m_mode == Mode::kThrows) throw std::runtime_error("broken answer");
        if (m_mode == Mode::kWaitsForAbort) {
            downloading = true;
            while (!WorkerAborted()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (afterAbort) afterAbort();  // a transfer that takes its time to end
            return kSubtitleAborted;
        }
        // A one-cue SRT body, enough for a successful download with data to save.
        result.data = "1\n00:00:00,000 --> 00:00:01,000\nHi\n";
        return kSubtitleDone;
    }

    // Written by the download thread and polled by the test thread, hence atomic.
    std::atomic<bool> downloading{false};
    // Set by the test to delay the aborted download's return until the manager's tasks have ended.
    std::function<void()> afterAbort;

private:
    Mode m_mode;
    // Matches the language the test gives the result.
    std::set<std::string> m_languages{"en"};
};

}  // namespace

// Guards against a chosen download that ends without a report, leaving its row "Downloading".
TEST_F(SubtitleManagerTest, EveryChosenDownloadEndsWithExactlyOneReport)
{
    using Mode = ScriptedProvider::Mode;
    // One scripted outcome; every case must end with exactly one failure or completion report.
    struct Case {
        const char* name;
        Mode mode;
        bool connected;
        int failed;  // reports 4030 expected (the rest: 4027)
    };
    const Case cases[] = {
        {"login failure", Mode::kLoginFails, true, 1}, {"exception", Mode::kThrows, true, 1},
        {"no connection", Mode::kSucceeds, false, 1},  {"abort", Mode::kWaitsForAbort, true, 1},
        {"success", Mode::kSucceeds, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The probe answers with this case's connected flag; only the "no connection" case reports
        // none.
        SetInternetConnectivityProbe([&] { return c.connected; });
        RecordingHost host(dir + "/Subs");
        {
            SubtitleManager manager(settings, host);
            // The result carries its provider, which is what the manager downloads through.
            auto provider = std::make_shared<ScriptedProvider>(settings, c.mode);
            SubtitleInfo result;
            result.id = NextResultId();
            result.languageCode = "en";
            result.fileName = "Movie.srt";
            result.provider = provider;
            // Only the abort case calls this. It keeps the download thread running until the task
            // count reaches zero, so that download's report arrives after its task has already
            // ended.
            provider->afterAbort = [&] {
                WaitFor([&] { return manager.RunningTasks() == 0; }, std::chrono::seconds(10));
            };
            manager.StartDownload(result);
            // The abort comes only once Download is running, so it hits a transfer in progress
            // rather than one not yet started.
            if (c.mode == Mode::kWaitsForAbort) {
                ASSERT_TRUE(WaitFor([&] { return provider->downloading.load(); }, std::chrono::seconds(10)));
                manager.AbortTasks(kTaskSearch | kTaskDownload);
            }
            // Waiting for tasks alone would miss the abort case, whose thread outlives its task
            // while afterAbort runs. Threads must reach zero too before the reports are counted.
            ASSERT_TRUE(WaitFor([&] { return manager.RunningTasks() == 0 && manager.RunningThreads() == 0; },
                                std::chrono::seconds(10)));
        }
        const auto failed = host.Reports(SubtitleMessages::kDownloadFailed);
        const auto done = host.Reports(SubtitleMessages::kDownloadDone);
        EXPECT_EQ(failed.size(), static_cast<std::size_t>(c.failed));
        // Whatever the outcome, the reports of both kinds add up to exactly one.
        EXPECT_EQ(failed.size() + done.size(), 1u);
        for (const Report& r : failed) EXPECT_EQ(r.language, "en");
    }
}

// Guards against the task reading the done table while a thread of its aborted automatic search is
// still marking the language it has just saved (a data race; the task then asked to show the window).
TEST_F(SubtitleManagerTest, AnAbortedAutomaticSearchReadsTheDoneTableAfterItsLastSave)
{
    // The fake offers only English and English is preferred, so the automatic search has a single
    // language to save.
    FakeSubtitleService service({"--mode", "xmlrpc", "--languages", "en"});
    UseService(service);
    settings.SetString(kLanguagePreferenceSubs, "en");
    RecordingHost host(dir + "/Subs");
    std::atomic<bool> saving{false}, aborted{false};
    // The hook holds the saving thread inside Send until the abort has been requested. It then
    // lets the task wake before the save is recorded.
    host.beforeSave = [&] {
        saving = true;
        while (!aborted) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the task has woken meanwhile
    };
    SubtitleManager manager(settings, host);
    manager.StartSearch(true, {media, ""});
    // The abort must come while a save is in progress, which is the window this test is about.
    ASSERT_TRUE(WaitFor([&] { return saving.load(); }, std::chrono::seconds(20)));
    manager.AbortTasks(kTaskSearch | kTaskDownload);
    // The save is released only after AbortTasks has returned, so it finishes under an aborted
    // search.
    aborted = true;
    ASSERT_TRUE(WaitFor([&] { return manager.RunningTasks() == 0 && manager.RunningThreads() == 0; },
                        std::chrono::seconds(20)));
    // The held save still completes and writes its file after the abort.
    EXPECT_EQ(host.saved.size(), 1u);
    const auto ends = host.Reports(SubtitleMessages::kSearchTaskDone);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].wParam, 1u);
    EXPECT_EQ(ends[0].lParam, 0);  // a subtitle was saved: nothing to show
}
