// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Request headers: name → value; a header with an empty value is not sent.
using HttpHeaders = std::map<std::string, std::string>;

// Largest body a request accepts unless its caller asks for another bound.
constexpr std::size_t kHttpDefaultMaxBody = 64u << 20;

// What a caller may change per request. The defaults are those of every online feature.
struct HttpOptions {
    long timeoutSeconds = 60;                        // whole transfer
    std::size_t maxBodyBytes = kHttpDefaultMaxBody;  // after decompression
    const std::atomic<bool>* cancel = nullptr;       // set from another thread to abort the transfer
    std::string* errorText = nullptr;                // receives the reason of a failure
    std::string* retryAfter = nullptr;               // receives the answer's Retry-After header ("" without)
    bool acceptCompression = false;                  // send Accept-Encoding and inflate the answer
};

// Certificates are verified (peer and host, system CA store) unless the user turned it off
// explicitly in the settings; the application calls this when it loads or changes that setting.
void SetHttpCertificateVerification(bool verify);
bool HttpCertificateVerification();

// A file of trusted CA certificates (PEM) used in place of the system bundle; the system CA folder
// (/etc/ssl/certs) stays trusted. "" restores the bundle.
void SetHttpExtraCaFile(const std::string& path);

// GET into `response` (emptied first); `status` receives the HTTP status when the transfer completed.
// An HTTP error status is still success: callers judge it.
bool HttpGet(const std::string& url, const HttpHeaders& headers, std::string& response, long& status,
             bool followRedirects, const HttpOptions& options = {});

// POST of `body` with its exact length; the received body is appended to `response`.
bool HttpPost(const std::string& url, const HttpHeaders& headers, const std::string& body, std::string& response,
              long& status, bool followRedirects, const HttpOptions& options = {});

// GET that follows redirects and sends no extra headers.
bool HttpGetSimple(const std::string& url, std::string& response);

// True when the computer has a way out: a registered probe (the application installs one backed by
// the system's network information) or else a default route in /proc/net/route.
bool IsInternetConnected();
void SetInternetConnectivityProbe(std::function<bool()> probe);

// One request as the helpers and the XML-RPC client make it.
struct HttpTransfer {
    std::string url;
    std::vector<std::string> headerLines;  // sent in this order
    bool post = false;
    const std::string* body = nullptr;  // POST body, sent with its exact length
    bool followRedirects = false;
    bool verifyCertificate = true;
    HttpOptions options;
};

// Performs the transfer, appending the received body to `response`. On failure the reason is
// logged at error level (and copied to options.errorText); `status` is set only on success.
bool PerformHttpTransfer(const HttpTransfer& transfer, std::string& response, long& status);
