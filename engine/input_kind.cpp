// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/input_kind.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include <netdb.h>
#include <uriparser/Uri.h>

#include "engine/capture_input.h"

namespace MediaPlayer {

namespace {

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    // Only the prefix's length is compared, and without regard to case, so "VIDEO=2" matches
    // "video=".
    return strncasecmp(text.c_str(), prefix, strlen(prefix)) == 0;
}

// The scheme of a parsed URI, "" when none.
std::string UriScheme(const std::string& text)
{
    UriUriA uri;
    const char* error = nullptr;
    // A text that uriparser rejects counts as having no scheme.
    if (uriParseSingleUriA(&uri, text.c_str(), &error) != URI_SUCCESS) return "";
    std::string scheme;
    if (uri.scheme.first && uri.scheme.afterLast) scheme.assign(uri.scheme.first, uri.scheme.afterLast);
    uriFreeUriMembersA(&uri);
    return scheme;
}

// An empty rest gives the fallback. An all-digit rest becomes a device node only when the fallback
// is under /dev/: "2" gives "/dev/video2", while "audio=3" keeps "3". Any other rest passes as
// typed.
std::string CaptureDevice(const std::string& rest, const char* fallback)
{
    if (rest.empty()) return fallback;
    bool numeric = rest.find_first_not_of("0123456789") == std::string::npos;
    return numeric && std::string(fallback).rfind("/dev/", 0) == 0 ? "/dev/video" + rest : rest;
}

}  // namespace

bool IsUri(const std::string& text)
{
    // A one-letter scheme, as in "c:/x", is not taken as a URI.
    return UriScheme(text).size() >= 2;
}

std::string FileUriToPath(const std::string& uri)
{
    if (strcasecmp(UriScheme(uri).c_str(), "file") != 0) return "";
    // Schemes are case-insensitive; the converter only knows the lower-case spelling.
    std::string lowered = "file" + uri.substr(4);
    std::vector<char> path(lowered.size() + 1);
    if (uriUriStringToUnixFilenameA(lowered.c_str(), path.data()) != URI_SUCCESS) return "";
    return path.data();
}

const char* NetworkTimeoutOption(const std::string& address)
{
    const std::string scheme = UriScheme(address);
    auto is = [&](const char* name) { return strcasecmp(scheme.c_str(), name) == 0; };
    if (is("rtsp") || is("rtsps") || is("udp")) return "timeout";
    if (is("rtp") || is("srtp")) return nullptr;
    return "rw_timeout";
}

bool HostResolves(const std::string& address)
{
    UriUriA uri;
    const char* error = nullptr;
    // An address that does not parse, or that has no host, is not judged here and counts as
    // resolving.
    if (uriParseSingleUriA(&uri, address.c_str(), &error) != URI_SUCCESS) return true;
    std::string host;
    if (uri.hostText.first && uri.hostText.afterLast) host.assign(uri.hostText.first, uri.hostText.afterLast);
    uriFreeUriMembersA(&uri);
    if (host.empty()) return true;
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int ret = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (found) freeaddrinfo(found);
    // Only the answers "name unknown", "permanent failure" and "no data" count as unresolved; a
    // temporary failure or a system error gives true.
    return ret != EAI_NONAME && ret != EAI_FAIL && ret != EAI_NODATA;
}

ClassifiedInput ClassifyInput(const std::string& text)
{
    ClassifiedInput input;
    input.address = text;
    // A lone "-" reads standard input through FFmpeg's pipe protocol.
    if (text == "-") {
        input.kind = InputKind::kPipe;
        input.address = "pipe:";
    } else if (StartsWithNoCase(text, "video=")) {
        input.kind = InputKind::kCapture;
        input.format_name = "v4l2";
        // With a microphone chosen too, the camera is this input; its name alone goes to v4l2.
        const std::optional<CaptureInputPair> pair = SplitCaptureInput(text);
        // substr(6) drops "video="; for example, "video=1" gives "/dev/video1" and "video=" gives
        // "/dev/video0".
        input.address = CaptureDevice((pair ? pair->picture : text).substr(6), "/dev/video0");
    } else if (StartsWithNoCase(text, "audio=")) {
        input.kind = InputKind::kCapture;
        input.format_name = "pulse";
        // An empty rest after "audio=" names the "default" source.
        input.address = CaptureDevice(text.substr(6), "default");
    } else if (strcasecmp(text.c_str(), "desktop") == 0) {
        input.kind = InputKind::kDesktop;
        input.format_name = "x11grab";
        const char* display = getenv("DISPLAY");  // NOLINT(concurrency-mt-unsafe): the environment is never written
        // An unset or empty DISPLAY falls back to ":0.0".
        input.address = display && *display ? display : ":0.0";
    } else if (strcasecmp(UriScheme(text).c_str(), "file") == 0) {
        input.kind = InputKind::kFile;
        input.address = FileUriToPath(text);
    } else if (IsUri(text)) {
        // A network address keeps the text as typed; any text matching no branch stays kLocal with
        // its address unchanged.
        input.kind = InputKind::kNetwork;
    }
    return input;
}

}  // namespace MediaPlayer
