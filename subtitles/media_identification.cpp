// SPDX-License-Identifier: GPL-3.0-or-later
#include "subtitles/media_identification.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <strings.h>
#include <vector>

#include <openssl/evp.h>

#include "platform/regular_file.h"
#include "subtitles/leading_int.h"
#include "subtitles/media_name_patterns.h"

namespace {

namespace P = MediaNamePatterns;

// Size of the block read at each end of the media for both hashes. A file shorter than this is
// read whole at both ends, so the two blocks cover the same bytes.
constexpr int64_t kHashBlock = 65536;
// Cap passed to ReadRegularFile for the ".nfo" text searched for a movie link.
constexpr std::size_t kMaxNfoBytes = 1 << 20;

// Groups 1 … n of a match (an unmatched group gives ""); a group equal to the whole match is left out.
std::vector<std::string> Groups(const std::vector<re2::StringPiece>& m)
{
    // Slot 0 of `m` is the whole match, so groups start at 1. Skipping a group whose text equals
    // the whole match moves every later group down one place.
    std::vector<std::string> groups;
    for (std::size_t i = 1; i < m.size(); ++i) {
        if (m[i].data() && m[i] == m[0]) continue;
        groups.push_back(m[i].data() ? std::string(m[i].data(), m[i].size()) : std::string());
    }
    // Padding to at least 12 lets callers index g[0] to g[10] without checking. For example, three
    // groups give 12 entries, the last nine empty.
    groups.resize(std::max<std::size_t>(groups.size(), 12));  // missing groups read as ""
    return groups;
}

// Searches the pattern in the text; on a match `groups` receives its groups as Groups() gives them.
bool Search(const std::string& text, const RE2& pattern, std::vector<std::string>* groups = nullptr)
{
    // One slot more than the capturing groups, because slot 0 receives the whole match.
    std::vector<re2::StringPiece> m(static_cast<std::size_t>(pattern.NumberOfCapturingGroups()) + 1);
    // UNANCHORED finds the first match anywhere in the text, not only at its start.
    if (!pattern.Match(text, 0, text.size(), RE2::UNANCHORED, m.data(), static_cast<int>(m.size()))) return false;
    if (groups) *groups = Groups(m);
    return true;
}

std::string ReplaceAll(std::string text, const RE2& pattern, const char* with)
{
    RE2::GlobalReplace(&text, pattern, with);
    return text;
}

using subtitles_detail::LeadingInt;

// Only an empty field takes the value, so values preset by the caller, or set by an earlier match,
// win.
void Fill(std::string& field, const std::string& value)
{
    if (field.empty()) field = value;
}

// −1 marks a number as unset; any other value, 0 included, is kept.
void Fill(int32_t& field, int32_t value)
{
    if (field == -1) field = value;
}

int32_t YearOf(const std::string& group)
{
    // An absent group gives −1 (unknown) rather than LeadingInt's 0; "2019" gives 2019.
    return group.empty() ? -1 : LeadingInt(group);
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    // The size test comes first because strcasecmp stops at the first NUL and would not see a
    // longer tail.
    return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

// Reads a block of the media through its reader or from its file; the byte count (0 on failure).
int64_t ReadBlock(const SubtitleInfo& info, std::ifstream& file, int64_t offset, char* buffer, int64_t size)
{
    if (info.reader) {
        const int64_t n = info.reader->ReadAt(offset, buffer, size);
        // A negative count from the reader is reported as 0 bytes, so SumWords and the MD5 buffer
        // see nothing read.
        return n < 0 ? 0 : n;
    }
    // clear() drops the eof/fail state left by an earlier short read; without it the second seekg
    // and read would do nothing.
    file.clear();
    file.seekg(offset);
    file.read(buffer, size);
    // gcount() is the number of bytes actually read, which is fewer than `size` near the end of
    // the file.
    return file.gcount();
}

int64_t MediaSize(const SubtitleInfo& info)
{
    // With a reader, the stored size is returned as it stands, −1 included; the file system is
    // asked only when there is no reader and the size is unset.
    if (info.fileSize >= 0 || info.reader) return info.fileSize;
    std::error_code ec;
    const auto size = std::filesystem::file_size(info.mediaPath, ec);
    return ec ? -1 : static_cast<int64_t>(size);
}

uint64_t SumWords(const char* data, int64_t bytes)
{
    uint64_t sum = 0;
    for (int64_t i = 0; i + 8 <= bytes; i += 8) {
        uint64_t word = 0;
        // Byte i+b lands at bit 8·b, so each word is read little-endian whatever the host order:
        // 01 00 00 00 00 00 00 00 gives 1. Trailing bytes that do not fill a word are ignored, and
        // the unsigned sum wraps modulo 2^64.
        for (int b = 7; b >= 0; --b) word = word << 8 | static_cast<unsigned char>(data[i + b]);
        sum += word;
    }
    return sum;
}

bool IsSeparator(char c)
{
    // The '\0' test is needed because strchr also finds the string's terminator.
    return c != '\0' && std::strchr("-[('*:;.,_ !@#$%?)]", c) != nullptr;  // "/" is left out: it turns into "\\"
}

// The path as the patterns see it: "\" for "/", and runs of separators cut to a few characters
// (long runs change no match).
std::string PatternText(const std::string& utf8Path)
{
    constexpr std::size_t kMaxSeparatorRun = 8;
    std::string text;
    std::size_t run = 0;
    for (const char c : utf8Path) {
        // Each separator lengthens the run and any other character resets it. A run of 11 dots
        // therefore keeps its first 8, and "/" both resets the run and is written as "\".
        run = IsSeparator(c) ? run + 1 : 0;
        if (run <= kMaxSeparatorRun) text += c == '/' ? '\\' : c;
    }
    return text;
}

}  // namespace

void IdentifyName(SubtitleInfo& info, const std::string& utf8Path)
{
    const std::string path = PatternText(utf8Path);
    // The file name comes from the original path, so it still has its "/" separators split off
    // correctly.
    const std::string fileName = std::filesystem::path(utf8Path).filename().string();
    std::vector<std::string> g;

    // The subtitle-site pattern is tried only when the file name itself names the site. Only the
    // first pattern that matches fills the fields.
    if (Search(fileName, P::SubtitleSiteFile()) && Search(path, P::SubtitleSiteName(), &g)) {
        Fill(info.title, g[0]);
        Fill(info.country, g[1]);
        Fill(info.year, YearOf(g[2]));
        Fill(info.season, LeadingInt(g[3]));
        Fill(info.episode, LeadingInt(g[4]));
        Fill(info.episodeTitle, g[5]);
        Fill(info.releaseGroup, g[6]);
        Fill(info.languageName, g[7]);
        // The optional "HI." group: present gives 1, absent gives 0.
        Fill(info.hearingImpaired, g[8].empty() ? 0 : 1);
    } else if (Search(path, P::FullRelease(), &g)) {
        Fill(info.title, g[0]);
        Fill(info.country, g[1]);
        Fill(info.year, YearOf(g[2]));
        // Groups 4 and 5 are the episode token after a year and without one. They sit in different
        // alternatives, so at most one is non-empty and the concatenation is that one.
        Fill(info.episodeToken, g[3] + g[4]);
        Fill(info.episodeTitle, g[5]);
        Fill(info.resolution, g[6]);
        Fill(info.source, g[7]);
        Fill(info.audioCodec, g[8]);
        Fill(info.videoCodec, g[9]);
        Fill(info.releaseGroup, g[10]);
    } else if (Search(path, P::ShortRelease(), &g)) {
        Fill(info.title, g[0]);
        Fill(info.country, g[1]);
        Fill(info.year, YearOf(g[2]));
        Fill(info.episodeToken, g[3] + g[4]);
    }

    // With no pattern match the title is the whole file name, extension included.
    if (info.title.empty()) info.title = fileName;
    // Each run of separators becomes one space: "The.Movie_2" becomes "The Movie 2".
    info.title = ReplaceAll(info.title, P::Separators(), " ");
    if (!info.episodeTitle.empty()) info.episodeTitle = ReplaceAll(info.episodeTitle, P::Separators(), " ");

    if (info.season == -1 && info.episode == -1 && !info.episodeToken.empty() &&
        Search(info.episodeToken, P::SeasonEpisode(), &g)) {
        // Each alternative of SeasonEpisode fills its own groups, so concatenation picks the one
        // that matched. "S02E05" gives season 2, episode 5; "305" gives 3 and 5; "E07" gives
        // season "" → 0 → 1 and episode 7.
        const int season = LeadingInt(g[0] + g[3] + g[5] + g[7]);
        info.season = season == 0 ? 1 : season;
        info.episode = LeadingInt(g[1] + g[2] + g[4] + g[6] + g[8]);
    }
    if (info.cdNumber == -1 && Search(path, P::Disc(), &g)) {
        // "CD2." gives 2. An empty digit group keeps the field unset (−1).
        info.cdNumber = g[0].empty() ? -1 : LeadingInt(g[0]);
    }
    // Only the positive case is set: no match leaves −1 rather than 0.
    if (info.hearingImpaired == -1 && Search(path, P::HearingImpaired())) info.hearingImpaired = 1;
}

int Identify(SubtitleInfo& info, const std::string& path)
{
    std::error_code ec;
    // The error_code overload does not throw. Directories, missing paths and other non-regular
    // entries give −1 before anything is written.
    if (!std::filesystem::is_regular_file(path, ec)) return -1;
    // Opening at the end (ate) makes tellg() the file size.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return -1;
    info.mediaPath = path;
    info.mediaPathUtf8 = path;
    info.fileSize = static_cast<int64_t>(file.tellg());

    if (info.movieId.empty()) {
        // Its first megabyte, and only from a regular file: a FIFO named like it must not block.
        std::string text;
        // "movie.mkv" becomes "movie.nfo". A missing file leaves `text` empty, so no link is
        // found.
        ReadRegularFile(std::filesystem::path(path).replace_extension(".nfo").string(), kMaxNfoBytes, text);
        std::vector<std::string> g;
        // Group 1 holds the digits after "tt": "imdb.com/title/tt1234567" gives "1234567".
        if (Search(text, P::ImdbLink(), &g)) info.movieId = g[0];
    }
    const std::filesystem::path fsPath(path);
    // The extension keeps its dot, e.g. ".mkv"; Upload strips it.
    Fill(info.format, fsPath.extension().string());
    Fill(info.fileName, fsPath.filename().string());
    IdentifyName(info, path);
    return 0;
}

uint64_t OpenSubtitlesHash(const SubtitleInfo& info)
{
    const int64_t size = MediaSize(info);
    // 0 stands for "no hash" when the size is unknown.
    if (size < 0) return 0;
    std::ifstream file;
    if (!info.reader) {
        file.open(info.mediaPath, std::ios::binary);
        if (!file) return 0;
    }
    std::vector<char> block(kHashBlock);
    // The file size is the starting value. The two block sums are added to it, with wrapping.
    uint64_t hash = static_cast<uint64_t>(size);
    hash += SumWords(block.data(), ReadBlock(info, file, 0, block.data(), kHashBlock));
    hash += SumWords(block.data(),
                     ReadBlock(info, file, std::max<int64_t>(0, size - kHashBlock), block.data(), kHashBlock));
    return hash;
}

std::string FormatOpenSubtitlesHash(uint64_t hash)
{
    char text[17];
    // 17 bytes hold 16 digits and the NUL. Zero padding keeps the width fixed: 0x1f gives
    // "000000000000001f".
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string SubDBHash(const SubtitleInfo& info)
{
    const int64_t size = MediaSize(info);
    std::ifstream file;
    if (!info.reader) {
        file.open(info.mediaPath, std::ios::binary);
        if (!file) return {};
    }
    std::string buffer(2 * kHashBlock, '\0');
    ReadBlock(info, file, 0, buffer.data(), kHashBlock);
    // The tail goes to the second half whatever the first read returned. A 100-byte file hashes as
    // 100 bytes, zeros, the same 100 bytes, zeros: 131072 bytes in all.
    ReadBlock(info, file, std::max<int64_t>(0, size - kHashBlock), buffer.data() + kHashBlock, kHashBlock);
    return Md5Hex(buffer);
}

std::string Md5Hex(const std::string& data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // One-shot digest; for MD5 `length` comes back as 16.
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr);
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        // High nibble first, so the byte 0xA5 gives "a5".
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

std::string NormaliseTitle(const std::string& title)
{
    // " and " is replaced before the punctuation pass, and case-insensitively. "Tom and Jerry:
    // Don't" becomes "Tom Jerry Dont" after the two passes and the apostrophe removal.
    std::string text = ReplaceAll(title, P::TitleAnd(), " ");
    text = ReplaceAll(text, P::TitlePunctuation(), " ");
    text.erase(std::remove(text.begin(), text.end(), '\''), text.end());
    return text;
}

int32_t Score(const SubtitleInfo& media, SubtitleInfo& result, int preferHearingImpaired, int languageRank)
{
    if (!result.mediaPath.empty()) {
        const std::string keptTitle = result.title;
        // A result with its own file is identified from it. Fill keeps the fields already set, and
        // the service's title is put back afterwards.
        Identify(result, result.mediaPath);
        result.title = keptTitle;
    }
    // The base is 16, or 18 when the episode titles agree.
    int sum = !media.episodeTitle.empty() && EqualNoCase(media.episodeTitle, result.episodeTitle) ? 18 : 16;
    // `bad` is −1 for results the service marked bad, as Search sets it.
    sum += result.bad;
    // The title term applies when either side has a title, so a title on one side only costs 3.
    if (!media.title.empty() || !result.title.empty())
        sum += EqualNoCase(NormaliseTitle(media.title), NormaliseTitle(result.title)) ? 3 : -3;
    if (!media.country.empty()) sum += EqualNoCase(media.country, result.country) ? 2 : -2;
    if (media.year != -1 && media.year == result.year) sum += 1;
    for (const auto& [mine, theirs] :
         {std::pair{media.season, result.season}, std::pair{media.episode, result.episode}}) {
        // A known equal value adds 2. A positive media value that differs subtracts 2. A media
        // value of 0 that differs changes nothing.
        if (mine != -1 && mine == theirs)
            sum += 2;
        else if (mine > 0 && mine != theirs)
            sum -= 2;
    }
    for (const auto& [mine, theirs] :
         {std::pair{&media.resolution, &result.resolution}, std::pair{&media.source, &result.source},
          std::pair{&media.audioCodec, &result.audioCodec}, std::pair{&media.videoCodec, &result.videoCodec},
          std::pair{&media.releaseGroup, &result.releaseGroup}}) {
        if (!mine->empty() && EqualNoCase(*mine, *theirs)) sum += 1;
    }
    // Only the low 16 bits of the sum are kept; the cast wraps a negative sum before the mask.
    uint32_t score = static_cast<uint32_t>(sum) & 0xFFFFu;
    if (result.hearingImpaired != -1 && result.hearingImpaired == preferHearingImpaired) score |= 1u << 16;
    // Example: sum 25, a matching hearing-impaired flag and language rank 3 give 0x03010019.
    score |= static_cast<uint32_t>(std::clamp(languageRank, 0, 255)) << 24;
    result.score = static_cast<int32_t>(score);
    return result.score;
}
