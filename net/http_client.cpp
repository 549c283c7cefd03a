// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/http_client.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "net/curl_wrapper.h"
#include "net/net_log.h"

namespace {

// This is atomic because transfers read it on worker threads without taking the lock.
std::atomic<bool> g_verifyCertificates{true};

// Guards the extra CA file path and the connectivity probe, both set rarely from the UI thread.
std::mutex g_configLock;
std::string g_extraCaFile;
std::function<bool()> g_connectivityProbe;

// `received` never exceeds `limit`, which the check in WriteBody relies on.
struct BodySink {
    std::string* response;
    std::size_t limit;
    std::size_t received = 0;
    bool tooLarge = false;
};

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* sink = static_cast<BodySink*>(user);
    const std::size_t bytes = size * count;
    // The test is written as a subtraction so that received + bytes cannot overflow. With a limit
    // of 100, 90 received and a 20-byte chunk, 20 > 10 stops the transfer and the response keeps
    // its 90 bytes.
    if (bytes > sink->limit - sink->received) {
        sink->tooLarge = true;
        return 0;  // makes libcurl stop with a write error
    }
    sink->response->append(data, bytes);
    sink->received += bytes;
    return bytes;
}

// A non-zero return aborts the transfer, and curl_easy_perform then reports
// CURLE_ABORTED_BY_CALLBACK.
int CheckCancel(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* cancel = static_cast<const std::atomic<bool>*>(user);
    return cancel && cancel->load() ? 1 : 0;
}

std::string FailureText(CURLcode code, const char* errorBuffer, const BodySink& sink)
{
    // A refusal from WriteBody surfaces from libcurl as a write error, so the sink's flag is
    // checked rather than only the code; FILESIZE_EXCEEDED covers an announced size over the
    // bound.
    if (sink.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        return "Response too large: more than " + std::to_string(sink.limit) + " bytes";
    if (code == CURLE_ABORTED_BY_CALLBACK) return "Request cancelled";
    std::string text = curl_easy_strerror(code);
    if (errorBuffer[0] != '\0') text += std::string(": ") + errorBuffer;
    return text;
}

std::vector<std::string> HeaderLines(const HttpHeaders& headers)
{
    std::vector<std::string> lines;
    for (const auto& [name, value] : headers) {
        // Headers with empty values are dropped instead of being sent empty.
        if (!value.empty())
            lines.push_back(name + ": " + value);  // NOLINT(performance-inefficient-string-concatenation)
    }
    return lines;
}

HttpTransfer MakeTransfer(const std::string& url, const HttpHeaders& headers, bool followRedirects,
                          const HttpOptions& options)
{
    HttpTransfer transfer;
    transfer.url = url;
    transfer.headerLines = HeaderLines(headers);
    transfer.followRedirects = followRedirects;
    // The verification setting is captured when the transfer is built, so a later change does not
    // affect it.
    transfer.verifyCertificate = HttpCertificateVerification();
    transfer.options = options;
    return transfer;
}

bool HasDefaultRoute()
{
    std::ifstream v4("/proc/net/route");
    std::string line;
    // If the file cannot be opened, every read fails and the function falls through to the IPv6
    // table.
    std::getline(v4, line);  // column titles
    while (std::getline(v4, line)) {
        std::istringstream fields(line);
        std::string iface, destination, gateway;
        unsigned flags = 0;
        fields >> iface >> destination >> gateway >> std::hex >> flags;
        // An all-zero destination is the default route, and flag bit 1 means the route is up;
        // loopback is excluded.
        if (destination == "00000000" && (flags & 1u) && iface != "lo") return true;
    }
    std::ifstream v6("/proc/net/ipv6_route");
    while (std::getline(v6, line)) {
        std::istringstream fields(line);
        std::string destination, prefix, source, sourcePrefix, nextHop, metric, refs, use, flags, iface;
        fields >> destination >> prefix >> source >> sourcePrefix >> nextHop >> metric >> refs >> use >> flags >> iface;
        // The IPv6 table has no title line; a default route is the all-zero destination with
        // prefix length 0.
        if (prefix == "00" && destination == std::string(32, '0') && iface != "lo" &&
            (std::strtoul(flags.c_str(), nullptr, 16) & 1u))
            return true;
    }
    return false;
}

}  // namespace

void SetHttpCertificateVerification(bool verify)
{
    g_verifyCertificates.store(verify);
}

bool HttpCertificateVerification()
{
    return g_verifyCertificates.load();
}

void SetHttpExtraCaFile(const std::string& path)
{
    std::lock_guard lock(g_configLock);
    g_extraCaFile = path;
}

bool PerformHttpTransfer(const HttpTransfer& transfer, std::string& response, long& status)
{
    // Sharing gives this request the process's DNS cache and TLS sessions.
    CURLWrapper wrapper(true);
    CURL* curl = wrapper.Handle();
    if (!curl) return false;

    // This is zeroed so FailureText sees an empty message when libcurl wrote none.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    BodySink sink{&response, transfer.options.maxBodyBytes};
    // The path is copied under the lock so the transfer itself runs without holding it.
    std::string caFile;
    {
        std::lock_guard lock(g_configLock);
        caFile = g_extraCaFile;
    }

    curl_easy_setopt(curl, CURLOPT_URL, transfer.url.c_str());
    // Addresses come from services and their answers: never file://, dict://, smb:// and the like,
    // neither asked for nor reached by a redirect.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, transfer.verifyCertificate ? 1L : 0L);
    // A value of 2 also checks that the certificate names the host; with verification off both
    // checks are disabled.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, transfer.verifyCertificate ? 2L : 0L);
    if (!caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, transfer.options.timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // worker threads: no SIGALRM for DNS time-outs
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    for (const std::string& line : transfer.headerLines) wrapper.AppendHeader(line);
    // The wrapper owns the list, which stays alive until after the transfer.
    if (wrapper.Headers()) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, wrapper.Headers());
    if (transfer.post) {
        // The static empty string gives a valid pointer when no body is given; libcurl does not
        // copy POSTFIELDS, so the data must outlive the perform call.
        static const std::string kEmpty;
        const std::string& body = transfer.body ? *transfer.body : kEmpty;
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
    }
    // Bodies arrive as sent (a gzip file stays one) unless the caller asks for compressed answers,
    // which are then inflated; the body bound applies to the inflated bytes.
    if (transfer.options.acceptCompression) curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.options.maxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, transfer.followRedirects ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);  // a redirect loop ends instead of spinning to the time-out
    if (transfer.options.cancel) {
        // Progress callbacks run only when a cancel flag exists.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &CheckCancel);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, transfer.options.cancel);
    }

    const CURLcode code = curl_easy_perform(curl);
    if (code != CURLE_OK) {
        const std::string text = FailureText(code, errorBuffer, sink);
        NetLog(kNetLogError, text);
        // The failure text is both logged and handed to the caller, if the caller asked for it.
        if (transfer.options.errorText) *transfer.options.errorText = text;
        return false;
    }
    long answered = 0;
    // If the code cannot be read, `status` keeps the caller's value.
    if (curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answered) == CURLE_OK) status = answered;
    if (transfer.options.retryAfter) {
        curl_header* header = nullptr;
        // Index 0 with request -1 takes the first Retry-After of the last response in a redirect
        // chain; it becomes empty when that response has none.
        const bool found = curl_easy_header(curl, "Retry-After", 0, CURLH_HEADER, -1, &header) == CURLHE_OK;
        *transfer.options.retryAfter = found && header ? header->value : "";
    }
    return true;
}

bool HttpGet(const std::string& url, const HttpHeaders& headers, std::string& response, long& status,
             bool followRedirects, const HttpOptions& options)
{
    response.clear();
    return PerformHttpTransfer(MakeTransfer(url, headers, followRedirects, options), response, status);
}

bool HttpPost(const std::string& url, const HttpHeaders& headers, const std::string& body, std::string& response,
              long& status, bool followRedirects, const HttpOptions& options)
{
    HttpTransfer transfer = MakeTransfer(url, headers, followRedirects, options);
    transfer.post = true;
    transfer.body = &body;
    return PerformHttpTransfer(transfer, response, status);
}

bool HttpGetSimple(const std::string& url, std::string& response)
{
    long status = 0;
    // Follows redirects with default options and discards the status code.
    return HttpGet(url, {}, response, status, true);
}

void SetInternetConnectivityProbe(std::function<bool()> probe)
{
    std::lock_guard lock(g_configLock);
    g_connectivityProbe = std::move(probe);
}

bool IsInternetConnected()
{
    std::function<bool()> probe;
    {
        std::lock_guard lock(g_configLock);
        probe = g_connectivityProbe;
    }
    // The probe runs outside the lock, so a slow probe does not block a call that replaces it.
    return probe ? probe() : HasDefaultRoute();
}
