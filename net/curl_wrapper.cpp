// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/curl_wrapper.h"

CURLShareConnection& CURLShareConnection::Instance()
{
    static CURLShareConnection instance;
    return instance;
}

CURLShareConnection::CURLShareConnection()
{
    curl_global_init(CURL_GLOBAL_ALL);
    m_share = curl_share_init();
    if (m_share) {
        curl_share_setopt(m_share, CURLSHOPT_USERDATA, this);
        curl_share_setopt(m_share, CURLSHOPT_LOCKFUNC, &CURLShareConnection::Lock);
        curl_share_setopt(m_share, CURLSHOPT_UNLOCKFUNC, &CURLShareConnection::Unlock);
        curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }
}

CURLShareConnection::~CURLShareConnection()
{
    if (m_share) curl_share_cleanup(m_share);
    curl_global_cleanup();
}

static std::size_t LockIndex(curl_lock_data data, std::size_t count)
{
    const auto index = static_cast<std::size_t>(data);
    return index < count ? index : count - 1;
}

void CURLShareConnection::Lock(CURL*, curl_lock_data data, curl_lock_access, void* user)
{
    auto* self = static_cast<CURLShareConnection*>(user);
    self->m_locks[LockIndex(data, self->m_locks.size())].lock();
}

void CURLShareConnection::Unlock(CURL*, curl_lock_data data, void* user)
{
    auto* self = static_cast<CURLShareConnection*>(user);
    self->m_locks[LockIndex(data, self->m_locks.size())].unlock();
}

namespace {

// The easy handle a finished request of this thread left, with its open connections.
thread_local std::unique_ptr<CURL, CURLWrapper::EasyDeleter> t_idleHandle;

}  // namespace

CURLWrapper::CURLWrapper(bool shareConnections)
{
    // The share object also performs the global initialisation, so it must exist first.
    CURLShareConnection& share = CURLShareConnection::Instance();
    if (t_idleHandle) {
        m_easy = std::move(t_idleHandle);
        curl_easy_reset(m_easy.get());  // options back to their defaults; connections and caches stay
    } else {
        m_easy.reset(curl_easy_init());
    }
    if (m_easy) curl_easy_setopt(m_easy.get(), CURLOPT_SHARE, shareConnections ? share.Handle() : nullptr);
}

CURLWrapper::~CURLWrapper()
{
    m_headers.reset();
    if (m_easy && !t_idleHandle) t_idleHandle = std::move(m_easy);
}

void CURLWrapper::AppendHeader(const std::string& line)
{
    curl_slist* list = curl_slist_append(m_headers.get(), line.c_str());
    if (list) {
        (void)m_headers.release();  // the list is the old head with the line appended
        m_headers.reset(list);
    }
}
