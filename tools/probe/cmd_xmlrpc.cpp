// SPDX-License-Identifier: GPL-3.0-or-later
// pelmora-probe xmlrpc URL METHOD [ARG...]: calls an XML-RPC method with the player's client.
// Each ARG is a JSON value; the answer is printed as JSON.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "net/base64.h"
#include "net/http_client.h"
#include "net/net_log.h"
#include "net/rpc_client.h"
#include "probe_command.h"

namespace {

// A value nested more than 64 levels below the top-level value is rejected, which bounds
// ReadValue's recursion.
constexpr int kMaxJsonDepth = 64;

// A small JSON reader mapping to XML-RPC values: a number with a dot or exponent is a double,
// other numbers are ints, null is nil.
class JsonReader {
public:
    // Only a reference to the text is kept, so the string must outlive the reader. In Run, rest[i]
    // outlives each ReadDocument call.
    explicit JsonReader(const std::string& text) : m_text(text) {}

    // Reads one value and then requires nothing but blanks up to the end, so "1 2" fails at offset
    // 2.
    RpcValue ReadDocument()
    {
        RpcValue v = ReadValue(0);
        SkipBlanks();
        if (m_pos != m_text.size()) Fail("unexpected text after the value");
        return v;
    }

private:
    [[noreturn]] void Fail(const std::string& what)
    {
        // The message carries the offset where reading stopped; Run catches this and exits with 2.
        throw XmlRpcException("bad JSON argument (" + what + " at offset " + std::to_string(m_pos) + ")");
    }

    void SkipBlanks()
    {
        while (m_pos < m_text.size() && std::strchr(" \t\r\n", m_text[m_pos]) && m_text[m_pos]) ++m_pos;
    }

    bool Take(char c)
    {
        SkipBlanks();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    // Matches the word without checking what follows, so "truex" reads true and leaves "x" for the
    // caller to reject.
    bool TakeWord(const char* word)
    {
        if (m_text.compare(m_pos, std::strlen(word), word) != 0) return false;
        m_pos += std::strlen(word);
        return true;
    }

    RpcValue ReadValue(int depth)
    {
        if (depth > kMaxJsonDepth) Fail("nesting too deep");
        SkipBlanks();
        if (m_pos >= m_text.size()) Fail("missing value");
        const char c = m_text[m_pos];
        if (c == '{') return ReadObject(depth);
        if (c == '[') return ReadArray(depth);
        if (c == '"') return RpcValue(ReadString());
        if (TakeWord("true")) return RpcValue(true);
        if (TakeWord("false")) return RpcValue(false);
        if (TakeWord("null")) return RpcValue::Nil();
        // Anything that is not an object, array, string or keyword goes to ReadNumber, which fails
        // when no number character is there.
        return ReadNumber();
    }

    RpcValue ReadObject(int depth)
    {
        ++m_pos;
        RpcValue object;
        object.AsType(RpcValue::TypeStruct);
        // An empty "{}" gives an empty struct. After a comma a member name is required, so a
        // trailing comma fails with "expected a member name".
        if (Take('}')) return object;
        do {
            SkipBlanks();
            if (m_pos >= m_text.size() || m_text[m_pos] != '"') Fail("expected a member name");
            const std::string name = ReadString();
            if (!Take(':')) Fail("expected ':'");
            object[name] = ReadValue(depth + 1);
        } while (Take(','));
        if (!Take('}')) Fail("expected '}'");
        return object;
    }

    RpcValue ReadArray(int depth)
    {
        ++m_pos;
        RpcValue array;
        array.AsType(RpcValue::TypeArray);
        // After a comma a value is required, so "[1,]" reaches ReadNumber at ']' and fails with
        // "expected a value".
        if (Take(']')) return array;
        do array.AsArray().push_back(ReadValue(depth + 1));
        while (Take(','));
        if (!Take(']')) Fail("expected ']'");
        return array;
    }

    // Takes the longest run of number characters, and from_chars must then consume all of it.
    // "1e5" becomes a double and "42" an int, while "1-2" and "+1" fail because from_chars accepts
    // no leading plus.
    RpcValue ReadNumber()
    {
        const std::size_t start = m_pos;
        bool isDouble = false;
        while (m_pos < m_text.size() && std::strchr("+-0123456789.eE", m_text[m_pos]) && m_text[m_pos]) {
            isDouble |= std::strchr(".eE", m_text[m_pos]) != nullptr;
            ++m_pos;
        }
        const char* first = m_text.data() + start;
        const char* last = m_text.data() + m_pos;
        if (first == last) Fail("expected a value");
        if (isDouble) {
            double d = 0;
            if (std::from_chars(first, last, d).ptr != last) Fail("bad number");
            return RpcValue(d);
        }
        int i = 0;
        const auto [end, error] = std::from_chars(first, last, i);
        // For example, "3000000000" does not fit an int and is rejected rather than wrapped.
        if (error == std::errc::result_out_of_range) Fail("integer out of the 32-bit range");
        if (end != last) Fail("bad number");
        return RpcValue(i);
    }

    // Requires exactly four hex digits; from_chars stops at any other character, so "12g4" fails.
    unsigned ReadHex4()
    {
        if (m_pos + 4 > m_text.size()) Fail("short \\u escape");
        unsigned value = 0;
        if (std::from_chars(m_text.data() + m_pos, m_text.data() + m_pos + 4, value, 16).ptr !=
            m_text.data() + m_pos + 4)
            Fail("bad \\u escape");
        m_pos += 4;
        return value;
    }

    // Encodes the code point as one to four UTF-8 bytes. For example, 0xE9 gives 0xC3 0xA9.
    static void AppendUtf8(std::string& out, unsigned cp)
    {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | cp >> 6);
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | cp >> 12);
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | cp >> 18);
            out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    std::string ReadString()
    {
        ++m_pos;  // opening quote
        std::string out;
        while (m_pos < m_text.size() && m_text[m_pos] != '"') {
            char c = m_text[m_pos++];
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_pos >= m_text.size()) Fail("unfinished escape");
            c = m_text[m_pos++];
            switch (c) {
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'u': {
                    unsigned cp = ReadHex4();
                    if (cp >= 0xD800 && cp < 0xDC00 && TakeWord("\\u")) {
                        const unsigned low = ReadHex4();
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    AppendUtf8(out, cp);
                    break;
                }
                default:
                    out += c;  // \" \\ \/
            }
        }
        // The loop ran out of text before the closing quote.
        if (m_pos >= m_text.size()) Fail("unfinished string");
        ++m_pos;
        return out;
    }

    const std::string& m_text;
    std::size_t m_pos = 0;
};

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

// Pretty-prints with two more spaces per nesting level: pad indents each child, and indent places
// the closing bracket. Empty arrays and structs are written inline.
void WriteJson(const RpcValue& v, std::string& out, int indent)
{
    const std::string pad(static_cast<std::size_t>(indent + 2), ' ');
    switch (v.GetType()) {
        case RpcValue::TypeBoolean:
            out += v.AsBool() ? "true" : "false";
            break;
        case RpcValue::TypeInt:
            out += std::to_string(v.AsInt());
            break;
        case RpcValue::TypeDouble: {
            // JSON has no NaN or infinity, so these are written as null.
            if (!std::isfinite(v.AsDouble())) {
                out += "null";
                break;
            }
            char buffer[64];
            // to_chars writes the shortest form that reads back to the same double; for example,
            // 0.1 prints as "0.1".
            out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, v.AsDouble()).ptr);
            break;
        }
        case RpcValue::TypeString:
            out += JsonString(v.AsString());
            break;
        case RpcValue::TypeDateTime: {
            const std::tm& t = v.AsDateTime();
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", t.tm_year, t.tm_mon + 1, t.tm_mday,
                          t.tm_hour, t.tm_min, t.tm_sec);
            out += JsonString(buffer);
            break;
        }
        case RpcValue::TypeBase64: {
            const RpcValue::Bytes& bytes = v.AsBytes();
            // Binary values come out as a base64 JSON string.
            out +=
                JsonString(Base64Encode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
            break;
        }
        case RpcValue::TypeArray: {
            if (v.AsArray().empty()) {
                out += "[]";
                break;
            }
            out += "[\n";
            bool first = true;
            for (const RpcValue& e : v.AsArray()) {
                out += first ? "" : ",\n";
                first = false;
                out += pad;
                WriteJson(e, out, indent + 2);
            }
            out += "\n" + std::string(static_cast<std::size_t>(indent), ' ') + "]";
            break;
        }
        case RpcValue::TypeStruct: {
            if (v.AsStruct().empty()) {
                out += "{}";
                break;
            }
            out += "{\n";
            bool first = true;
            for (const auto& [name, member] : v.AsStruct()) {
                out += first ? "" : ",\n";
                first = false;
                out += pad + JsonString(name) + ": ";
                WriteJson(member, out, indent + 2);
            }
            out += "\n" + std::string(static_cast<std::size_t>(indent), ' ') + "}";
            break;
        }
        // Any other type, nil included, is written as null.
        default:
            out += "null";
            break;
    }
}

// A net log sink that drops every message.
void Quiet(int, const std::string&) {}

int Run(const std::vector<std::string>& args)
{
    std::vector<std::string> rest = args;
    bool insecure = false;
    // --insecure is recognised only as the first argument.
    if (!rest.empty() && rest[0] == "--insecure") {
        insecure = true;
        rest.erase(rest.begin());
    }
    if (rest.size() < 2) {
        std::fprintf(stderr, "usage: pelmora-probe xmlrpc [--insecure] URL METHOD [ARG...]\n");
        return 2;
    }
    RpcValue params;
    params.AsType(RpcValue::TypeArray);
    try {
        // ARGs start after URL and METHOD, and each is parsed on its own. Any bad one exits with 2
        // before a request is made.
        for (std::size_t i = 2; i < rest.size(); ++i) params.AsArray().push_back(JsonReader(rest[i]).ReadDocument());
    } catch (const XmlRpcException& e) {
        std::fprintf(stderr, "pelmora-probe: %s\n", e.what());
        return 2;
    }

    SetNetLogSink(&Quiet);  // the outcome is printed below, once
    RpcClient client(rest[0]);
    client.SetIgnoreCertificate(insecure);
    RpcValue result;
    const bool ok = client.Call(rest[1], params, result);
    SetNetLogSink(nullptr);
    if (ok) {
        std::string out;
        WriteJson(result, out, 0);
        std::printf("%s\n", out.c_str());
        return 0;
    }
    // When the call fails, a struct result is read as a fault. The code is written as JSON, the
    // string is printed unquoted, and a missing member prints null. Any other failure prints the
    // client's last error and exits 3.
    if (result.GetType() == RpcValue::TypeStruct) {
        const RpcValue* code = result.Find("faultCode");
        const RpcValue* text = result.Find("faultString");
        std::string codeJson = "null", textJson = "null";
        if (code) {
            codeJson.clear();
            WriteJson(*code, codeJson, 0);
        }
        if (text && text->GetType() == RpcValue::TypeString) textJson = text->AsString();
        std::printf("faultCode: %s\nfaultString: %s\n", codeJson.c_str(), textJson.c_str());
        return 1;
    }
    std::fprintf(stderr, "pelmora-probe: %s\n", client.LastError().c_str());
    return 3;
}

const ProbeCommandRegistrar registrar(
    {"xmlrpc", "[--insecure] URL METHOD [ARG...]",
     "calls an XML-RPC method (each ARG a JSON value) and prints the answer as JSON; a fault prints its code and "
     "string and exits 1, a transport error exits 3; --insecure skips certificate checks",
     Run});

}  // namespace
