// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "playlist/formats/playlist_parser.h"

namespace playlistParser_ {

struct _inf_record {
    int64_t duration = -1;  // microseconds when read (-1 when not given); whole seconds when written
    std::string title;      // UTF-8
    std::string location;   // UTF-8 (a location that is not valid text in a strict file is left out)
    std::string albumArt;   // value of "EXTALBUMARTURL:"
};

// M3U and M3U8 (the extended and the HLS directives it knows are read, others ignored).
class playlistParserM3U : public playlistParser<_inf_record> {
public:
    enum PlaylistType { kNone = 0, kVod = 1, kEvent = 2, kLive = 3, kVrnt = 4 };

    // The file name decides between the strict (.m3u8) and the lenient (.m3u) text rules.
    explicit playlistParserM3U(std::string_view fileName = "playlist.m3u") : m_fileName(fileName) {}

    bool Read(std::string_view data) override;
    std::string Write() const override;

    int playlistType = kNone;
    uint8_t targetDuration = 0;
    uint8_t version = 0;
    uint16_t mediaSequence = 0;

private:
    std::string m_fileName;
};

}  // namespace playlistParser_
