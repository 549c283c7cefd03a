// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/formats/uri_util.h"

#include <uriparser/Uri.h>

#include <cctype>
#include <vector>

#include "playlist/formats/text_codec.h"

namespace playlistParser_ {

bool IsUrl(std::string_view text)
{
    if (!HasSchemePrefix(text))  // cheap refusal of paths before asking uriparser
        return false;
    // uriparser reads a NUL-terminated string, so the view is copied.
    const std::string s(text);
    UriUriA uri;
    const char* error = nullptr;
    if (uriParseSingleUriA(&uri, s.c_str(), &error) != URI_SUCCESS) return false;
    // Only the scheme's length is checked here; HasSchemePrefix has already required its first
    // character to be a letter.
    const bool scheme = uri.scheme.first && uri.scheme.afterLast - uri.scheme.first >= 2;
    // The parsed URI's members are released before the result is returned.
    uriFreeUriMembersA(&uri);
    return scheme;
}

bool HasSchemePrefix(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() &&
           (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '+' || text[i] == '-' || text[i] == '.'))
        ++i;
    return i >= 2 && i < text.size() && text[i] == ':' && std::isalpha(static_cast<unsigned char>(text[0]));
}

bool IsFileUri(std::string_view text)
{
    return StartsWithNoCase(text, "file:");
}

std::string FileUriToPath(std::string_view uri)
{
    if (!IsFileUri(uri)) return {};
    // Common case, and long lists are full of it: an absolute path with nothing escaped.
    if (uri.size() > 7 && uri.substr(5, 3) == "///" && uri.find('%') == std::string_view::npos)
        return std::string(uri.substr(7));
    // uriparser wants the scheme in lower case.
    std::string s = "file:" + std::string(uri.substr(5));
    // The buffer holds the URI's length plus the terminator; decoding never makes the text longer.
    std::vector<char> out(s.size() + 1, '\0');
    if (uriUriStringToUnixFilenameA(s.c_str(), out.data()) != URI_SUCCESS) return {};
    std::string path(out.data());
    if (StartsWithNoCase(path, "file:"))  // "file:name" without slashes is left whole by uriparser
        path.erase(0, 5);
    return path;
}

std::string PathToFileUri(std::string_view path)
{
    const std::string s(path);
    std::vector<char> out(8 + 3 * s.size() + 1, '\0');
    if (uriUnixFilenameToUriStringA(s.c_str(), out.data()) != URI_SUCCESS) return {};
    return std::string(out.data());
}

static int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string PercentDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Both following characters must be hex digits: "%41" gives "A", while "%4", "%zz" and
        // "100%" are copied unchanged. The decoded bytes need not form UTF-8.
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace playlistParser_
