// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/formats/m3u_parser.h"

#include <optional>

#include "playlist/formats/text_codec.h"

namespace playlistParser_ {

namespace {

// Holds each name at the index of its PlaylistType value, so the lookups in Read and Write can
// index by type.
constexpr std::string_view kTypeNames[] = {"", "VOD", "EVENT", "LIVE", "VRNT"};

// Returns an empty view when s is empty or consists only of the given characters.
std::string_view SkipChars(std::string_view s, std::string_view chars)
{
    const size_t pos = s.find_first_not_of(chars);
    return pos == std::string_view::npos ? std::string_view{} : s.substr(pos);
}

// Directives seen since the last location line; reset after each entry, so they apply only to the
// next location.
struct Pending {
    std::optional<std::string> title;
    int64_t duration = -1;
    std::string albumArt;
};

}  // namespace

bool playlistParserM3U::Read(std::string_view data)
{
    entries.clear();
    error.clear();
    if (data.size() < 8) {
        error = "file too short for a playlist";
        return false;
    }
    // Only the last path component is searched for a dot, so "dir.d/list" fails for having no
    // extension.
    const size_t slash = m_fileName.find_last_of('/');
    const std::string_view name = std::string_view(m_fileName).substr(slash == std::string::npos ? 0 : slash + 1);
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) {
        error = "playlist name without an extension";
        return false;
    }

    const DecodedText decoded = DecodeByByteOrderMark(data);
    // "RTSPtext" is tested on the raw bytes before any byte-order mark is removed.
    bool strict = EqualsNoCase(name.substr(dot), ".m3u8") || StartsWithNoCase(data, "RTSPtext");
    if (decoded.encoding == TextEncoding::Utf8Bom) {
        if (data.size() < 12) {
            error = "file too short for a playlist";
            return false;
        }
        strict = true;
    }
    // Text converted from UTF-16 is valid UTF-8 already.
    auto convert = [strict](std::string_view text) -> std::optional<std::string> {
        // In strict mode text that is not valid UTF-8 is refused (nullopt); otherwise it is
        // converted as Latin-1.
        if (IsValidUtf8(text)) return std::string(text);
        if (strict) return std::nullopt;
        return Latin1ToUtf8(text);
    };

    Pending pending;
    for (std::string_view line : SplitLines(decoded.text)) {
        line = SkipChars(line, "\t\n\r ");
        if (line.empty()) continue;
        if (line[0] == '#') {
            // Every leading '#' and blank is stripped, so "##EXTINF:" and "# EXTINF:" match as
            // well.
            const std::string_view d = SkipChars(line, "#\t \r\n");
            if (StartsWithNoCase(d, "EXTINF:")) {
                // Example: "#EXTINF:123, Artist - Song" leaves rest "123, Artist - Song"; the
                // comma is at 3, the duration becomes 123000000 microseconds, and the text after "
                // - " gives the title "Song".
                const std::string_view rest = SkipChars(d.substr(7), " \t");
                const size_t comma = rest.find(',');
                // Without a comma the title is dropped and the duration becomes 0, not the -1 used
                // for a missing tag.
                if (comma == std::string_view::npos) {
                    pending.title.reset();
                    pending.duration = 0;
                    continue;
                }
                const int64_t seconds = ParseInt64(rest.substr(0, comma));
                // A negative number such as -1 leaves the duration unchanged, and more seconds
                // than fit in microseconds clamp to INT64_MAX instead of overflowing.
                if (seconds >= 0) pending.duration = seconds > INT64_MAX / 1000000 ? INT64_MAX : seconds * 1000000;
                std::string_view text = rest.substr(comma + 1);
                if (const size_t dash = text.find(" - "); dash != std::string_view::npos)
                    text = text.substr(dash + 3);
                else if (const size_t c2 = text.find(','); c2 != std::string_view::npos)
                    text = text.substr(c2 + 1);
                // Our own exports write ", title": the blank belongs to the separator.
                pending.title = convert(SkipChars(text, " \t"));
            } else if (StartsWithNoCase(d, "EXTVLCOPT:")) {
                // options for another player
            } else if (StartsWithNoCase(d, "EXTALBUMARTURL:")) {
                // Text that strict mode refuses leaves the album art empty.
                pending.albumArt = convert(d.substr(15)).value_or(std::string());
            } else if (StartsWithNoCase(d, "EXT-X-TARGETDURATION:")) {
                targetDuration = static_cast<uint8_t>(ParseInt64(d.substr(21)));
            } else if (StartsWithNoCase(d, "EXT-X-VERSION:")) {
                version = static_cast<uint8_t>(ParseInt64(d.substr(14)));
            } else if (StartsWithNoCase(d, "EXT-X-MEDIA-SEQUENCE:")) {
                mediaSequence = static_cast<uint16_t>(ParseInt64(d.substr(21)));
            } else if (StartsWithNoCase(d, "EXT-X-PLAYLIST-TYPE:")) {
                const std::string_view type = d.substr(20);
                // An unknown type name resets to kNone, so Write then produces a plain extended
                // M3U.
                playlistType = kNone;
                for (int t = kVod; t <= kVrnt; ++t) {
                    if (EqualsNoCase(type, kTypeNames[t])) playlistType = t;
                }
            }
            continue;
        }
        if (StartsWithNoCase(line, "RTSPtext")) continue;

        _inf_record record;
        const std::optional<std::string> location = convert(line);
        record.location = location.value_or(std::string());
        // A missing or empty title falls back to the location text.
        if (pending.title && !pending.title->empty())
            record.title = *pending.title;
        else
            record.title = location.value_or(std::string());
        record.duration = pending.duration;
        record.albumArt = pending.albumArt;
        entries.push_back(std::move(record));
        pending = Pending();
    }
    return true;
}

std::string playlistParserM3U::Write() const
{
    // With no entries the result is "", as the base class requires.
    if (entries.empty()) return {};
    // Without a type it is a plain extended M3U: HLS tags would make other players take a list
    // of local files for a stream ("-1": length unknown).
    const bool hls = playlistType != kNone;
    std::string out = "#EXTM3U";
    if (hls)
        out += "\n#EXT-X-TARGETDURATION:" + std::to_string(targetDuration) +
               "\n#EXT-X-VERSION:" + std::to_string(version) +
               "\n#EXT-X-MEDIA-SEQUENCE:" + std::to_string(mediaSequence) + "\n#EXT-X-PLAYLIST-TYPE:" +
               std::string(playlistType > kNone && playlistType <= kVrnt ? kTypeNames[playlistType] : "");
    for (const _inf_record& r : entries) {
        // Durations here are whole seconds because the caller has already divided them. A plain
        // list writes each negative value as -1; an HLS list writes the value as it stands.
        const int64_t seconds = hls || r.duration >= 0 ? r.duration : -1;
        out += "\n#EXTINF:" + std::to_string(seconds) + "," + OneLine(r.title) + "\n" + OneLine(r.location);
    }
    // A LIVE list is left open; every other HLS type is closed with ENDLIST.
    if (hls && playlistType != kLive) out += "\n#EXT-X-ENDLIST";
    return ToCrLf(out);
}

}  // namespace playlistParser_
