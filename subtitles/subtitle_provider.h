// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>

#include "net/http_client.h"
#include "subtitles/subtitle_info.h"

class SubtitleSettings;

// Results of the online operations.
enum SubtitleResult { kSubtitleDone = 1, kSubtitleFailed = 2, kSubtitleAborted = 3, kSubtitleAlreadyKnown = 5 };

// Feature bits asked through Supports().
enum SubtitleFeature { kFeatureCredentials = 1, kFeatureHashSearch = 2, kFeatureUpload = 4 };

// Login state values.
enum SubtitleLoginState : unsigned char {
    kNotLoggedIn = 0,
    kLoginFailed = 1,
    kLoggedInAnonymously = 2,  // or no login needed
    kLoggedInWithUser = 4,
};

// Thrown by SupportedLanguages implementations while building their set.
class LanguageDownloadException : public std::exception {
public:
    explicit LanguageDownloadException(std::string message) : m_message(std::move(message)) {}
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

// A service's language set, built once per process on first use (the services keep one as a static).
// A LanguageDownloadException while building leaves the set as far as it was filled, unless the
// worker was aborted: then the set stays unbuilt and the exception goes on to the caller.
class OnceLanguageSet {
public:
    const std::set<std::string>& Get(const std::function<void(std::set<std::string>&)>& build);

private:
    // Not std::call_once: an exception leaving it is not portable (some runtimes hang the next call).
    std::mutex m_mutex;
    bool m_built = false;               // guarded by m_mutex
    std::set<std::string> m_languages;  // written under m_mutex until built, read-only after
};

// Receives the results of a search one by one.
using SubtitleResultSink = std::function<void(SubtitleInfo&)>;

// The abort flag of the worker thread that calls into a provider, set by the workflow's threads, so
// a provider can stop between results and cancel a transfer in progress. Null outside a worker.
void SetWorkerAbortFlag(const std::atomic<bool>* flag);
const std::atomic<bool>* WorkerAbortFlag();
bool WorkerAborted();

// Receives failure texts meant for the user (a refused login, a used-up quota); may be called on
// any worker thread.
using SubtitleNoticeSink = std::function<void(const std::string&)>;

// One online subtitle service. Shared by several worker threads: the login state and the
// credentials are guarded by the provider's own lock.
class SubtitleProvider {
public:
    explicit SubtitleProvider(const SubtitleSettings& settings) : m_settings(settings) {}
    virtual ~SubtitleProvider() = default;

    virtual std::string Name() const = 0;
    virtual std::string HomeUrl() const = 0;
    virtual const std::set<std::string>& SupportedLanguages() = 0;
    virtual bool Supports(int features) const = 0;
    virtual int Search(SubtitleInfo& media, const SubtitleResultSink& addResult) = 0;
    virtual int Download(SubtitleInfo& result) = 0;
    virtual void Reset() {}
    // Logs out under the login lock and the session lock (an override must hold both the same way).
    virtual void Close();
    virtual bool NeedsLogin();
    // 0 no login needed, 1 logged in, 2 failed.
    virtual int LogIn(const std::string& user, const std::string& password);
    // Called with the session lock held (by Close).
    virtual int LogOut();
    // 1 when the hash field was filled, 0 when the service uses none.
    virtual int ComputeHash(SubtitleInfo& media);
    virtual int Upload(SubtitleInfo& subtitle);
    virtual std::string UserAgent() const;
    // False when the service cannot be used as configured (e.g. a missing key): it is then skipped.
    virtual bool Available() const { return true; }

    bool EnsureLoggedIn();
    bool HasWantedLanguage();
    // GET with this service's User-Agent (and Referer when not empty): 1 for status 200, else 2.
    // The calling worker's abort flag cancels the transfer; an answer over `maxBytes` fails.
    int FetchPage(const std::string& url, const std::string& referer, std::string& response, bool followRedirects,
                  std::size_t maxBytes = kHttpDefaultMaxBody);

    // The password in its stored (encrypted) form, or decrypted ("" when it cannot be decrypted).
    std::string GetPassword(bool decrypt) const;
    // Stores `text`, encrypting it first when asked (nothing is stored when encryption fails).
    void SetPassword(const std::string& text, bool encrypt);

    std::string UserName() const;
    void SetUserName(const std::string& user);
    bool SearchEnabled() const { return m_search.load(); }
    void SetSearchEnabled(bool on) { m_search.store(on); }
    bool UploadEnabled() const { return m_upload.load(); }
    void SetUploadEnabled(bool on) { m_upload.store(on); }
    unsigned char LoginState() const;

    void SetNoticeSink(SubtitleNoticeSink sink);
    // Logs `text` as an error and hands it to the notice sink.
    void Notice(const std::string& text) const;

protected:
    const SubtitleSettings& Settings() const { return m_settings; }
    // Held around a logout and copies of session data; subclasses take it for their session token.
    // A login runs without it (under the login lock), so that it may be taken inside LogIn.
    std::recursive_mutex& SessionLock() const { return m_sessionLock; }
    // Held through a login and a logout: only one of them runs at a time. Taken before the session lock.
    std::mutex& LoginLock() const { return m_loginLock; }
    void SetLoginState(unsigned char state);

private:
    const SubtitleSettings& m_settings;
    std::atomic<bool> m_search{false};
    std::atomic<bool> m_upload{false};
    // Guards the user name, the stored password, the login state and (in subclasses) the session token.
    mutable std::recursive_mutex m_sessionLock;
    mutable std::mutex m_loginLock;
    std::string m_userName;
    std::string m_password;  // stored (encrypted) form
    unsigned char m_loginState = kNotLoggedIn;
    SubtitleNoticeSink m_notice;  // set before any worker runs
};
