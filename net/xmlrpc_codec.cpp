// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/xmlrpc_codec.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include <tinyxml2.h>

#include "net/base64.h"

using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string FormatDouble(double value)
{
    // Shortest text that reads back to the same double (six digits would lose precision).
    char buffer[64];
    // With no format given, to_chars writes the shortest round-trip form: 0.1 gives "0.1" and
    // 1e300 gives "1e+300". ReadNumber's from_chars reads both back exactly.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string FormatTime(const std::tm& t)
{
    char buffer[64];
    // tm_year is written as the year itself, not as years since 1900, which matches what the
    // parser stores. tm_mon is 0-based, so 0 is written as 01.
    std::snprintf(buffer, sizeof buffer, "%4d%02d%02dT%02d:%02d:%02d", t.tm_year, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                  t.tm_min, t.tm_sec);
    return buffer;
}

// --- reading -------------------------------------------------------------------------------------

bool NameIs(const XMLElement* e, const char* name)
{
    return strcasecmp(e->Name(), name) == 0;
}

[[noreturn]] void Expecting(const std::string& tag)
{
    throw XmlRpcException("Expecting tag: " + tag);
}

const XMLElement* OnlyChildElement(const XMLElement* parent, const std::string& closingTag)
{
    const XMLElement* child = parent->FirstChildElement();
    // Returns null when there is no child element, and throws with the expected closing tag when
    // there is a second one.
    if (child && child->NextSiblingElement()) Expecting(closingTag);
    return child;
}

bool HasNonBlankText(const XMLElement* e)
{
    // Only direct text children count; text inside child elements is left to their own parsers.
    for (const XMLNode* n = e->FirstChild(); n; n = n->NextSibling()) {
        if (n->ToText()) {
            for (const char* p = n->Value(); *p; ++p) {
                if (!IsBlank(*p)) return true;
            }
        }
    }
    return false;
}

std::string TextOf(const XMLElement* e)
{
    // GetText gives the first child only when that child is text, so an element without text, such
    // as <string/>, reads as "".
    const char* text = e->GetText();
    return text ? text : "";
}

// A decimal number with optional leading blanks and sign, then only blanks up to the closing tag.
template <typename Number>
Number ReadNumber(const XMLElement* e)
{
    const std::string text = TextOf(e);
    std::size_t start = 0;
    while (start < text.size() && IsBlank(text[start])) ++start;
    // from_chars accepts a leading minus but not a plus, so the plus is skipped here: "  +42 "
    // gives 42.
    if (start < text.size() && text[start] == '+') ++start;
    Number value{};
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    auto [end, error] = std::from_chars(first, last, value);
    if (end == first) throw XmlRpcException("Bad double");
    if constexpr (std::is_integral_v<Number>) {
        if (error == std::errc::result_out_of_range) {
            // An int beyond 32 bits clamps to the nearest limit instead of failing: "-9999999999"
            // gives INT32_MIN.
            value = *first == '-' ? INT32_MIN : INT32_MAX;
            while (end < last && std::isdigit(static_cast<unsigned char>(*end))) ++end;
        }
    }
    while (end < last && IsBlank(*end)) ++end;
    // Anything but blanks after the number throws, naming the element's own tag such as "</i4>".
    // For "4 2", reading stops after 4, skips the blank and then meets 2.
    if (end != last) Expecting("</" + std::string(e->Name()) + ">");
    return value;
}

RpcValue ParseValue(const XMLElement* valueElement, int depth);

RpcValue ParseArray(const XMLElement* array, int depth)
{
    // An array must hold exactly one <data> element and no other text. <data> may hold only
    // elements, and ParseValue requires each of them to be a <value>.
    const XMLElement* data = OnlyChildElement(array, "</array>");
    if (!data || !NameIs(data, "data") || HasNonBlankText(array)) throw XmlRpcException("Expecting tag:  <data>");
    if (HasNonBlankText(data)) Expecting("<value>");
    RpcValue result;
    result.AsType(RpcValue::TypeArray);
    for (const XMLElement* v = data->FirstChildElement(); v; v = v->NextSiblingElement())
        result.AsArray().push_back(ParseValue(v, depth + 1));
    return result;
}

RpcValue ParseStruct(const XMLElement* structElement, int depth)
{
    RpcValue result;
    result.AsType(RpcValue::TypeStruct);
    // Every child element must be a <member>, made of <name> followed by exactly one element,
    // which ParseValue checks is a <value>.
    if (HasNonBlankText(structElement)) Expecting("</struct>");
    for (const XMLElement* member = structElement->FirstChildElement(); member; member = member->NextSiblingElement()) {
        if (!NameIs(member, "member")) Expecting("</struct>");
        const XMLElement* name = member->FirstChildElement();
        if (!name || !NameIs(name, "name")) Expecting("<name>");
        // A name must be plain text. It is taken as is, blanks included, since the document keeps
        // whitespace.
        if (name->FirstChildElement()) throw XmlRpcException("Bad 'name' tag in struct");
        const XMLElement* value = name->NextSiblingElement();
        if (!value) Expecting("<value>");
        if (value->NextSiblingElement()) Expecting("</member>");
        RpcValue parsed = ParseValue(value, depth + 1);
        result.AsStruct().try_emplace(TextOf(name), std::move(parsed));  // the first of a repeated name wins
    }
    return result;
}

RpcValue ParseTyped(const XMLElement* typed, int depth)
{
    if (NameIs(typed, "boolean")) {
        const std::string text = TextOf(typed);
        // The text must be exactly 0 or 1 with no blanks around it, so "true" or " 1" throws.
        if (text != "0" && text != "1") throw XmlRpcException("bad BOOL");
        return RpcValue(text == "1");
    }
    if (NameIs(typed, "i4") || NameIs(typed, "int")) return RpcValue(ReadNumber<int>(typed));
    if (NameIs(typed, "double")) return RpcValue(ReadNumber<double>(typed));
    if (NameIs(typed, "string")) return RpcValue(TextOf(typed));
    if (NameIs(typed, "dateTime.iso8601")) {
        std::tm t{};
        // All six fields are needed, in the form YYYYMMDDThh:mm:ss. Each %d also skips leading
        // blanks and takes a sign, and any text after the seconds is ignored.
        if (std::sscanf(TextOf(typed).c_str(), "%4d%2d%2dT%2d:%2d:%2d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour,
                        &t.tm_min, &t.tm_sec) != 6)
            throw XmlRpcException("Bad time value");
        // The text's month 1 to 12 becomes tm_mon 0 to 11, and tm_year keeps the year as written.
        // The fields the text lacks are set to -1 as unknown.
        t.tm_mon -= 1;
        t.tm_wday = -1;
        t.tm_yday = -1;
        t.tm_isdst = -1;
        return RpcValue(t);
    }
    if (NameIs(typed, "base64")) {
        if (typed->FirstChildElement()) throw XmlRpcException("Bad base64");
        const std::string bytes = Base64Decode(TextOf(typed));
        return RpcValue(RpcValue::Bytes(bytes.begin(), bytes.end()));
    }
    if (NameIs(typed, "array")) return ParseArray(typed, depth);
    if (NameIs(typed, "struct")) return ParseStruct(typed, depth);
    if (NameIs(typed, "nil")) return RpcValue::Nil();
    throw XmlRpcException("Unknown type tag: <" + std::string(typed->Name()) + ">");
}

RpcValue ParseValue(const XMLElement* valueElement, int depth)
{
    if (!NameIs(valueElement, "value")) Expecting("<value>");
    // The depth is checked before any child is read. A top-level value is depth 0, and each array
    // element or struct member is one deeper. A value inside 32 nested containers is still
    // accepted, and one more level throws.
    if (depth > kXmlRpcMaxDepth) throw XmlRpcException("Values nested too deeply");
    // A value holds at most one typed element; with none, its text is an untyped string.
    const XMLElement* typed = OnlyChildElement(valueElement, "</value>");
    if (!typed) {
        // Untyped text is a string; the blanks before it are not part of it.
        std::string text = TextOf(valueElement);
        std::size_t start = 0;
        while (start < text.size() && IsBlank(text[start])) ++start;
        // Only leading blanks go: "<value>  ab </value>" gives "ab ".
        return RpcValue(text.substr(start));
    }
    if (HasNonBlankText(valueElement)) Expecting("</value>");
    return ParseTyped(typed, depth);
}

// A lenient tag reader, used only to recognise what kind of text came back before parsing it.
std::string ReadTag(const std::string& text, std::size_t& pos)
{
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    // When the next non-blank character is not '<', there is no tag. The empty result then fails
    // each of the caller's comparisons, and pos stays at that character.
    if (pos >= text.size() || text[pos] != '<') return {};
    const std::size_t end = text.find('>', pos);
    // Without a closing '>', the rest of the text becomes the tag and pos moves to the end.
    std::string tag = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos + 1);
    pos = end == std::string::npos ? text.size() : end + 1;
    return tag;
}

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    return strncasecmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

const XMLElement* ParseDocument(tinyxml2::XMLDocument& doc, const std::string& text, const char* rootName)
{
    // The whole text, declaration included, is parsed, and a tinyxml2 failure is reported by its
    // error name.
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
        throw XmlRpcException(std::string("Malformed XML-RPC text: ") + doc.ErrorName());
    const XMLElement* root = doc.RootElement();
    if (!root || !NameIs(root, rootName)) Expecting("<" + std::string(rootName) + ">");
    return root;
}

const XMLElement* Child(const XMLElement* parent, const char* name)
{
    const XMLElement* child = parent->FirstChildElement();
    // Only the first child element is considered. In a response a second <param> is never read,
    // and in a request <methodName> must come first.
    if (!child || !NameIs(child, name)) Expecting("<" + std::string(name) + ">");
    return child;
}

}  // namespace

std::string EscapeXmlRpcText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // The cast to unsigned makes bytes of 0x80 and above reach the default branch unchanged
        // instead of counting as negative control codes.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                // Control characters and DEL become decimal character references: a tab becomes
                // &#9; and DEL becomes &#127;.
                if (c < 0x20 || c == 0x7F)
                    out += "&#" + std::to_string(c) + ";";
                else
                    out += ch;
        }
    }
    return out;
}

void EncodeXmlRpcValue(const RpcValue& value, std::string& out)
{
    switch (value.GetType()) {
        case RpcValue::TypeInvalid:
            // An invalid value anywhere in the tree throws, so RpcClient refuses the whole request
            // before any transfer.
            throw XmlRpcException("Undefined XmlRpc value");
        case RpcValue::TypeBoolean:
            out += value.AsBool() ? "<value><boolean>1</boolean></value>" : "<value><boolean>0</boolean></value>";
            break;
        case RpcValue::TypeInt:
            out += "<value><i4>" + std::to_string(value.AsInt()) + "</i4></value>";
            break;
        case RpcValue::TypeDouble:
            out += "<value><double>" + FormatDouble(value.AsDouble()) + "</double></value>";
            break;
        case RpcValue::TypeString:
            // An empty string is marked <string/>; any other string is written untyped, which the
            // reader takes as a string.
            out += value.AsString().empty() ? "<value><string/></value>"
                                            : "<value>" + EscapeXmlRpcText(value.AsString()) + "</value>";
            break;
        case RpcValue::TypeDateTime:
            out += "<value><dateTime.iso8601>" + FormatTime(value.AsDateTime()) + "</dateTime.iso8601></value>";
            break;
        case RpcValue::TypeBase64: {
            const RpcValue::Bytes& bytes = value.AsBytes();
            out += "<value><base64>" +
                   Base64Encode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), 72) +
                   "</base64></value>";
            break;
        }
        case RpcValue::TypeArray:
            out += "<value><array><data>";
            // Arrays and structs recurse, and struct members come out in the map's byte order of
            // names.
            for (const RpcValue& element : value.AsArray()) EncodeXmlRpcValue(element, out);
            out += "</data></array></value>";
            break;
        case RpcValue::TypeStruct:
            out += "<value><struct>";
            for (const auto& [name, member] : value.AsStruct()) {
                out += "<member><name>" + EscapeXmlRpcText(name) + "</name>";
                EncodeXmlRpcValue(member, out);
                out += "</member>";
            }
            out += "</struct></value>\n";
            break;
        case RpcValue::TypeNil:
            out += "<value><nil/></value>";
            break;
    }
}

std::string BuildXmlRpcRequest(const std::string& method, const RpcValue& params)
{
    std::string out = "<?xml version=\"1.0\"?>\r\n<methodCall><methodName>" + method + "</methodName>\r\n<params>";
    // An array is spread into separate parameters, so a single array parameter must be wrapped in
    // an outer array of one element.
    if (params.GetType() == RpcValue::TypeArray) {
        for (const RpcValue& p : params.AsArray()) {
            out += "<param>";
            EncodeXmlRpcValue(p, out);
            out += "</param>";
        }
    } else if (params.Valid()) {
        out += "<param>";
        EncodeXmlRpcValue(params, out);
        out += "</param>\n";
    }
    out += "</params></methodCall>\r\n";
    return out;
}

bool ParseXmlRpcResponse(const std::string& text, RpcValue& result)
{
    std::size_t pos = 0;
    // The first two tags are checked before the full parse so that HTML and other non-XML answers
    // give a readable message. Otherwise the text after the tag read is thrown whole, and
    // RpcClient shortens it for the log.
    if (!StartsWithNoCase(ReadTag(text, pos), "<?xml version")) {
        const std::string rest = text.substr(pos);
        if (rest.find("<html") != std::string::npos || rest.find("<HTML") != std::string::npos)
            throw XmlRpcException(
                "It looks like you've configured the wrong URL. That URL is sending us HTML text, "
                "whereas we need RPC data.");
        throw XmlRpcException(rest);
    }
    // The second tag must be exactly <methodResponse> apart from case. Attributes, blanks inside
    // the tag or a comment before it fail here.
    if (strcasecmp(ReadTag(text, pos).c_str(), "<methodResponse>") != 0) {
        const std::string rest = text.substr(pos);
        if (rest.find("<title>Bad request!</title>") != std::string::npos)
            throw XmlRpcException("Talking HTTP to a HTTPS server?");
        if (rest.find("Object not found") != std::string::npos)
            throw XmlRpcException("Wrong URL (\"Object not found\")");
        throw XmlRpcException(rest);
    }
    // The true argument keeps entity processing on. Whitespace is preserved so string values and
    // names keep their blanks.
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    const XMLElement* root = ParseDocument(doc, text, "methodResponse");
    const XMLElement* first = root->FirstChildElement();
    // A fault must be the root's first child element and must hold a <value> first. Its value is
    // returned with true.
    if (first && NameIs(first, "fault")) {
        result = ParseValue(Child(first, "value"), 0);
        return true;
    }
    if (!first || !NameIs(first, "params")) Expecting("<params>");
    result = ParseValue(Child(Child(first, "param"), "value"), 0);
    return false;
}

std::string BuildXmlRpcResponse(const RpcValue& value, bool fault)
{
    // The output opens with the declaration and <methodResponse> as its first two tags, which are
    // the tags ParseXmlRpcResponse checks before parsing.
    std::string out = "<?xml version=\"1.0\"?>\r\n<methodResponse>";
    out += fault ? "<fault>" : "<params><param>";
    EncodeXmlRpcValue(value, out);
    out += fault ? "</fault>" : "</param></params>";
    out += "</methodResponse>\r\n";
    return out;
}

void ParseXmlRpcRequest(const std::string& text, std::string& method, RpcValue& params)
{
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    const XMLElement* root = ParseDocument(doc, text, "methodCall");
    // <methodName> must be the root's first child element, and its text is not trimmed.
    method = TextOf(Child(root, "methodName"));
    params.Clear();
    params.AsType(RpcValue::TypeArray);
    // FirstChildElement with a name matches that name exactly, unlike NameIs. Without <params> the
    // result is an empty array.
    const XMLElement* list = root->FirstChildElement("params");
    for (const XMLElement* p = list ? list->FirstChildElement() : nullptr; p; p = p->NextSiblingElement()) {
        if (!NameIs(p, "param")) Expecting("<param>");
        params.AsArray().push_back(ParseValue(Child(p, "value"), 0));
    }
}

std::string ReducePageToText(const std::string& page)
{
    std::string text;
    text.reserve(page.size());
    for (const char c : page) {
        // CR is dropped and tab becomes space, so the loop below only has to handle spaces and
        // newlines.
        if (c != '\r') text += c == '\t' ? ' ' : c;
    }
    // One pass: a "<" with a ">" after it starts a tag, removed with the blanks that follow it, or
    // replaced by one space when it would glue two words together.
    const std::size_t lastClose = text.rfind('>');
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        // A '<' after the last '>' cannot start a tag and is kept as text, as in "a < b".
        if (text[i] != '<' || lastClose == std::string::npos || lastClose < i) {
            out += text[i++];
            continue;
        }
        // This find cannot fail, because lastClose at or after i guarantees a '>' from here on.
        i = text.find('>', i) + 1;
        // For example, "<p>Not found</p>\n" loses <p> (out is still empty, so no space is added),
        // keeps "Not found", then drops </p> and the newline after it. "a<b>c" gives "a c".
        if (i < text.size() && (text[i] == ' ' || text[i] == '\n')) {
            while (i < text.size() && (text[i] == ' ' || text[i] == '\n')) ++i;
        } else if (!out.empty() && out.back() != ' ' && out.back() != '\n') {
            out += ' ';
        }
    }
    // A page made only of tags, such as "<html></html>", leaves nothing.
    if (out.empty()) return "Unknown Error";
    if (out.back() == '\n') out.pop_back();
    return out;
}
