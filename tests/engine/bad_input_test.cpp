// SPDX-License-Identifier: GPL-3.0-or-later
// Inputs that cannot be played end with the log line and message 100, promptly and without crashing.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "engine_harness.h"
#include "support/http_test_server.h"
#include "support/test_support.h"

using namespace MediaPlayer;
using pelmora_test::EngineHarness;
using pelmora_test::Fixture;

namespace {

// A TCP listener on 127.0.0.1 that accepts connections and never answers.
class StallingServer {
public:
    StallingServer()
    {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
        listen(m_fd, 4);
        m_thread = std::thread([this] {
            while (!m_stop) {
                timeval tv{0, 50000};
                fd_set set;
                FD_ZERO(&set);
                FD_SET(m_fd, &set);
                if (select(m_fd + 1, &set, nullptr, nullptr, &tv) > 0) {
                    int c = accept(m_fd, nullptr, nullptr);
                    if (c >= 0) m_clients.push_back(c);
                }
            }
        });
    }
    ~StallingServer()
    {
        m_stop = true;
        m_thread.join();
        for (int c : m_clients) close(c);
        close(m_fd);
    }
    int port = 0;

private:
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::vector<int> m_clients;
    std::thread m_thread;
};

// A port on 127.0.0.1 that nobody listens on.
int ClosedPort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

class BadInputTest : public pelmora_test::EngineTest {
protected:
    // Opens the input and expects message 100 (argument 1, a failure result) and the log text.
    // `code`, when given, is the result message 100 must carry.
    void ExpectFailure(const std::string& input, const std::string& log_text, const PelmoraOptions& options = {},
                       int code = 0)
    {
        EngineHarness h(sdl.window);
        ASSERT_TRUE(h.Start(input, options));
        ASSERT_TRUE(h.RunUntilMessage(kMsgEnded, 20)) << input;
        EXPECT_EQ(h.Last(kMsgEnded)->arg1, 1);
        EXPECT_LT(h.Last(kMsgEnded)->arg2, 0);
        EXPECT_NE(h.Last(kMsgEnded)->arg2, AVERROR_EOF);
        if (code) {
            EXPECT_EQ(h.Last(kMsgEnded)->arg2, code) << input;
        }
        EXPECT_FALSE(h.Saw(kMsgPlaying));
        EXPECT_TRUE(pelmora_test::LogCapture::Contains(log_text)) << pelmora_test::LogCapture::All();
        auto start = std::chrono::steady_clock::now();
        h.engine.reset();
        EXPECT_LT(pelmora_test::SecondsSince(start), 1.0);
    }
};

TEST_F(BadInputTest, MissingFile)
{
    ExpectFailure(Fixture("missing.mp4"), "missing.mp4: No such file or directory");
}

TEST_F(BadInputTest, Directory)
{
    std::string dir = pelmora_test::MakeTempDir();
    ExpectFailure(dir, dir + ": ");
}

TEST_F(BadInputTest, RandomBytes)
{
    ExpectFailure(Fixture("random.bin"), "Invalid data found when processing input");
}

TEST_F(BadInputTest, TruncatedFile)
{
    ExpectFailure(Fixture("truncated.mp4"), "truncated.mp4: ");
}

// Regression: inputs whose streams open but from which nothing decodes ended as if played to the end.
TEST_F(BadInputTest, NothingPlayedIsAFailureButAnEmptyInputJustEnds)
{
    struct Case {
        const char* fixture;
        bool failure;
    };
    for (const Case& c : {Case{"header_only.avi", true}, Case{"claims_24bit.flac", true}, Case{"empty.wav", false}}) {
        SCOPED_TRACE(c.fixture);
        EngineHarness h(sdl.window);
        ASSERT_TRUE(h.Start(Fixture(c.fixture)));
        ASSERT_TRUE(h.RunUntilMessage(kMsgEnded, 20));
        EXPECT_EQ(h.Last(kMsgEnded)->arg1, 1);
        if (c.failure) {
            EXPECT_LT(h.Last(kMsgEnded)->arg2, 0);
            EXPECT_NE(h.Last(kMsgEnded)->arg2, AVERROR_EOF);
        } else {
            EXPECT_EQ(h.Last(kMsgEnded)->arg2, AVERROR_EOF);
        }
    }
}

TEST_F(BadInputTest, UnknownScheme)
{
    ExpectFailure("nosuchscheme://host/clip.mp4", "Protocol not found");
}

// Network failures carry their own code up to the window, which words them (regression: every one
// became "Invalid data found when processing input").
TEST_F(BadInputTest, ClosedPort)
{
    ExpectFailure("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/clip.mp4", "Connection refused", {},
                  AVERROR(ECONNREFUSED));
}

TEST_F(BadInputTest, MissingOnTheServer)
{
    pelmora_test::HttpTestServer server(
        [](const pelmora_test::HttpTestRequest&, pelmora_test::HttpTestConnection& c) { c.Respond(404, "gone"); });
    ExpectFailure(server.Url("/clip.mp4"), "404", {}, AVERROR_HTTP_NOT_FOUND);
}

TEST_F(BadInputTest, StallingServerTimesOut)
{
    StallingServer server;
    PelmoraOptions options;
    options.network_timeout_us = 1000000;
    auto start = std::chrono::steady_clock::now();
    ExpectFailure("http://127.0.0.1:" + std::to_string(server.port) + "/clip.mp4", "clip.mp4: ", options,
                  AVERROR(ETIMEDOUT));
    EXPECT_LT(pelmora_test::SecondsSince(start), 10.0);
}

TEST_F(BadInputTest, StalledRtspAndUdpInputsTimeOut)
{
    // Each reader gets the time-out under the name it takes (none is left over and refused), and
    // a server or sender that never answers ends the opening after it.
    StallingServer server;
    PelmoraOptions options;
    options.network_timeout_us = 1000000;
    for (const std::string& input : {"rtsp://127.0.0.1:" + std::to_string(server.port) + "/live",
                                     "udp://127.0.0.1:" + std::to_string(ClosedPort())}) {
        auto start = std::chrono::steady_clock::now();
        ExpectFailure(input, input + ": ", options);
        EXPECT_LT(pelmora_test::SecondsSince(start), 10.0) << input;
        EXPECT_FALSE(pelmora_test::LogCapture::Contains("not found")) << pelmora_test::LogCapture::All();
    }
}

TEST_F(BadInputTest, DestroyWhileWaitingOnStalledServerIsPrompt)
{
    StallingServer server;
    EngineHarness h(sdl.window);
    ASSERT_TRUE(h.Start("http://127.0.0.1:" + std::to_string(server.port) + "/clip.mp4"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto start = std::chrono::steady_clock::now();
    h.engine.reset();
    EXPECT_LT(pelmora_test::SecondsSince(start), 1.0);
}

}  // namespace
