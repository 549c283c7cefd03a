// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/base64.h"

#include <cstring>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

std::string Base64Encode(std::string_view bytes, std::size_t lineLength)
{
    std::string out;
    // Four characters per started group of three bytes, plus one line feed per full line and one
    // spare.
    out.reserve((bytes.size() + 2) / 3 * 4 + (lineLength ? bytes.size() / lineLength + 1 : 0));
    std::size_t column = 0;
    auto put = [&](char c) {
        out += c;
        if (lineLength && ++column == lineLength) {
            out += '\n';
            column = 0;
        }
    };
    // Reads past the end give zero bits, so the last group's missing bytes encode as zero before
    // being replaced by "=".
    const auto at = [&](std::size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u; };
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const unsigned n = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
        put(kAlphabet[n >> 18 & 63]);
        put(kAlphabet[n >> 12 & 63]);
        // One leftover byte gives two characters then "==", and two leftover bytes give three
        // characters then "=".
        put(i + 1 < bytes.size() ? kAlphabet[n >> 6 & 63] : '=');
        put(i + 2 < bytes.size() ? kAlphabet[n & 63] : '=');
    }
    return out;
}

std::string Base64Decode(std::string_view text)
{
    std::string out;
    out.reserve(text.size() / 4 * 3);
    unsigned accumulator = 0;
    int bits = 0;
    for (const char c : text) {
        if (c == '=') break;
        // The nul check is needed because strchr finds the terminator for '\0', which would map to
        // index 64.
        const char* found = c ? std::strchr(kAlphabet, c) : nullptr;
        if (!found) continue;
        // Each character adds 6 bits, and a byte is emitted once 8 or more are held. The 24-bit
        // mask keeps the shift from overflowing, since at most 13 bits are ever pending.
        accumulator = (accumulator << 6 | static_cast<unsigned>(found - kAlphabet)) & 0xFFFFFF;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>(accumulator >> bits & 0xFF);
        }
    }
    return out;
}
