// SPDX-License-Identifier: GPL-3.0-or-later
#include <climits>

#include <gtest/gtest.h>

#include "net/xmlrpc_codec.h"

namespace {

// Year and month are stored as given, with no 1900 offset, because the codec reads tm_year as the
// full year and tm_mon as zero-based. For example, (2020, 2, 7) is encoded as 20200307.
std::tm MakeTime(int year, int month0, int day, int h, int m, int s)
{
    std::tm t{};
    t.tm_year = year;
    t.tm_mon = month0;
    t.tm_mday = day;
    t.tm_hour = h;
    t.tm_min = m;
    t.tm_sec = s;
    return t;
}

// Wraps value text in a complete non-fault response envelope, parses it, and flags a fault as a
// test failure.
RpcValue ParseAnswer(const std::string& valueText)
{
    RpcValue v;
    const bool fault = ParseXmlRpcResponse(
        "<?xml version=\"1.0\"?>\n<methodResponse><params><param>" + valueText + "</param></params></methodResponse>",
        v);
    EXPECT_FALSE(fault);
    return v;
}

// Returns the codec exception's message, or the sentinel "(no error)" when parsing succeeds, so
// callers can compare messages as plain strings.
std::string ErrorOf(const std::string& text)
{
    try {
        RpcValue v;
        ParseXmlRpcResponse(text, v);
    } catch (const XmlRpcException& e) {
        return e.what();
    }
    return "(no error)";
}

std::string ValueErrorOf(const std::string& valueText)
{
    return ErrorOf("<?xml version=\"1.0\"?><methodResponse><params><param>" + valueText +
                   "</param></params></methodResponse>");
}

// Builds a struct that mixes every kind of nesting: a non-ASCII string, an array holding a struct
// that holds an array with a nil, an empty struct, an empty array and a date.
RpcValue Nested()
{
    RpcValue s;
    s["name"] = "Show é";
    s["list"][0] = 1;
    s["list"][1]["deeper"][0] = RpcValue::Nil();
    // AsType turns the fresh invalid member into an empty container, so it is still encoded. An
    // invalid member would make encoding throw.
    s["empty struct"].AsType(RpcValue::TypeStruct);
    s["empty array"].AsType(RpcValue::TypeArray);
    s["when"] = MakeTime(2020, 2, 7, 10, 5, 9);
    return s;
}

}  // namespace

TEST(XmlRpcCodec, EveryTypeRoundTrips)
{
    RpcValue::Bytes allBytes;
    // i * 7 wraps modulo 256. Because 7 and 256 share no factor, the first 256 steps hit every
    // byte value once; for example, i = 37 gives 259, which wraps to 3.
    for (int i = 0; i < 300; ++i) allBytes.push_back(static_cast<unsigned char>(i * 7));
    const std::vector<std::pair<const char*, RpcValue>> table = {
        {"true", RpcValue(true)},
        {"false", RpcValue(false)},
        {"zero", RpcValue(0)},
        {"int min", RpcValue(INT_MIN)},
        {"int max", RpcValue(INT_MAX)},
        {"double", RpcValue(3.141592653589793)},
        {"tiny double", RpcValue(-1.5e-300)},
        {"empty string", RpcValue("")},
        {"markup string", RpcValue("a<b & c>d \"q\" 'a'")},
        {"unicode string", RpcValue("é 漢字 🎵 Ünïcödé")},
        {"control characters", RpcValue("tab\there\nline\x01")},
        {"date", RpcValue(MakeTime(2020, 2, 7, 10, 5, 9))},
        {"empty base64", RpcValue(RpcValue::Bytes{})},
        {"base64", RpcValue(allBytes)},
        {"empty array", RpcValue().AsType(RpcValue::TypeArray)},
        {"empty struct", RpcValue().AsType(RpcValue::TypeStruct)},
        {"nested", Nested()},
        {"nil", RpcValue::Nil()},
    };
    // Each value is checked twice: as a whole response, and as the only parameter of a request.
    for (const auto& [name, value] : table) {
        RpcValue back;
        ASSERT_FALSE(ParseXmlRpcResponse(BuildXmlRpcResponse(value, false), back)) << name;
        EXPECT_EQ(back, value) << name;
        // The type is compared on its own as well, so a value that decodes to an equal-looking
        // value of another type is caught.
        EXPECT_EQ(back.GetType(), value.GetType()) << name;

        std::string method;
        RpcValue params;
        RpcValue sent;
        sent[0] = value;
        // The request parser hands back the parameters as an array, so the single value sent comes
        // back at index 0.
        ParseXmlRpcRequest(BuildXmlRpcRequest("m.call", sent), method, params);
        EXPECT_EQ(method, "m.call");
        EXPECT_EQ(params.Size(), 1) << name;
        EXPECT_EQ(params[0], value) << name;
    }
    // A double keeps every digit on the way (six significant digits would change it).
    RpcValue back;
    // This double needs 17 significant digits. Printed with six, it would come back as 23.976.
    ParseXmlRpcResponse(BuildXmlRpcResponse(RpcValue(23.976023976023978), false), back);
    EXPECT_EQ(back.AsDouble(), 23.976023976023978);
}

TEST(XmlRpcCodec, RequestTextIsExact)
{
    RpcValue params;
    params[0] = "u";
    params[1] = "";
    // The header and method name end in CRLF. A string parameter is written as bare text inside
    // <value>, and an empty string as <string/>.
    EXPECT_EQ(BuildXmlRpcRequest("LogIn", params),
              "<?xml version=\"1.0\"?>\r\n<methodCall><methodName>LogIn</methodName>\r\n<params>"
              "<param><value>u</value></param><param><value><string/></value></param>"
              "</params></methodCall>\r\n");

    RpcValue single;
    single["k"] = 1;
    // A struct, or any non-array, becomes the single parameter. This form adds "\n" after </value>
    // and after </param>, which the array form above does not.
    EXPECT_EQ(BuildXmlRpcRequest("M", single),
              "<?xml version=\"1.0\"?>\r\n<methodCall><methodName>M</methodName>\r\n<params>"
              "<param><value><struct><member><name>k</name><value><i4>1</i4></value></member></struct></value>\n"
              "</param>\n</params></methodCall>\r\n");
    // An invalid value as parameters yields an empty <params></params> rather than an error.
    EXPECT_EQ(
        BuildXmlRpcRequest("M", RpcValue()),
        "<?xml version=\"1.0\"?>\r\n<methodCall><methodName>M</methodName>\r\n<params></params></methodCall>\r\n");

    std::string out;
    EncodeXmlRpcValue(RpcValue(MakeTime(2020, 2, 7, 10, 5, 9)), out);
    // The month is zero-based in std::tm, so month0 = 2 prints as 03. The full year is written
    // unchanged.
    EXPECT_EQ(out, "<value><dateTime.iso8601>20200307T10:05:09</dateTime.iso8601></value>");
    out.clear();
    EncodeXmlRpcValue(RpcValue(RpcValue::Bytes(60, 'x')), out);
    // 60 bytes encode to 80 base64 characters, and the first line break comes right after the 72nd
    // character.
    EXPECT_EQ(out.find('\n'), std::string("<value><base64>").size() + 72);

    RpcValue broken;
    broken[2] = 1;  // slots 0 and 1 stay invalid
    // Encoding stops at the first invalid slot and throws, rather than skipping it.
    EXPECT_THROW(BuildXmlRpcRequest("M", broken), XmlRpcException);
}

TEST(XmlRpcCodec, Utf8PassesThroughAndReferencesDecodeToUtf8)
{
    // Guards against each byte of a UTF-8 character being sent as its own reference ("é" arriving as "Ã©").
    EXPECT_EQ(EscapeXmlRpcText("a<b"), "a&lt;b");
    // Bytes of a multi-byte UTF-8 character pass through unescaped. Control bytes such as 0x1F and
    // DEL become decimal character references.
    EXPECT_EQ(EscapeXmlRpcText("\xC3\xA9"), "\xC3\xA9");
    EXPECT_EQ(EscapeXmlRpcText("&\"'>\x1f\x7f"), "&amp;&quot;&apos;&gt;&#31;&#127;");
    // A numeric reference is decoded to its UTF-8 form, so &#233; becomes the two bytes C3 A9 and
    // the hexadecimal form yields a four-byte character.
    EXPECT_EQ(ParseAnswer("<value>caf&#233;</value>").AsString(), "caf\xC3\xA9");
    EXPECT_EQ(ParseAnswer("<value><string>&#x1F3B5;&amp;&lt;&#039;</string></value>").AsString(), "🎵&<'");
}

TEST(XmlRpcCodec, ValueParsingFollowsTheLenientRules)
{
    // An untyped value drops its leading whitespace. Inside <string> the whitespace is kept, as
    // the check three lines down shows.
    EXPECT_EQ(ParseAnswer("<value>  text</value>").AsString(), "text");
    EXPECT_EQ(ParseAnswer("<value></value>").AsString(), "");
    EXPECT_EQ(ParseAnswer("<value/>").AsString(), "");
    EXPECT_EQ(ParseAnswer("<value><string>  kept </string></value>").AsString(), "  kept ");
    // Tag names match regardless of case.
    EXPECT_EQ(ParseAnswer("<VALUE><I4>5</I4></VALUE>").AsInt(), 5);
    EXPECT_EQ(ParseAnswer("<value><int> -7 </int></value>").AsInt(), -7);
    // An integer too large for int is clamped to INT_MAX rather than rejected.
    EXPECT_EQ(ParseAnswer("<value><i4>99999999999</i4></value>").AsInt(), INT_MAX);
    EXPECT_EQ(ParseAnswer("<value><double>-2.5e3</double></value>").AsDouble(), -2500.0);
    // The newline inside the base64 text is skipped, and the text after the padding is ignored.
    EXPECT_EQ(ParseAnswer("<value><base64>aGVs\nbG8=junk</base64></value>").AsBytes(),
              RpcValue::Bytes({'h', 'e', 'l', 'l', 'o'}));
    EXPECT_EQ(ParseAnswer("<value><array><data/></array></value>").Size(), 0);
    EXPECT_EQ(ParseAnswer("<value><nil/></value>").GetType(), RpcValue::TypeNil);
    EXPECT_EQ(ParseAnswer("<value><struct/></value>").GetType(), RpcValue::TypeStruct);
    const RpcValue first = ParseAnswer(
        "<value><struct><member><name>a</name><value><i4>1</i4></value></member>"
        "<member><name>a</name><value><i4>2</i4></value></member></struct></value>");
    // The repeated member is dropped rather than added, so the struct has one entry.
    EXPECT_EQ(first.Size(), 1);
    EXPECT_EQ(first.Find("a")->AsInt(), 1);  // the first of a repeated member wins
    const std::tm t = ParseAnswer("<value><dateTime.iso8601>20200307T10:05:09</dateTime.iso8601></value>").AsDateTime();
    EXPECT_EQ(std::vector<int>({t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec}),
              std::vector<int>({2020, 2, 7, 10, 5, 9}));
}

TEST(XmlRpcCodec, MalformedValuesGiveTheirMessages)
{
    // Each malformed value text is paired with the exact exception message it must produce.
    const std::vector<std::pair<std::string, std::string>> table = {
        {"<value><i4>12abc</i4></value>", "Expecting tag: </i4>"},
        {"<value><i4></i4></value>", "Bad double"},
        {"<value><double>x</double></value>", "Bad double"},
        {"<value><boolean>2</boolean></value>", "bad BOOL"},
        {"<value><dateTime.iso8601>soon</dateTime.iso8601></value>", "Bad time value"},
        {"<value><array><value/></array></value>", "Expecting tag:  <data>"},
        {"<value><array><data><i4>1</i4></data></array></value>", "Expecting tag: <value>"},
        {"<value><struct><member><value>x</value></member></struct></value>", "Expecting tag: <name>"},
        {"<value><struct><member><name>n</name></member></struct></value>", "Expecting tag: <value>"},
        {"<value><struct><x/></struct></value>", "Expecting tag: </struct>"},
        {"<value><foo>1</foo></value>", "Unknown type tag: <foo>"},
        {"<value>text<i4>1</i4></value>", "Expecting tag: </value>"},
        {"<value><i4>1</i4><i4>2</i4></value>", "Expecting tag: </value>"},
        {"<string>x</string>", "Expecting tag: <value>"},
    };
    for (const auto& [text, message] : table) EXPECT_EQ(ValueErrorOf(text), message) << text;
}

TEST(XmlRpcCodec, ResponseFramingNamesTheLikelyMistake)
{
    // The framing errors depend on what came back: an HTML doctype gives the wrong-URL advice, an
    // XML prolog with an <html> title gives the HTTP-to-HTTPS hint, a heading is quoted as the
    // reason, and non-XML text is returned as it is.
    EXPECT_EQ(ErrorOf("<!DOCTYPE html><html><body>hi</body></html>"),
              "It looks like you've configured the wrong URL. That URL is sending us HTML text, whereas we need RPC "
              "data.");
    EXPECT_EQ(ErrorOf("<?xml version=\"1.0\"?><html><title>Bad request!</title></html>"),
              "Talking HTTP to a HTTPS server?");
    EXPECT_EQ(ErrorOf("<?xml version=\"1.0\"?><h1>Object not found</h1>"), "Wrong URL (\"Object not found\")");
    EXPECT_EQ(ErrorOf("Service temporarily down"), "Service temporarily down");
    // A methodResponse with neither params nor fault is rejected, and the message names the
    // missing params.
    EXPECT_EQ(ErrorOf("<?xml version=\"1.0\"?><methodResponse></methodResponse>"), "Expecting tag: <params>");

    RpcValue fault;
    // A fault answer makes the parser return true and fills the value with the fault struct.
    ASSERT_TRUE(
        ParseXmlRpcResponse("<?xml version='1.0'?>\n<methodResponse>\n<fault>\n<value><struct>\n"
                            "<member>\n<name>faultCode</name>\n<value><int>4</int></value>\n</member>\n"
                            "<member>\n<name>faultString</name>\n<value><string>No such method</string>"
                            "</value>\n</member>\n</struct></value>\n</fault>\n</methodResponse>\n",
                            fault));
    EXPECT_EQ(fault.Find("faultCode")->AsInt(), 4);
    EXPECT_EQ(fault.Find("faultString")->AsString(), "No such method");
}

TEST(XmlRpcCodec, HostileResponsesThrowInsteadOfCrashing)
{
    // Builds `depth` levels of one-element arrays around a single i4.
    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += "<value><array><data>";
        text += "<value><i4>1</i4></value>";
        for (int i = 0; i < depth; ++i) text += "</data></array></value>";
        return text;
    };
    EXPECT_EQ(ParseAnswer(nested(20)).Size(), 1);
    // One level past kXmlRpcMaxDepth must throw, and 100000 levels must throw too rather than
    // exhaust the stack.
    EXPECT_NE(ValueErrorOf(nested(kXmlRpcMaxDepth + 1)), "(no error)");
    EXPECT_NE(ValueErrorOf(nested(100000)), "(no error)");
    // The document ends inside an open struct, so the parser must report the cut rather than read
    // past the end.
    EXPECT_NE(ErrorOf("<?xml version=\"1.0\"?><methodResponse><params><param><value><struct>"), "(no error)");
    // Entities declared by the document are not expanded.
    EXPECT_NE(ErrorOf("<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                      "<methodResponse><params><param><value>&b;</value></param></params></methodResponse>"),
              "(no error)");
    const std::string big(8 << 20, 'x');
    // An 8 MiB string value must parse in full. Size() of a string is its length.
    EXPECT_EQ(ParseAnswer("<value>" + big + "</value>").Size(), static_cast<int>(big.size()));
}

TEST(XmlRpcCodec, ErrorPagesAreReducedToText)
{
    // Tags are dropped and each text run is followed by a space. The tab and CRLF turn into single
    // spaces.
    EXPECT_EQ(ReducePageToText("<html><head><title>404 Not Found</title></head><body><h1>Not Found</h1>\r\n"
                               "<p>The URL\twas not found.</p></body></html>\n"),
              "404 Not Found Not Found The URL was not found. ");
    // Text with no tags comes back without its trailing newline, and with no added space.
    EXPECT_EQ(ReducePageToText("plain text\n"), "plain text");
    // A page with no text at all yields "Unknown Error".
    EXPECT_EQ(ReducePageToText("<br/>"), "Unknown Error");
    // A '<' with no closing '>' is left as ordinary text.
    EXPECT_EQ(ReducePageToText("a<b"), "a<b");
}

TEST(RpcValue, OperationsAndTheirErrors)
{
    RpcValue v;
    // Writing index 3 of an invalid value makes it an array of four, with slots 0 to 2 left
    // invalid.
    v[3] = 7;
    EXPECT_EQ(v.Size(), 4);
    EXPECT_EQ(v[0].GetType(), RpcValue::TypeInvalid);
    // Through a const reference, indexing past the end throws instead of growing the array.
    const RpcValue& ro = v;
    EXPECT_THROW(
        {
            try {
                (void)ro[4];
            } catch (const XmlRpcException& e) {
                EXPECT_STREQ(e.what(), "range error: array index too large");
                throw;
            }
        },
        XmlRpcException);
    RpcValue number(5);
    // Member access, indexing and Size() on an int all throw. Converting an int with AsType throws
    // too, while nil converts to an empty string.
    EXPECT_THROW(number["x"], XmlRpcException);
    EXPECT_THROW(number[0], XmlRpcException);
    EXPECT_THROW(number.Size(), XmlRpcException);
    EXPECT_THROW(number.AsType(RpcValue::TypeString), XmlRpcException);
    EXPECT_EQ(RpcValue::Nil().AsType(RpcValue::TypeString).AsString(), "");

    // ToInt reads leading digits, truncates a double toward zero (-3.7 gives -3) and turns an
    // invalid value into 0. It throws on a string with no leading digits and on a boolean.
    EXPECT_EQ(RpcValue("12abc").ToInt(), 12);
    EXPECT_EQ(RpcValue(-3.7).ToInt(), -3);
    EXPECT_EQ(RpcValue().ToInt(), 0);
    EXPECT_THROW(RpcValue("abc").ToInt(), XmlRpcException);
    EXPECT_THROW(RpcValue(true).ToInt(), XmlRpcException);

    EXPECT_EQ(RpcValue("200 OK"), RpcValue("200 OK"));
    EXPECT_NE(RpcValue("200 OK"), RpcValue("206 Partial Content"));
    // Equal numbers of different types are not equal.
    EXPECT_NE(RpcValue(1), RpcValue(1.0));
    RpcValue a, b;
    a["x"] = 1;
    b["y"] = 1;
    EXPECT_EQ(a, b);  // member names are not compared

    RpcValue copy = Nested();
    // A copy of a nested value is deep: changing the copy leaves the original as it was.
    RpcValue original = copy;
    copy["list"][1]["deeper"][0] = 5;
    EXPECT_NE(copy, original);
    // Self-assignment must keep the contents.
    copy = copy;
    EXPECT_EQ(copy["list"][1]["deeper"][0].AsInt(), 5);
}
