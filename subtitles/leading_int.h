// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace subtitles_detail {

// Leading decimal digits, as stored switches and name fields have always been read ("" gives 0);
// stops before the value could overflow.
inline int LeadingInt(const std::string& text)
{
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9' || value > 100000000) break;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace subtitles_detail
