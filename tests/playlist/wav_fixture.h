// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

// Tiny media files written directly, fast enough to make hundreds in a test.
namespace wav_fixture {

inline void Put16(std::string& s, uint16_t v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}

inline void Put32(std::string& s, uint32_t v)
{
    Put16(s, static_cast<uint16_t>(v & 0xFFFF));
    Put16(s, static_cast<uint16_t>(v >> 16));
}

// A small PCM WAV (8 kHz mono 16-bit) with a RIFF INFO title, written directly: quick to make in bulk.
inline void WriteWav(const std::string& path, const std::string& title, uint32_t samples)
{
    std::string name = title + '\0';
    if (name.size() % 2) name += '\0';
    std::string info = "INFO";
    info += "INAM";
    Put32(info, static_cast<uint32_t>(name.size()));
    info += name;
    std::string body = "WAVEfmt ";
    Put32(body, 16);
    Put16(body, 1);
    Put16(body, 1);
    Put32(body, 8000);
    Put32(body, 16000);
    Put16(body, 2);
    Put16(body, 16);
    body += "LIST";
    Put32(body, static_cast<uint32_t>(info.size()));
    body += info;
    body += "data";
    Put32(body, samples * 2);
    body.append(samples * 2, '\0');
    std::string file = "RIFF";
    Put32(file, static_cast<uint32_t>(body.size()));
    std::ofstream(path, std::ios::binary) << file << body;
}

}  // namespace wav_fixture
