// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <string>

#include "net/rpc_value.h"

// Calls methods of one XML-RPC endpoint over HTTP(S). Used by one thread at a time.
class RpcClient {
public:
    explicit RpcClient(std::string url);

    // Certificates are verified unless this is set, which only the user's explicit setting may do.
    void SetIgnoreCertificate(bool ignore) { m_ignoreCertificate = ignore; }
    // A flag another thread sets to abort the call in progress.
    void SetCancelFlag(const std::atomic<bool>* cancel) { m_cancel = cancel; }

    // True for a normal response (its value in `result`); false on a fault (the fault value in
    // `result`), a transport error or a malformed answer. The reason is logged and kept in LastError.
    bool Call(const std::string& method, const RpcValue& params, RpcValue& result);

    const std::string& LastError() const { return m_lastError; }
    const std::string& Url() const { return m_url; }

private:
    void Fail(const std::string& message);

    std::string m_url;
    bool m_ignoreCertificate = false;
    const std::atomic<bool>* m_cancel = nullptr;
    std::string m_lastError;
};
