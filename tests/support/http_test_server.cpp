// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/http_test_server.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <csignal>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <zlib.h>

namespace pelmora_test {

namespace {

// Only the statuses these tests send get their own phrase. Any other code gets a generic phrase,
// because clients go by the number.
std::string ReasonText(int status)
{
    switch (status) {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

std::string Lower(std::string s)
{
    // Each char is cast to unsigned char because std::tolower has undefined behaviour for negative
    // values other than EOF.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Adapts an OpenSSL free function for std::unique_ptr, so keys, certificates and BIOs are released
// on every exit, including the throws.
template <typename T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};

// The pointer refers to memory owned by the BIO, so the bytes are copied before the BIO is freed.
std::string BioText(BIO* bio)
{
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<std::size_t>(size));
}

}  // namespace

// Content-Length always equals the body size and the connection stays open, so a keep-alive client
// can find where this answer ends. Extra headers are whole lines given without their CRLF.
void HttpTestConnection::Respond(int status, const std::string& body, const std::vector<std::string>& headers)
{
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + ReasonText(status) + "\r\n";
    for (const std::string& h : headers) head += h + "\r\n";
    head += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    Send(head + body);
}

TestCertificate MakeSelfSignedCertificate()
{
    std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY, EVP_PKEY_free>> key(EVP_EC_gen("P-256"));
    std::unique_ptr<X509, Freer<X509, X509_free>> cert(X509_new());
    if (!key || !cert) throw std::runtime_error("cannot make a test key");
    // The value 2 means an X.509 v3 certificate, the version that can carry the extensions added
    // below.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    // Backdating by an hour means a client whose clock runs slightly behind still accepts the
    // certificate.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    // Using the subject as the issuer makes the certificate self-issued, and the context below
    // names it as both issuer and subject.
    X509_set_issuer_name(cert.get(), name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
    // The addresses go into subject alternative names because hostname checks match against those,
    // not against the CN.
    for (const char* ext : {"IP:127.0.0.1,DNS:localhost"}) {
        X509_EXTENSION* e = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, ext);
        X509_add_ext(cert.get(), e, -1);
        X509_EXTENSION_free(e);
    }
    X509_EXTENSION* bc = X509V3_EXT_conf_nid(nullptr, &ctx, NID_basic_constraints, "critical,CA:TRUE");
    X509_add_ext(cert.get(), bc, -1);
    X509_EXTENSION_free(bc);
    if (!X509_sign(cert.get(), key.get(), EVP_sha256())) throw std::runtime_error("cannot sign the test certificate");

    TestCertificate out;
    // Memory BIOs turn the certificate and the key into PEM text for the caller.
    std::unique_ptr<BIO, Freer<BIO, BIO_free_all>> certBio(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(certBio.get(), cert.get());
    out.certPem = BioText(certBio.get());
    std::unique_ptr<BIO, Freer<BIO, BIO_free_all>> keyBio(BIO_new(BIO_s_mem()));
    PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    out.keyPem = BioText(keyBio.get());
    return out;
}

std::string GzipCompress(const std::string& data)
{
    z_stream zs{};
    // Window bits of 15 + 16 make zlib write a gzip header and trailer instead of a raw zlib
    // stream. The level is 9.
    if (deflateInit2(&zs, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // Sizing the output from deflateBound plus some slack lets a single Z_FINISH call write the
    // whole stream.
    std::string out(deflateBound(&zs, data.size()) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    // Trims the buffer to the bytes actually produced.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// Wraps one accepted socket, over TLS when an SSL object is given. m_pending keeps bytes read past
// the end of one request, so pipelined requests are not lost.
class HttpTestServer::Connection : public HttpTestConnection {
public:
    Connection(int fd, SSL* ssl, const std::atomic<bool>& stopping) : m_fd(fd), m_ssl(ssl), m_stopping(stopping) {}

    // Writes in chunks of at most 64 KiB so each size fits in an int, and returns false at the
    // first failed write. MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE on plain sockets.
    bool Send(const std::string& bytes) override
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const int chunk = static_cast<int>(std::min<std::size_t>(bytes.size() - done, 1 << 16));
            const long n = m_ssl ? SSL_write(m_ssl, bytes.data() + done, chunk)
                                 : ::send(m_fd, bytes.data() + done, chunk, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    void Stall(double seconds) override
    {
        // Sleeps in 20 ms steps and checks m_stopping each time, so the server's destructor cuts a
        // stall short.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!m_stopping.load() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    long Receive(char* buffer, int size)
    {
        return m_ssl ? SSL_read(m_ssl, buffer, size) : ::recv(m_fd, buffer, size, 0);
    }

    // Reads one request; false at the end of the connection.
    bool ReadRequest(HttpTestRequest& request)
    {
        // Reads until the blank line that ends the head, even if this takes several reads.
        std::size_t headEnd;
        while ((headEnd = m_pending.find("\r\n\r\n")) == std::string::npos) {
            if (!Fill()) return false;
        }
        const std::string head = m_pending.substr(0, headEnd);
        m_pending.erase(0, headEnd + 4);
        std::size_t lineEnd = head.find("\r\n");
        const std::string requestLine = head.substr(0, lineEnd);
        const std::size_t sp1 = requestLine.find(' ');
        const std::size_t sp2 = requestLine.find(' ', sp1 + 1);
        request.method = requestLine.substr(0, sp1);
        request.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
        // Starts with the line after the request line. The last header line has no CRLF because
        // the head excludes its terminator. Names are lower-cased, so a repeated header keeps its
        // last value.
        while (lineEnd != std::string::npos) {
            const std::size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            const std::string line =
                head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
            const std::size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            request.headers[Lower(line.substr(0, colon))] = value;
        }
        // The 100 Continue goes out before the body is read, so a client that waits for it goes on
        // to send the body.
        if (Lower(request.headers["expect"]) == "100-continue") Send("HTTP/1.1 100 Continue\r\n\r\n");
        // Without a Content-Length the body is taken as empty.
        const std::size_t length =
            request.headers.count("content-length") ? std::stoul(request.headers["content-length"]) : 0;
        // Reads until the whole body is buffered. Anything past it stays in m_pending for the next
        // request.
        while (m_pending.size() < length) {
            if (!Fill()) return false;
        }
        request.body = m_pending.substr(0, length);
        m_pending.erase(0, length);
        return true;
    }

private:
    // Appends the result of one read. End of stream or an error returns false, and that ends
    // ReadRequest.
    bool Fill()
    {
        char buffer[16384];
        const long n = Receive(buffer, sizeof buffer);
        if (n <= 0) return false;
        m_pending.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    int m_fd;
    SSL* m_ssl;
    const std::atomic<bool>& m_stopping;
    std::string m_pending;
};

// The constructor loads the TLS context from the PEM texts when tls is given, listens on loopback,
// records the port and then starts the accept thread.
HttpTestServer::HttpTestServer(HttpTestHandler handler, const TestCertificate* tls) : m_handler(std::move(handler))
{
    // TLS writes go through plain write(): a client that hung up must not kill the test process.
    std::signal(SIGPIPE, SIG_IGN);
    if (tls) {
        SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
        std::unique_ptr<BIO, Freer<BIO, BIO_free_all>> certBio(BIO_new_mem_buf(tls->certPem.data(), -1));
        std::unique_ptr<BIO, Freer<BIO, BIO_free_all>> keyBio(BIO_new_mem_buf(tls->keyPem.data(), -1));
        std::unique_ptr<X509, Freer<X509, X509_free>> cert(PEM_read_bio_X509(certBio.get(), nullptr, nullptr, nullptr));
        std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY, EVP_PKEY_free>> key(
            PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr));
        if (!ctx || !cert || !key || SSL_CTX_use_certificate(ctx, cert.get()) != 1 ||
            SSL_CTX_use_PrivateKey(ctx, key.get()) != 1)
            throw std::runtime_error("cannot set up the test TLS context");
        m_sslContext = ctx;
    }
    // The zeroed sin_port asks the kernel for a free port, and getsockname reads back the port it
    // chose.
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (m_listenFd < 0 || ::bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(m_listenFd, 16) != 0 || ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    m_port = ntohs(addr.sin_port);
    m_acceptThread = std::thread([this] { AcceptLoop(); });
}

HttpTestServer::~HttpTestServer()
{
    // The order matters. Setting the stop flag and joining the accept thread ensures no new
    // connection threads appear. Shutting the open sockets down wakes reads that are blocked. The
    // threads are joined outside the lock because each Serve takes m_lock at its end.
    m_stopping.store(true);
    m_acceptThread.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_lock);
        for (int fd : m_openFds) ::shutdown(fd, SHUT_RDWR);
        threads.swap(m_threads);
    }
    for (std::thread& t : threads) t.join();
    ::close(m_listenFd);
    // The context is freed last, after every connection that used it has been joined.
    if (m_sslContext) SSL_CTX_free(static_cast<SSL_CTX*>(m_sslContext));
}

std::string HttpTestServer::Url(const std::string& path) const
{
    // The host is always loopback, and the scheme follows whether a TLS context was set up.
    return std::string(m_sslContext ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<HttpTestRequest> HttpTestServer::Requests() const
{
    // Returns a copy under the lock, because connection threads append to the list concurrently.
    std::lock_guard lock(m_lock);
    return m_requests;
}

void HttpTestServer::AcceptLoop()
{
    while (!m_stopping.load()) {
        pollfd pfd{m_listenFd, POLLIN, 0};
        // The 50 ms poll timeout means a raised stop flag is noticed within that time.
        if (::poll(&pfd, 1, 50) <= 0) continue;
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ++m_accepted;
        // The fd is recorded before its thread starts, so the destructor can shut it down even if
        // Serve has not yet run.
        std::lock_guard lock(m_lock);
        m_openFds.push_back(fd);
        m_threads.emplace_back([this, fd] { Serve(fd); });
    }
}

void HttpTestServer::Serve(int fd)
{
    SSL* ssl = nullptr;
    if (m_sslContext) {
        ssl = SSL_new(static_cast<SSL_CTX*>(m_sslContext));
        SSL_set_fd(ssl, fd);
        // A failed handshake closes the socket without reading any request.
        if (SSL_accept(ssl) != 1) {
            ERR_clear_error();
            SSL_free(ssl);
            ssl = nullptr;
        }
    }
    if (!m_sslContext || ssl) {
        Connection connection(fd, ssl, m_stopping);
        HttpTestRequest request;
        // Serves requests on the connection until end of stream, until the handler marks the
        // connection as closing, or until the client asks for Connection: close.
        while (!m_stopping.load() && connection.ReadRequest(request)) {
            {
                std::lock_guard lock(m_lock);
                // Each request is recorded before its handler runs, so Requests() already lists
                // one whose handler is still stalling.
                m_requests.push_back(request);
            }
            m_handler(request, connection);
            if (connection.Closing() || Lower(request.headers["connection"]) == "close") break;
            // The request is reset so that headers and body from the previous request do not carry
            // over.
            request = HttpTestRequest{};
        }
        if (ssl) {
            SSL_shutdown(ssl);
            SSL_free(ssl);
        }
    }
    // Closing and erasing under the lock means the destructor never shuts down an fd number that
    // has already been closed or reused.
    std::lock_guard lock(m_lock);
    ::close(fd);
    m_openFds.erase(std::remove(m_openFds.begin(), m_openFds.end(), fd), m_openFds.end());
}

}  // namespace pelmora_test
