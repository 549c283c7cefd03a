// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <string>

#include <curl/curl.h>

// The process's curl share handle: the DNS cache and the TLS sessions every request reuses. libcurl
// cannot share one connection cache between threads that run transfers at once, so open
// connections stay with the easy handle of each thread (see CURLWrapper).
class CURLShareConnection {
public:
    // Created on first use (thread-safe), destroyed at process exit.
    static CURLShareConnection& Instance();

    CURLSH* Handle() const { return m_share; }

    CURLShareConnection(const CURLShareConnection&) = delete;
    CURLShareConnection& operator=(const CURLShareConnection&) = delete;

private:
    CURLShareConnection();
    ~CURLShareConnection();

    static void Lock(CURL* handle, curl_lock_data data, curl_lock_access access, void* user);
    static void Unlock(CURL* handle, curl_lock_data data, void* user);

    CURLSH* m_share = nullptr;
    // One per kind of shared data libcurl names (curl_lock_data 0 to 6): each guards that kind
    // (connection cache, DNS, ...) between the threads that use the share handle.
    std::array<std::mutex, 7> m_locks;
};

// One easy handle and its header list, used for one request. The handle is the calling thread's:
// reset and reused by its next request, so that request finds the connections this one left open;
// it is freed when the thread ends (a second wrapper alive on the same thread gets its own handle).
class CURLWrapper {
public:
    explicit CURLWrapper(bool shareConnections);
    ~CURLWrapper();
    CURLWrapper(const CURLWrapper&) = delete;
    CURLWrapper& operator=(const CURLWrapper&) = delete;

    CURL* Handle() const { return m_easy.get(); }
    void AppendHeader(const std::string& line);
    curl_slist* Headers() const { return m_headers.get(); }

    struct EasyDeleter {
        void operator()(CURL* h) const { curl_easy_cleanup(h); }
    };

private:
    struct ListDeleter {
        void operator()(curl_slist* l) const { curl_slist_free_all(l); }
    };
    // Declared first so the header list is freed before the handle that points at it.
    std::unique_ptr<CURL, EasyDeleter> m_easy;
    std::unique_ptr<curl_slist, ListDeleter> m_headers;
};
