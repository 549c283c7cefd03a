#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <string>

#include <curl/curl.h>

// The process's curl share handle: every request reuses the open connections kept here.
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

// One easy handle and its header list, used for one request.
class CURLWrapper {
public:
    explicit CURLWrapper(bool shareConnections);

    CURL* Handle() const { return m_easy.get(); }
    void AppendHeader(const std::string& line);
    curl_slist* Headers() const { return m_headers.get(); }

private:
    struct EasyDeleter {
        void operator()(CURL* h) const { curl_easy_cleanup(h); }
    };
    struct ListDeleter {
        void operator()(curl_slist* l) const { curl_slist_free_all(l); }
    };
    // Declared first so the header list is freed before the handle that points at it.
    std::unique_ptr<CURL, EasyDeleter> m_easy;
    std::unique_ptr<curl_slist, ListDeleter> m_headers;
};
