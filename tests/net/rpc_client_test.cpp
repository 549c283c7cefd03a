// SPDX-License-Identifier: GPL-3.0-or-later
#include <mutex>

#include <gtest/gtest.h>

#include "net/http_client.h"
#include "net/net_log.h"
#include "net/rpc_client.h"
#include "net/xmlrpc_codec.h"
#include "support/http_test_server.h"
#include "support/net_log_capture.h"

using pelmora_test::HttpTestConnection;
using pelmora_test::HttpTestRequest;
using pelmora_test::HttpTestServer;

namespace {

// An XML-RPC peer: "echo" returns its parameters, "fail" a fault, anything else an HTML 404 page.
void Peer(const HttpTestRequest& req, HttpTestConnection& c)
{
    std::string method;
    RpcValue params;
    try {
        // A body the codec cannot parse is answered with 400 and the codec's own message, so the
        // test server reports malformed requests as HTTP errors rather than throwing out of the
        // handler.
        ParseXmlRpcRequest(req.body, method, params);
    } catch (const XmlRpcException& e) {
        c.Respond(400, e.what());
        return;
    }
    if (method == "echo") {
        c.Respond(200, BuildXmlRpcResponse(params, false), {"Content-Type: text/xml"});
    } else if (method == "gzip") {
        // The body is compressed and marked with Content-Encoding, so the call succeeds only if
        // the client inflates it before parsing; the expected result is the string "packed".
        c.Respond(200, pelmora_test::GzipCompress(BuildXmlRpcResponse(RpcValue("packed"), false)),
                  {"Content-Encoding: gzip"});
    } else if (method == "fail" || method == "LogIn") {
        RpcValue fault;
        fault["faultCode"] = 401;
        fault["faultString"] = "Login failed for café";
        c.Respond(200, BuildXmlRpcResponse(fault, true));
    } else if (method == "garbage") {
        // The body stops inside an <i4> element, so the response can never parse.
        c.Respond(200, "<?xml version=\"1.0\"?><methodResponse><params><param><value><i4>x");
    } else {
        c.Respond(404, "<html><head><title>404 Not Found</title></head><body><h1>Not Found</h1></body></html>");
    }
}

// Each test gets a fresh log capture, and TearDown detaches it with a null sink so later tests do
// not write into it.
class RpcClientTest : public ::testing::Test {
protected:
    void SetUp() override { pelmora_test::NetLogCapture::Install(); }
    void TearDown() override { SetNetLogSink(nullptr); }
    static std::string Log() { return pelmora_test::NetLogCapture::All(); }
};

}  // namespace

TEST_F(RpcClientTest, CallSendsTheExactRequestAndReadsTheAnswer)
{
    HttpTestServer server(Peer);
    RpcClient client(server.Url("/xml-rpc"));
    RpcValue params;
    params[0] = "u";
    params[1] = "";
    params[2]["nested"][0] = 2.5;
    RpcValue result;
    ASSERT_TRUE(client.Call("echo", params, result)) << client.LastError();
    EXPECT_EQ(result, params);

    const HttpTestRequest req = server.Requests().at(0);
    EXPECT_EQ(req.method, "POST");
    // The body must equal the codec's request text byte for byte, so the client adds nothing
    // around what BuildXmlRpcRequest produces.
    EXPECT_EQ(req.body, BuildXmlRpcRequest("echo", params));
    // Headers are looked up by lower-case name, and at() throws if one is absent, which fails the
    // test.
    EXPECT_EQ(req.headers.at("content-type"), "text/xml");
    EXPECT_EQ(req.headers.at("content-length"), std::to_string(req.body.size()));
    EXPECT_EQ(req.headers.count("user-agent"), 0u);

    ASSERT_TRUE(client.Call("gzip", RpcValue(), result));
    EXPECT_EQ(result.AsString(), "packed");
}

TEST_F(RpcClientTest, FaultsAndErrorPagesFailTheCallWithTheirText)
{
    HttpTestServer server(Peer);
    RpcClient client(server.Url("/xml-rpc"));
    RpcValue result;
    EXPECT_FALSE(client.Call("fail", RpcValue(), result));
    // A fault still fills `result` with the fault struct, even though Call returns false.
    EXPECT_EQ(result.Find("faultCode")->AsInt(), 401);
    EXPECT_NE(Log().find("16 Login failed for café"), std::string::npos) << Log();

    EXPECT_FALSE(client.Call("missing", RpcValue(), result));
    // For a non-XML-RPC error page the last error is the page reduced to text, following
    // ReducePageToText: title and heading, each followed by a space.
    EXPECT_EQ(client.LastError(), "404 Not Found Not Found ");

    EXPECT_FALSE(client.Call("garbage", RpcValue(), result));
    EXPECT_FALSE(client.LastError().empty());

    // Slot 0 stays invalid, so encoding throws and the call fails with the codec's message.
    RpcValue undefined;
    undefined[1] = 1;
    EXPECT_FALSE(client.Call("echo", undefined, result));
    EXPECT_EQ(client.LastError(), "Undefined XmlRpc value");
}

TEST_F(RpcClientTest, PasswordsNeverReachTheLog)
{
    HttpTestServer server(Peer);
    RpcClient client(server.Url("/xml-rpc"));
    RpcValue params;
    params[0] = "user";
    params[1] = "s3cret-Pa55";
    RpcValue result;
    EXPECT_FALSE(client.Call("LogIn", params, result));
    EXPECT_FALSE(client.Call("missing", params, result));
    // Nothing listens on port 1 on loopback, so this covers the connection-failure path as a third
    // way to fail.
    RpcClient unreachable("http://127.0.0.1:1/");
    EXPECT_FALSE(unreachable.Call("LogIn", params, result));
    EXPECT_FALSE(Log().empty());
    // The password must be absent after all three failures: a fault reply, an HTTP error page and
    // a refused connection.
    EXPECT_EQ(Log().find("s3cret"), std::string::npos) << Log();
}

TEST_F(RpcClientTest, SelfSignedServerIsRefusedUnlessCertificatesAreIgnored)
{
    const pelmora_test::TestCertificate cert = pelmora_test::MakeSelfSignedCertificate();
    // The server is given a self-signed certificate, which the client rejects until
    // SetIgnoreCertificate(true) is called.
    HttpTestServer server(Peer, &cert);
    RpcClient client(server.Url("/xml-rpc"));
    RpcValue result;
    EXPECT_FALSE(client.Call("echo", RpcValue(1), result));
    client.SetIgnoreCertificate(true);
    ASSERT_TRUE(client.Call("echo", RpcValue(1), result)) << client.LastError();
    // A non-array argument travels as a single parameter, and the peer echoes the parameter list,
    // so the answer is a one-element array and the value is read from index 0.
    EXPECT_EQ(result[0].AsInt(), 1);
}
