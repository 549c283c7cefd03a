// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "playlist/formats/playlist_parser.h"

namespace playlistParser_ {

struct PLSInfoItem {
    std::string title;     // UTF-8
    std::string location;  // UTF-8
    int64_t length = -1;   // seconds, -1 when not given
};

// PLS, and the INI-style "[Reference]" files that servers send for streams.
class playlistParserPLS : public playlistParser<PLSInfoItem> {
public:
    bool Read(std::string_view data) override;
    std::string Write() const override;

    size_t version = 2;
};

}  // namespace playlistParser_
