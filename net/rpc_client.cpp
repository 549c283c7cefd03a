// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/rpc_client.h"

#include "net/http_client.h"
#include "net/net_log.h"
#include "net/xmlrpc_codec.h"

namespace {

// Error texts can be whole pages sent by a server; the log gets their start.
constexpr std::size_t kMaxLoggedError = 2000;

}  // namespace

RpcClient::RpcClient(std::string url) : m_url(std::move(url)) {}

void RpcClient::Fail(const std::string& message)
{
    m_lastError = message.size() > kMaxLoggedError ? message.substr(0, kMaxLoggedError) + "..." : message;
    NetLog(kNetLogError, m_lastError);
}

bool RpcClient::Call(const std::string& method, const RpcValue& params, RpcValue& result)
{
    result.Clear();
    m_lastError.clear();
    std::string body;
    try {
        body = BuildXmlRpcRequest(method, params);
    } catch (const XmlRpcException& e) {
        Fail(e.what());
        return false;
    }

    HttpTransfer transfer;
    transfer.url = m_url;
    // The body may carry a password: it is never logged.
    transfer.headerLines = {"Content-Type: text/xml", "Content-length: " + std::to_string(body.size())};
    transfer.post = true;
    transfer.body = &body;
    transfer.followRedirects = false;
    transfer.verifyCertificate = !m_ignoreCertificate && HttpCertificateVerification();
    transfer.options.cancel = m_cancel;
    transfer.options.errorText = &m_lastError;  // the transfer logs its own failure
    transfer.options.acceptCompression = true;  // answers are XML text, never files to keep as sent
    std::string answer;
    long status = 0;
    if (!PerformHttpTransfer(transfer, answer, status)) return false;
    if (status != 200) answer = ReducePageToText(answer);

    try {
        if (!ParseXmlRpcResponse(answer, result)) return true;
        const RpcValue* faultString = result.Find("faultString");
        if (result.GetType() != RpcValue::TypeStruct) throw XmlRpcException("type error: expected a struct");
        Fail(faultString && faultString->GetType() == RpcValue::TypeString ? faultString->AsString()
                                                                           : "unspecified error");
    } catch (const XmlRpcException& e) {
        Fail(e.what());
    }
    return false;
}
