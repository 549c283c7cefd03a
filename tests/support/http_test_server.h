// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pelmora_test {

struct HttpTestRequest {
    std::string method;
    std::string target;                          // path and query as sent
    std::map<std::string, std::string> headers;  // names lower-cased
    std::string body;
};

// One accepted connection as the handler sees it: it may answer properly or misbehave on purpose.
class HttpTestConnection {
public:
    virtual ~HttpTestConnection() = default;
    // Raw bytes on the wire (after TLS when the server speaks HTTPS).
    virtual bool Send(const std::string& bytes) = 0;
    // A complete answer with Content-Length; extra header lines are "Name: value".
    void Respond(int status, const std::string& body, const std::vector<std::string>& headers = {});
    // Sleeps until the server stops or `seconds` pass; used by handlers that stall.
    virtual void Stall(double seconds) = 0;
    // Ends the connection after the handler returns, even when the client would keep it.
    void Close() { m_close = true; }
    bool Closing() const { return m_close; }

private:
    bool m_close = false;
};

using HttpTestHandler = std::function<void(const HttpTestRequest&, HttpTestConnection&)>;

// A self-signed certificate for 127.0.0.1 and localhost, made fresh for each test run.
struct TestCertificate {
    std::string certPem;
    std::string keyPem;
};
TestCertificate MakeSelfSignedCertificate();

// gzip form of `data` (for handlers that answer with Content-Encoding: gzip).
std::string GzipCompress(const std::string& data);

// A small HTTP/1.1 server on 127.0.0.1 (one thread per connection, keep-alive), for tests only.
class HttpTestServer {
public:
    explicit HttpTestServer(HttpTestHandler handler, const TestCertificate* tls = nullptr);
    ~HttpTestServer();  // stops and joins every thread

    int Port() const { return m_port; }
    std::string Url(const std::string& path = "/") const;
    int ConnectionsAccepted() const { return m_accepted.load(); }
    // Requests seen so far, in arrival order.
    std::vector<HttpTestRequest> Requests() const;

    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

private:
    class Connection;
    void AcceptLoop();
    void Serve(int fd);

    HttpTestHandler m_handler;
    void* m_sslContext = nullptr;  // SSL_CTX*, null for plain HTTP
    int m_listenFd = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_accepted{0};
    std::thread m_acceptThread;
    // Guards the connection threads, their sockets and the request log.
    mutable std::mutex m_lock;
    std::vector<std::thread> m_threads;
    std::vector<int> m_openFds;
    std::vector<HttpTestRequest> m_requests;
};

}  // namespace pelmora_test
