// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/formats/playlist_formats.h"

#include <limits>

#include "playlist/formats/m3u_parser.h"
#include "playlist/formats/plml_format.h"
#include "playlist/formats/pls_parser.h"
#include "playlist/formats/text_codec.h"
#include "playlist/formats/xml_import_parsers.h"
#include "playlist/formats/xspf_parser.h"

namespace playlistParser_ {

namespace {

// Microseconds per second; entries hold durations in microseconds.
constexpr int64_t kMicro = 1000000;

// The start of a text document in lower case, without byte-order mark and leading blanks.
std::string Head(std::string_view data, size_t size = 4096)
{
    // Only the first `size` bytes are decoded, and they are lowercased so the probes can compare
    // against lowercase literals.
    std::string head = ToLowerAscii(DecodeByByteOrderMark(data.substr(0, size)).text);
    // When the head is all blanks, find_first_not_of gives npos and min clamps it to the size, so
    // the whole head is erased.
    head.erase(0, std::min(head.size(), head.find_first_not_of(" \t\r\n")));
    return head;
}

int64_t Scale(int64_t value, int64_t factor)
{
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    // Clamps instead of overflowing: Scale(10^13, 10^6) gives INT64_MAX, and the negative side
    // stops at -INT64_MAX. The factor must be positive.
    if (value > kMax / factor) return kMax;
    if (value < -kMax / factor) return -kMax;
    return value * factor;
}

ParseResult Failed(std::string error)
{
    ParseResult r;
    r.error = std::move(error);
    return r;
}

// Runs a format's parser and turns each record it kept into an entry; `convert` may refuse a record.
template <typename Parser, typename Convert>
ParseResult ParseWith(Parser parser, std::string_view data, Convert convert)
{
    // The parser is taken by value; when Read fails, its error text becomes the result's error.
    if (!parser.Read(data)) return Failed(parser.error);
    ParseResult r;
    r.ok = true;
    for (auto& record : parser.entries) {
        PlaylistEntry e;
        // Records that convert refuses are dropped, and the parse still counts as successful.
        if (convert(record, e)) r.entries.push_back(std::move(e));
    }
    return r;
}

// --- M3U / M3U8
bool ProbeM3U(std::string_view data)
{
    return Head(data, 64).starts_with("#extm3u");
}

ParseResult ParseM3U(std::string_view data, std::string_view fileName)
{
    // An empty file name falls back to the lenient .m3u rules.
    return ParseWith(playlistParserM3U(fileName.empty() ? std::string_view("playlist.m3u") : fileName), data,
                     [](_inf_record& rec, PlaylistEntry& e) {
                         e.location = std::move(rec.location);
                         e.title = std::move(rec.title);
                         // The album art URL goes into the album field; WriteM3U takes it back
                         // from album.
                         e.album = std::move(rec.albumArt);
                         e.duration = rec.duration;
                         // The title falls back to the location, so in practice this drops the
                         // records whose location is empty.
                         return !e.title.empty() && !e.location.empty();
                     });
}

std::string WriteM3U(const std::vector<PlaylistEntry>& entries)
{
    playlistParserM3U parser;  // plain extended M3U
    for (const PlaylistEntry& e : entries)
        parser.entries.push_back({e.duration < 0 ? -1 : e.duration / kMicro, e.title, e.location, e.album});
    return parser.Write();
}

// --- PLS
bool ProbePLS(std::string_view data)
{
    const std::string head = Head(data, 1024);
    // "[playlist]" is also accepted at the start of a later line within the first 1024 bytes.
    return head.starts_with("[reference]") || head.starts_with("[playlist]") ||
           head.find("\n[playlist]") != std::string::npos;
}

ParseResult ParsePLS(std::string_view data, std::string_view)
{
    return ParseWith(playlistParserPLS(), data, [](PLSInfoItem& item, PlaylistEntry& e) {
        e.location = std::move(item.location);
        e.title = std::move(item.title);
        // PLS lengths are seconds; the parser's -1 for a missing length becomes -1000000, which is
        // negative and so means unknown.
        e.duration = Scale(item.length, kMicro);
        return true;
    });
}

std::string WritePLS(const std::vector<PlaylistEntry>& entries)
{
    playlistParserPLS parser;
    // The division truncates toward zero, so the written lengths are whole seconds.
    for (const PlaylistEntry& e : entries) parser.entries.push_back({e.title, e.location, e.duration / kMicro});
    return parser.Write();
}

// --- XSPF
bool ProbeXSPF(std::string_view data)
{
    const std::string head = Head(data);
    // Both tags must appear in the first 4096 bytes.
    return head.find("<playlist") != std::string::npos && head.find("<tracklist") != std::string::npos;
}

ParseResult ParseXSPF(std::string_view data, std::string_view)
{
    return ParseWith(playlistParserXSPF(), data, [](XSPFInfo_& info, PlaylistEntry& e) {
        e.location = std::move(info.location);
        e.title = std::move(info.title);
        e.artist = std::move(info.creator);
        e.album = std::move(info.album);
        e.duration = info.duration;
        e.trackNumber = info.trackNumber;
        return true;
    });
}

std::string WriteXSPF(const std::vector<PlaylistEntry>& entries)
{
    playlistParserXSPF parser;
    for (const PlaylistEntry& e : entries)
        parser.entries.push_back(
            {LocationToXspf(e.location), e.title, e.artist, e.album, e.duration / 1000, e.trackNumber});
    return parser.Write();
}

// --- ASX, WPL, B4S
bool ProbeASX(std::string_view data)
{
    return Head(data).find("<asx") != std::string::npos;
}

ParseResult ParseASX(std::string_view data, std::string_view)
{
    return ParseWith(playlistParserASX(), data, [](ASXInfo_& info, PlaylistEntry& e) {
        e.location = std::move(info.location);
        e.title = std::move(info.title);
        e.artist = std::move(info.artist);
        e.genre = std::move(info.author);
        return !e.location.empty();  // nothing to play otherwise
    });
}

bool ProbeWPL(std::string_view data)
{
    const std::string head = Head(data);
    // "<smil" must open the document, after any byte-order mark and blanks.
    return head.find("<?wpl") != std::string::npos || head.starts_with("<smil");
}

ParseResult ParseWPL(std::string_view data, std::string_view)
{
    return ParseWith(playlistParserWPL(), data, [](WPLInfo_& info, PlaylistEntry& e) {
        e.location = std::move(info.location);
        e.title = std::move(info.title);
        return true;
    });
}

bool ProbeB4S(std::string_view data)
{
    return Head(data).find("<winampxml") != std::string::npos;
}

ParseResult ParseB4S(std::string_view data, std::string_view)
{
    return ParseWith(playlistParserB4S(), data, [](B4SInfo_& info, PlaylistEntry& e) {
        e.location = std::move(info.location);
        e.title = std::move(info.title);
        e.duration = info.length;  // kept as it stands, as microseconds
        return true;
    });
}

// --- own format
bool ProbePLML(std::string_view data)
{
    // Matches the start WritePlml produces: the FF FF tag, two schema bytes of any value, the name
    // length 13 as 0D 00, then the 13 name bytes, 19 bytes in all.
    return data.size() >= 19 && data.substr(0, 2) == "\xFF\xFF" &&
           data.substr(4, 2) == std::string_view("\x0D\x00", 2) && data.substr(6, 13) == kPlmlClassName;
}

ParseResult ParsePLML(std::string_view data, std::string_view)
{
    return ReadPlml(data);
}

// FormatByContent takes the first matching probe, so the order matters; the M3U8 row shares its
// probe with M3U and is never chosen by content. Rows with a nullptr writer are read-only.
constexpr PlaylistFormat kFormats[] = {
    {"M3U", "m3u", ProbeM3U, ParseM3U, WriteM3U}, {"M3U8", "m3u8", ProbeM3U, ParseM3U, WriteM3U},
    {"PLS", "pls", ProbePLS, ParsePLS, WritePLS}, {"XSPF", "xspf", ProbeXSPF, ParseXSPF, WriteXSPF},
    {"ASX", "asx", ProbeASX, ParseASX, nullptr},  {"WPL", "wpl", ProbeWPL, ParseWPL, nullptr},
    {"B4S", "b4s", ProbeB4S, ParseB4S, nullptr},  {"PLML", "plml", ProbePLML, ParsePLML, WritePlml},
};

}  // namespace

std::span<const PlaylistFormat> PlaylistFormats()
{
    return kFormats;
}

const PlaylistFormat* FormatForPath(std::string_view path)
{
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a directory, so "a.b/list" has no extension and gives
    // nullptr.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return nullptr;
    const std::string_view ext = path.substr(dot + 1);
    for (const PlaylistFormat& f : kFormats) {
        if (EqualsNoCase(ext, f.extension)) return &f;
    }
    return nullptr;
}

const PlaylistFormat* FormatByContent(std::string_view data)
{
    for (const PlaylistFormat& f : kFormats) {
        if (f.probe(data)) return &f;
    }
    return nullptr;
}

ParseResult ParsePlaylist(std::string_view data, std::string_view fileName)
{
    const PlaylistFormat* format = FormatForPath(fileName);
    if (!format) return Failed("not a playlist file extension");
    // The format named by the extension is always tried first.
    ParseResult result = format->parse(data, fileName);
    if (result.ok) return result;
    const PlaylistFormat* actual = FormatByContent(data);
    // Comparing the parse functions avoids running the same parser twice, for example for M3U and
    // M3U8, which share ParseM3U.
    if (actual && actual->parse != format->parse) {
        ParseResult other = actual->parse(data, fileName);
        if (other.ok) return other;
    }
    // When the fallback also fails, the error from the extension's format is the one reported.
    return result;
}

}  // namespace playlistParser_
