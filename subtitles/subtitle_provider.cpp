// SPDX-License-Identifier: GPL-3.0-or-later
#include "subtitles/subtitle_provider.h"

#include <algorithm>

#include "net/http_client.h"
#include "net/net_log.h"
#include "subtitles/password_protection.h"
#include "subtitles/subtitle_languages.h"

namespace {

constexpr char kProgramVersion[] = "2.1.0";

thread_local const std::atomic<bool>* t_workerAbort = nullptr;

}  // namespace

void SetWorkerAbortFlag(const std::atomic<bool>* flag)
{
    t_workerAbort = flag;
}

const std::atomic<bool>* WorkerAbortFlag()
{
    return t_workerAbort;
}

bool WorkerAborted()
{
    return t_workerAbort && t_workerAbort->load();
}

const std::set<std::string>& OnceLanguageSet::Get(const std::function<void(std::set<std::string>&)>& build)
{
    std::lock_guard lock(m_mutex);
    if (m_built) return m_languages;
    try {
        build(m_languages);
    } catch (const LanguageDownloadException& e) {
        // An aborted request says nothing about the service: the list is asked for again next
        // time instead of staying empty for the whole session.
        if (WorkerAborted()) {
            m_languages.clear();
            throw;
        }
        NetLog(kNetLogWarning, e.what());
    }
    m_built = true;
    return m_languages;
}

bool SubtitleProvider::NeedsLogin()
{
    return (LoginState() & (kLoggedInAnonymously | kLoggedInWithUser)) == 0;
}

int SubtitleProvider::LogIn(const std::string&, const std::string&)
{
    return 0;
}

void SubtitleProvider::Close()
{
    std::lock_guard login(m_loginLock);  // not in the middle of a login
    std::lock_guard lock(m_sessionLock);
    LogOut();
}

int SubtitleProvider::LogOut()
{
    SetLoginState(kNotLoggedIn);
    return 1;
}

int SubtitleProvider::ComputeHash(SubtitleInfo&)
{
    return 0;
}

int SubtitleProvider::Upload(SubtitleInfo&)
{
    return 0;
}

std::string SubtitleProvider::UserAgent() const
{
    return std::string("Pelmora v") + kProgramVersion;
}

bool SubtitleProvider::EnsureLoggedIn()
{
    // One login at a time: a second worker waits for the first login instead of logging in beside
    // it and overwriting its session. The session lock is taken only around the state, never over
    // the network, so the user interface reads the user name and the state meanwhile.
    std::lock_guard login(m_loginLock);
    if (NeedsLogin()) {
        const std::string user = UserName();
        const int result = LogIn(user, GetPassword(true));
        if (result == 1)
            SetLoginState(user.empty() ? kLoggedInAnonymously : kLoggedInWithUser);
        else if (result == 0)
            SetLoginState(kLoggedInAnonymously);
        else
            SetLoginState(kLoginFailed);
    }
    // The state just set: asking NeedsLogin again would cost a round trip and could turn a good
    // login into a failure when that one call fails.
    return (LoginState() & (kLoggedInAnonymously | kLoggedInWithUser)) != 0;
}

bool SubtitleProvider::HasWantedLanguage()
{
    const std::vector<std::string> wanted = PreferredLanguages2(m_settings);
    if (wanted.empty()) return true;
    const std::set<std::string>& supported = SupportedLanguages();
    return std::any_of(wanted.begin(), wanted.end(), [&](const std::string& code) { return supported.count(code); });
}

int SubtitleProvider::FetchPage(const std::string& url, const std::string& referer, std::string& response,
                                bool followRedirects, std::size_t maxBytes)
{
    long status = 0;
    HttpOptions options;
    options.cancel = WorkerAbortFlag();
    options.maxBodyBytes = maxBytes;
    const bool ok =
        HttpGet(url, {{"User-Agent", UserAgent()}, {"Referer", referer}}, response, status, followRedirects, options);
    return ok && status == 200 ? kSubtitleDone : kSubtitleFailed;
}

std::string SubtitleProvider::GetPassword(bool decrypt) const
{
    std::string stored;
    {
        std::lock_guard lock(m_sessionLock);
        stored = m_password;
    }
    if (!decrypt) return stored;
    std::optional<std::string> plain = DecryptPassword(stored);
    if (!plain) {
        NetLog(kNetLogWarning, "The stored password of " + Name() + " cannot be read on this machine");
        return {};
    }
    return *plain;
}

void SubtitleProvider::SetPassword(const std::string& text, bool encrypt)
{
    std::string stored = text;
    if (encrypt) {
        std::optional<std::string> protectedText = EncryptPassword(text);
        if (!protectedText) {
            NetLog(kNetLogError, "The password of " + Name() + " could not be protected and was not stored");
            return;
        }
        stored = std::move(*protectedText);
    }
    std::lock_guard lock(m_sessionLock);
    m_password = std::move(stored);
}

std::string SubtitleProvider::UserName() const
{
    std::lock_guard lock(m_sessionLock);
    return m_userName;
}

void SubtitleProvider::SetUserName(const std::string& user)
{
    std::lock_guard lock(m_sessionLock);
    m_userName = user;
}

unsigned char SubtitleProvider::LoginState() const
{
    std::lock_guard lock(m_sessionLock);
    return m_loginState;
}

void SubtitleProvider::SetLoginState(unsigned char state)
{
    std::lock_guard lock(m_sessionLock);
    m_loginState = state;
}

void SubtitleProvider::SetNoticeSink(SubtitleNoticeSink sink)
{
    m_notice = std::move(sink);
}

void SubtitleProvider::Notice(const std::string& text) const
{
    NetLog(kNetLogError, text);
    if (m_notice) m_notice(text);
}
