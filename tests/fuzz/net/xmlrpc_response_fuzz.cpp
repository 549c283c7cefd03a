// SPDX-License-Identifier: GPL-3.0-or-later
// Service answers are outside input: the response parser must either succeed or throw
// XmlRpcException, and whatever it accepts must write back and read again without harm.
#include <cstdint>
#include <string>

#include "net/xmlrpc_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        RpcValue result;
        const bool fault = ParseXmlRpcResponse(text, result);
        RpcValue again;
        ParseXmlRpcResponse(BuildXmlRpcResponse(result, fault), again);
    } catch (const XmlRpcException&) {}
    (void)ReducePageToText(text);
    return 0;
}
