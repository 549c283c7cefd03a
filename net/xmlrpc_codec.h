// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "net/rpc_value.h"

// The XML-RPC text forms as pure functions, so they can be tested and fuzzed without a network.
// Parsing throws XmlRpcException; nesting deeper than kXmlRpcMaxDepth values is refused.
constexpr int kXmlRpcMaxDepth = 32;

// Escapes a string text or member name. Bytes of 0x80 and above (UTF-8) pass through.
std::string EscapeXmlRpcText(const std::string& text);

// Appends the value text of `value` ("Undefined XmlRpc value" for an invalid value).
void EncodeXmlRpcValue(const RpcValue& value, std::string& out);

// The request body: an array's elements are the positional parameters, any other valid value is the
// only parameter, an invalid value sends none. The method name is written as it stands.
std::string BuildXmlRpcRequest(const std::string& method, const RpcValue& params);

// Reads a response body into `result`; returns true when it is a fault (result then holds the fault value).
bool ParseXmlRpcResponse(const std::string& text, RpcValue& result);

// The other side of the exchange, for servers in tests and for checking peers by hand.
std::string BuildXmlRpcResponse(const RpcValue& value, bool fault);
void ParseXmlRpcRequest(const std::string& text, std::string& method, RpcValue& params);

// Plain text of an HTML error page: tags removed, blanks folded; "Unknown Error" when nothing is left.
std::string ReducePageToText(const std::string& page);
