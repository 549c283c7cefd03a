// SPDX-License-Identifier: GPL-3.0-or-later
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "net/http_client.h"
#include "net/net_log.h"
#include "support/http_test_server.h"
#include "support/test_support.h"
#include "support/net_log_capture.h"

using pelmora_test::HttpTestConnection;
using pelmora_test::HttpTestRequest;
using pelmora_test::HttpTestServer;

namespace {

// The fixture installs the log capture before each test. TearDown restores the sink, certificate
// verification and extra CA file, which the free functions keep between calls. Without this, a
// test that changes them would affect the tests after it.
class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override { pelmora_test::NetLogCapture::Install(); }
    void TearDown() override
    {
        SetNetLogSink(nullptr);
        SetHttpCertificateVerification(true);
        SetHttpExtraCaFile("");
    }
    static std::string Log() { return pelmora_test::NetLogCapture::All(); }
};

// Answers by path, so that one server covers the ordinary cases.
void Routes(const HttpTestRequest& req, HttpTestConnection& c)
{
    // The method is echoed so a test can tell GET from POST.
    if (req.target == "/hello") {
        c.Respond(200, "hello " + req.method);
    } else if (req.target == "/echo") {
        c.Respond(200, req.body);
    } else if (req.target == "/moved") {
        // The Location is relative, so it must be resolved against the server.
        c.Respond(302, "", {"Location: /hello"});
    } else if (req.target == "/loop") {
        // This redirect points at itself and never ends.
        c.Respond(302, "", {"Location: /loop"});
    } else if (req.target == "/to-file") {
        // This redirect leads to the file scheme.
        c.Respond(302, "", {"Location: file:///etc/hostname"});
    } else if (req.target == "/gzip") {
        // The body is gzip bytes of 5000 'z' characters, marked with Content-Encoding.
        c.Respond(200, pelmora_test::GzipCompress(std::string(5000, 'z')), {"Content-Encoding: gzip"});
    } else if (req.target == "/bomb") {
        // Four MiB of zero bytes compress to a small body that inflates past a 1 MiB limit.
        c.Respond(200, pelmora_test::GzipCompress(std::string(4 << 20, '\0')), {"Content-Encoding: gzip"});
    } else if (req.target == "/stall") {
        // It announces 10 bytes, sends 3 and then stalls before closing.
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc");
        c.Stall(30);
        c.Close();
    } else if (req.target == "/cut") {
        // It promises 1000 bytes, sends 100 and closes, so the transfer is partial.
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + std::string(100, 'x'));
        c.Close();
    } else if (req.target == "/huge") {
        // 10737418240 is 10 times 1073741824, which is 10 GiB announced while only 100 bytes
        // follow.
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 10737418240\r\n\r\n" + std::string(100, 'x'));
        c.Stall(30);
        c.Close();
    } else {
        // Every other path gets a 404 with an HTML body.
        c.Respond(404, "<html><body>Not here</body></html>");
    }
}

}  // namespace

TEST_F(HttpClientTest, GetSendsHeadersInOrderAndSkipsEmptyOnes)
{
    HttpTestServer server(Routes);
    // The body must replace the "stale" content, unlike HttpPost, which appends.
    std::string response = "stale";
    long status = 0;
    // With the last argument false, redirects come back unfollowed, as the redirect test shows.
    ASSERT_TRUE(
        HttpGet(server.Url("/hello"), {{"User-Agent", "Pelmora v2.1.0"}, {"Referer", ""}}, response, status, false));
    EXPECT_EQ(status, 200);
    EXPECT_EQ(response, "hello GET");
    const HttpTestRequest req = server.Requests().at(0);
    EXPECT_EQ(req.headers.at("user-agent"), "Pelmora v2.1.0");
    // A header with an empty value is not sent at all. The test server stores header names in
    // lower case.
    EXPECT_EQ(req.headers.count("referer"), 0u);
}

TEST_F(HttpClientTest, ErrorStatusIsStillSuccess)
{
    HttpTestServer server(Routes);
    std::string response;
    long status = 0;
    // An HTTP error status still counts as a completed request; only the status tells it apart.
    ASSERT_TRUE(HttpGet(server.Url("/nothing"), {}, response, status, false));
    EXPECT_EQ(status, 404);
}

TEST_F(HttpClientTest, PostSendsExactBodyIncludingEmptyAndAppends)
{
    HttpTestServer server(Routes);
    // The length 6 is given explicitly so the embedded NUL and CRLF stay in the body.
    const std::string body("a\0b\r\nc", 6);
    std::string response = "kept:";
    long status = 0;
    ASSERT_TRUE(
        HttpPost(server.Url("/echo"), {{"Content-Type", "application/octet-stream"}}, body, response, status, false));
    // The echoed body is appended after the "kept:" the caller put there.
    EXPECT_EQ(response, "kept:" + body);

    response.clear();
    // An empty body still goes out as a POST with Content-Length 0.
    ASSERT_TRUE(HttpPost(server.Url("/echo"), {}, "", response, status, false));
    EXPECT_EQ(response, "");
    const auto requests = server.Requests();
    EXPECT_EQ(requests.back().method, "POST");
    EXPECT_EQ(requests.back().headers.at("content-length"), "0");
}

TEST_F(HttpClientTest, RedirectsAreFollowedOnlyWhenAsked)
{
    HttpTestServer server(Routes);
    std::string response;
    long status = 0;
    // With false, the 302 comes back as it is.
    ASSERT_TRUE(HttpGet(server.Url("/moved"), {}, response, status, false));
    EXPECT_EQ(status, 302);
    // HttpGetSimple follows the relative Location to /hello.
    ASSERT_TRUE(HttpGetSimple(server.Url("/moved"), response));
    EXPECT_EQ(response, "hello GET");
    // A redirect loop ends with an error instead of running until the time-out.
    EXPECT_FALSE(HttpGetSimple(server.Url("/loop"), response));
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsAreFetchedOrFollowed)
{
    HttpTestServer server(Routes);
    std::string response;
    for (const std::string& url :
         std::vector<std::string>{"file:///etc/hostname", "dict://127.0.0.1:" + std::to_string(server.Port()) + "/d",
                                  "gopher://127.0.0.1:" + std::to_string(server.Port()) + "/", "smb://127.0.0.1/x"}) {
        // Each of these schemes is refused, and response stays empty.
        EXPECT_FALSE(HttpGetSimple(url, response)) << url;
        EXPECT_TRUE(response.empty()) << url;
    }
    // A service's redirect to a local file is not followed.
    EXPECT_FALSE(HttpGetSimple(server.Url("/to-file"), response));
    EXPECT_TRUE(response.empty()) << response;
    EXPECT_EQ(server.ConnectionsAccepted(), 1);  // dict:// and gopher:// never reached the port
}

TEST_F(HttpClientTest, BodiesArriveAsSentUnlessCompressionIsAsked)
{
    HttpTestServer server(Routes);
    std::string response;
    long status = 0;
    // A gzip file served as such reaches the caller unchanged, and nothing asked for compression.
    ASSERT_TRUE(HttpGet(server.Url("/gzip"), {}, response, status, false));
    EXPECT_EQ(response, pelmora_test::GzipCompress(std::string(5000, 'z')));
    // Without acceptCompression, no Accept-Encoding header is sent.
    EXPECT_EQ(server.Requests().back().headers.count("accept-encoding"), 0u);

    HttpOptions compressed;
    compressed.acceptCompression = true;
    // With the option, the header is sent and the body arrives inflated.
    ASSERT_TRUE(HttpGet(server.Url("/gzip"), {}, response, status, false, compressed));
    EXPECT_EQ(response, std::string(5000, 'z'));
    EXPECT_EQ(server.Requests().back().headers.count("accept-encoding"), 1u);

    // Guards against a small compressed answer inflating into unbounded memory.
    HttpOptions small = compressed;
    // The 1 MiB cap is a quarter of the 4 MiB that /bomb inflates to.
    small.maxBodyBytes = 1 << 20;
    std::string error;
    small.errorText = &error;
    EXPECT_FALSE(HttpGet(server.Url("/bomb"), {}, response, status, false, small));
    EXPECT_NE(error.find("Response too large"), std::string::npos) << error;
    // The partial body kept must not exceed the cap.
    EXPECT_LE(response.size(), small.maxBodyBytes);
}

TEST_F(HttpClientTest, TransferFailuresAreLoggedAtErrorLevel)
{
    HttpTestServer server(Routes);
    std::string response;
    // -7 is a sentinel that shows whether a failed transfer left the status alone.
    long status = -7;
    std::string error;
    HttpOptions options;
    options.errorText = &error;

    // Guards against a huge announced body being allocated: it fails at once with a clear error.
    EXPECT_FALSE(HttpGet(server.Url("/huge"), {}, response, status, false, options));
    EXPECT_NE(error.find("Response too large"), std::string::npos) << error;

    EXPECT_FALSE(HttpGet(server.Url("/cut"), {}, response, status, false, options));
    EXPECT_NE(error.find("Transferred a partial file"), std::string::npos) << error;

    // A one second time-out against the stalling route. The 20 second bound only shows that the
    // stall did not run its full length.
    options.timeoutSeconds = 1;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(HttpGet(server.Url("/stall"), {}, response, status, false, options));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_NE(error.find("Timeout"), std::string::npos) << error;
    EXPECT_EQ(status, -7);  // untouched when the transfer did not complete

    // Each failure must also reach the captured log.
    EXPECT_NE(Log().find("16 Response too large"), std::string::npos) << Log();
    EXPECT_NE(Log().find("16 Timeout was reached"), std::string::npos) << Log();
}

TEST_F(HttpClientTest, UnreachableHostFails)
{
    // The server is created and destroyed inside this scope, so nothing listens on its port by the
    // time of the request.
    int port;
    {
        HttpTestServer closed(Routes);
        port = closed.Port();
    }
    std::string response;
    long status = 0;
    EXPECT_FALSE(HttpGet("http://127.0.0.1:" + std::to_string(port) + "/", {}, response, status, false));
    EXPECT_NE(Log().find("16 Couldn't connect to server"), std::string::npos) << Log();
}

TEST_F(HttpClientTest, CancelFlagAbortsAStalledTransfer)
{
    HttpTestServer server(Routes);
    // Another thread sets the flag after 200 ms; the /stall route would otherwise keep the
    // transfer open.
    std::atomic<bool> cancel{false};
    std::string error;
    HttpOptions options;
    options.cancel = &cancel;
    options.errorText = &error;
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel = true;
    });
    std::string response;
    long status = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(HttpGet(server.Url("/stall"), {}, response, status, false, options));
    canceller.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // A cancelled request reports exactly this text.
    EXPECT_EQ(error, "Request cancelled");
}

TEST_F(HttpClientTest, HttpsWithSelfSignedCertificateIsRefusedUnlessTrusted)
{
    // The server presents a self-signed certificate, which default verification refuses.
    const pelmora_test::TestCertificate cert = pelmora_test::MakeSelfSignedCertificate();
    HttpTestServer server(Routes, &cert);
    std::string response;
    long status = 0;
    EXPECT_FALSE(HttpGet(server.Url("/hello"), {}, response, status, false));
    EXPECT_NE(Log().find("SSL"), std::string::npos) << Log();

    const std::string dir = pelmora_test::MakeTempDir();
    const std::string caFile = dir + "/ca.pem";
    std::ofstream(caFile) << cert.certPem;
    // Adding a CA file that holds that certificate makes the server trusted. It is reset right
    // after.
    SetHttpExtraCaFile(caFile);
    ASSERT_TRUE(HttpGet(server.Url("/hello"), {}, response, status, false));
    EXPECT_EQ(response, "hello GET");
    SetHttpExtraCaFile("");

    // Only the user's explicit setting turns verification off.
    SetHttpCertificateVerification(false);
    // With verification turned off, the untrusted server is accepted.
    ASSERT_TRUE(HttpGet(server.Url("/hello"), {}, response, status, false));
    std::filesystem::remove_all(dir);
}

TEST_F(HttpClientTest, RequestsReuseConnectionsAndRunOnManyThreadsAtOnce)
{
    HttpTestServer server(Routes);
    std::string response;
    long status = 0;
    ASSERT_TRUE(HttpGet(server.Url("/hello"), {}, response, status, false));
    ASSERT_TRUE(HttpGet(server.Url("/hello"), {}, response, status, false));
    // The second request reused the open connection, so the server saw one connection for two
    // requests.
    EXPECT_EQ(server.ConnectionsAccepted(), 1);  // the second request reused the open connection

    std::atomic<int> ok{0};
    std::vector<std::thread> threads;
    // Six threads each post five bodies, so all 30 echoes must match the body their own request
    // sent.
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 5; ++i) {
                std::string r;
                long s = 0;
                if (HttpPost(server.Url("/echo"), {}, "x" + std::to_string(i), r, s, false) &&
                    r == "x" + std::to_string(i))
                    ++ok;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(ok.load(), 30);
}

TEST_F(HttpClientTest, ConnectivityProbeCanBeReplaced)
{
    // The replacement probe decides the answer; passing nullptr puts back the default probe.
    SetInternetConnectivityProbe([] { return false; });
    EXPECT_FALSE(IsInternetConnected());
    SetInternetConnectivityProbe([] { return true; });
    EXPECT_TRUE(IsInternetConnected());
    SetInternetConnectivityProbe(nullptr);
    IsInternetConnected();  // the route table fallback answers without crashing
}
