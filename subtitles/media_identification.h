// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "subtitles/subtitle_info.h"

// Describes a local media file for the subtitle services. Fields that already hold a value (a
// non-empty text, a number other than −1) are kept, so callers may preset them.
// Returns 0, or −1 when the file cannot be opened (then nothing is changed).
int Identify(SubtitleInfo& info, const std::string& path);

// What the name alone tells (release pattern, season and episode, disc, hearing impaired):
// the part of Identify that needs no file.
void IdentifyName(SubtitleInfo& info, const std::string& utf8Path);

// The 64-bit hash of the OpenSubtitles and podnapisi services (file size plus the 64-bit words of
// the first and last 64 KiB), and its text form of 16 lowercase hexadecimal digits.
uint64_t OpenSubtitlesHash(const SubtitleInfo& info);
std::string FormatOpenSubtitlesHash(uint64_t hash);

// The SubDB hash: MD5 of the first and last 64 KiB (zero-filled when the file is shorter).
std::string SubDBHash(const SubtitleInfo& info);

// MD5 digest of `data` as 32 lowercase hexadecimal digits.
std::string Md5Hex(const std::string& data);

// Ranks a found subtitle against the media and stores the value in result.score: the match terms
// in the low 16 bits, bit 16 when its hearing-impaired flag is the preferred one, the language rank
// (0 to 255) in bits 24 to 31.
int32_t Score(const SubtitleInfo& media, SubtitleInfo& result, int preferHearingImpaired, int languageRank);

// The title as compared by Score: " and " and punctuation become one space, apostrophes go.
std::string NormaliseTitle(const std::string& title);
