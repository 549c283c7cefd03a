// SPDX-License-Identifier: GPL-3.0-or-later
// The background metadata scan: fills titles and durations on worker threads, never blocks the
// caller, and stops promptly when the list is cleared or destroyed.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "fake_playlist_host.h"
#include "wav_fixture.h"
#include "playlist/play_list.h"
#include "support/test_support.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit)
{
    const auto end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Accepts connections on 127.0.0.1 and never answers, so a reader waits until it gives up.
class SilentServer {
public:
    SilentServer()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_fd, 16);
        socklen_t len = sizeof addr;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
    }
    ~SilentServer() { ::close(m_fd); }  // pending connections are refused or reset with it
    std::string Url(int n) const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + "/stream" + std::to_string(n);
    }

private:
    int m_fd;
    int m_port;
};

}  // namespace

TEST(MetadataScanTest, FillsTitlesAndDurationsOfManyFiles)
{
    const std::string dir = pelmora_test::MakeTempDir();
    constexpr int kFiles = 200;
    FakePlaylistHost host;
    CPlayList list(&host);
    for (int i = 0; i < kFiles; ++i) {
        const std::string path = dir + "/f" + std::to_string(i) + ".wav";
        wav_fixture::WriteWav(path, "Title " + std::to_string(i), 800 * (1 + i % 5));
        list.AddItem(CPlayListItem::ForLocation(path));
    }
    list.AddItem(CPlayListItem::ForLocation(dir + "/missing.wav"));  // skipped, stays visited
    list.StartMetadataScan();
    // Both cores: one worker per core, two at most.
    const int cores = static_cast<int>(std::min(2u, std::max(1u, std::thread::hardware_concurrency())));
    EXPECT_EQ(list.ScanWorkerCount(), cores);
    EXPECT_TRUE(WaitFor([&] { return host.metadataUpdates.load() >= kFiles; }, std::chrono::seconds(120)));
    list.StopMetadataScan();
    EXPECT_EQ(host.metadataUpdates.load(), kFiles);
    for (int i = 0; i < kFiles; ++i) {
        const CPlayListItem item = list.ItemAt(i);
        EXPECT_EQ(item.Title(), "Title " + std::to_string(i));
        EXPECT_EQ(item.Duration(), 100'000 * (1 + i % 5)) << i;
        EXPECT_TRUE(item.IsMetadataRead());
    }
    EXPECT_TRUE(list.ItemAt(kFiles).IsMetadataRead());
    EXPECT_EQ(list.ItemAt(kFiles).Title(), "missing.wav");
    EXPECT_GE(host.workerThreads.size(), 1u);
    EXPECT_LE(host.workerThreads.size(), static_cast<size_t>(cores));

    // Visited entries are not read again.
    host.metadataUpdates = 0;
    list.StartMetadataScan();
    list.StopMetadataScan();
    EXPECT_EQ(host.metadataUpdates.load(), 0);
    fs::remove_all(dir);
}

TEST(MetadataScanTest, NetworkEntriesOnlyWhenAsked)
{
    SilentServer server;
    FakePlaylistHost host;
    CPlayList list(&host);
    list.AddItem(CPlayListItem::ForLocation(server.Url(0)));
    list.StartMetadataScan();
    // With the setting off the entry is only marked: nothing waits on the server.
    EXPECT_TRUE(WaitFor([&] { return list.ItemAt(0).IsMetadataRead(); }, std::chrono::seconds(30)));
    list.StopMetadataScan();
    EXPECT_EQ(host.metadataUpdates.load(), 0);
}

TEST(MetadataScanTest, NeverBlocksAndStopsPromptlyOnClearAndExit)
{
    SilentServer server;
    FakePlaylistHost host;
    auto owned = std::make_unique<CPlayList>(&host);
    CPlayList& list = *owned;
    {
        PlaylistSettings settings;
        settings.searchForNetworkMetadata = true;
        list.SetSettings(settings);
        for (int i = 0; i < 4; ++i) list.AddItem(CPlayListItem::ForLocation(server.Url(i)));

        auto start = Clock::now();
        list.StartMetadataScan();  // the workers now wait on a server that never answers
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(list.IsScanRunning());

        // Regression: a read cut short by a stop left its entry marked as visited, so it never got
        // its metadata (every batch that adds or moves entries stops the scan).
        list.StopMetadataScan();
        EXPECT_FALSE(list.ItemAt(0).IsMetadataRead());
        list.StartMetadataScan();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));

        start = Clock::now();
        list.ClearAll();
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
        EXPECT_FALSE(list.IsScanRunning());
        EXPECT_EQ(list.DisplayedCount(), 0);

        for (int i = 0; i < 4; ++i) list.AddItem(CPlayListItem::ForLocation(server.Url(10 + i)));
        list.StartMetadataScan();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        start = Clock::now();
        owned.reset();  // the destructor stops the scan: the program's exit
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    }
    EXPECT_EQ(host.metadataUpdates.load(), 0);
}

TEST(MetadataScanTest, SpecialFilesAreNotOpened)
{
    // A FIFO would block open() itself, out of reach of the interrupt callback.
    const std::string dir = pelmora_test::MakeTempDir();
    const std::string fifo = dir + "/pipe.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    FakePlaylistHost host;
    CPlayList list(&host);
    list.AddItem(CPlayListItem::ForLocation(fifo));
    list.StartMetadataScan();
    EXPECT_TRUE(WaitFor([&] { return list.ItemAt(0).IsMetadataRead(); }, std::chrono::seconds(30)));
    list.StopMetadataScan();
    EXPECT_EQ(host.metadataUpdates.load(), 0);
    fs::remove_all(dir);
}

// Regression: sorting and deleting changed the list while the scan wrote entries by index, giving
// entries the titles of others (or writes past the end). Each entry must get its own file's title.
TEST(MetadataScanTest, SortingAndDeletingDuringTheScanKeepEntriesTheirOwnMetadata)
{
    const std::string dir = pelmora_test::MakeTempDir();
    FakePlaylistHost host;
    CPlayList list(&host);
    for (int i = 0; i < 120; ++i) {
        const std::string name = "n" + std::to_string(i);
        wav_fixture::WriteWav(dir + "/" + name + ".wav", name, 400);
        list.AddItem(CPlayListItem::ForLocation(dir + "/" + name + ".wav"));
    }
    list.StartMetadataScan();
    for (int round = 0; round < 10; ++round) {
        list.SortByColumn(CPlayList::kColumnTitle, round % 2 == 0);
        list.RemoveRows({0, 5});
        list.MoveRowsTo({1, 2, 3}, list.DisplayedCount() - 1);
    }
    EXPECT_TRUE(WaitFor(
        [&] {
            for (int i = 0; i < list.DisplayedCount(); ++i) {
                if (list.ItemAt(i).Duration() == 0) return false;
            }
            return true;
        },
        std::chrono::seconds(60)));
    list.StopMetadataScan();
    EXPECT_EQ(list.DisplayedCount(), 100);
    for (int i = 0; i < list.DisplayedCount(); ++i) {
        const CPlayListItem item = list.ItemAt(i);
        EXPECT_EQ(dir + "/" + item.Title() + ".wav", item.Location());
    }
    fs::remove_all(dir);
}

TEST(MetadataScanTest, AHeldScanWaitsAndTheReleaseReadsEveryEntry)
{
    const std::string dir = pelmora_test::MakeTempDir();
    constexpr int kFiles = 20;
    FakePlaylistHost host;
    CPlayList list(&host);
    for (int i = 0; i < kFiles; ++i) {
        const std::string path = dir + "/f" + std::to_string(i) + ".wav";
        wav_fixture::WriteWav(path, "Title " + std::to_string(i), 800);
        list.AddItem(CPlayListItem::ForLocation(path));
    }
    // Held before the scan is asked for: nothing runs.
    list.HoldMetadataScan();
    list.StartMetadataScan();
    EXPECT_FALSE(list.IsScanRunning());
    EXPECT_EQ(host.metadataUpdates.load(), 0);
    list.ReleaseMetadataScan();
    EXPECT_FALSE(list.IsScanHeld());
    EXPECT_TRUE(WaitFor([&] { return host.metadataUpdates.load() >= kFiles; }, std::chrono::seconds(60)));
    list.StopMetadataScan();

    // Held while running: the scan stops, and the release finishes it with no entry left unread.
    for (int i = 0; i < kFiles; ++i) {
        const std::string path = dir + "/g" + std::to_string(i) + ".wav";
        wav_fixture::WriteWav(path, "Second " + std::to_string(i), 800);
        list.AddItem(CPlayListItem::ForLocation(path));
    }
    list.StartMetadataScan();
    list.HoldMetadataScan();
    EXPECT_FALSE(list.IsScanRunning());
    list.ReleaseMetadataScan();
    EXPECT_TRUE(WaitFor([&] { return host.metadataUpdates.load() >= 2 * kFiles; }, std::chrono::seconds(60)));
    list.StopMetadataScan();
    for (int i = 0; i < 2 * kFiles; ++i) EXPECT_EQ(list.ItemAt(i).Duration(), 100'000) << i;
    // A release without a hold starts nothing.
    list.ReleaseMetadataScan();
    EXPECT_FALSE(list.IsScanRunning());
    fs::remove_all(dir);
}
