// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/subtitle_search.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include "engine/language_table.h"
#include "engine/subtitle_search_patterns.h"
#include "media/sub_input.h"
#include "media/sub_text_file.h"

namespace fs = std::filesystem;

namespace MediaPlayer {

namespace {

// Only 'A' to 'Z' are folded, so bytes of multi-byte UTF-8 letters pass unchanged and compare
// case-sensitively.
char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Position of `needle` in `haystack` ignoring ASCII case, or npos.
size_t FindNoCase(std::string_view haystack, std::string_view needle)
{
    // std::search with a case-folding predicate; an empty needle matches at the start, so the
    // result is then 0.
    auto it = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(),
                          [](char a, char b) { return LowerAscii(a) == LowerAscii(b); });
    // FindNoCase("Movie.SRT", "srt") gives 6; a miss leaves `it` at the end and gives npos.
    return it == haystack.end() && !needle.empty() ? std::string_view::npos : size_t(it - haystack.begin());
}

// Equal lengths plus a match at position 0 means the whole texts agree, e.g. "ABC" and "abc".
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && FindNoCase(a, b) == 0;
}

// Empty pieces are kept: "a,,b" gives "a", "", "b", and "" gives one empty piece.
std::vector<std::string> Split(std::string_view text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        // On the last piece npos is passed as the length, which takes the rest of the text.
        parts.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// The non-empty pieces of a stem split at ".", at " " and at "-", each separator on the whole stem.
std::vector<std::string> NamePieces(std::string_view stem)
{
    // For "Show.S01E02 720p": '.' gives "Show" and "S01E02 720p", ' ' gives "Show.S01E02" and
    // "720p", and '-' gives the whole stem; repeated pieces are not removed.
    std::vector<std::string> pieces;
    for (char separator : {'.', ' ', '-'}) {
        for (std::string& piece : Split(stem, separator)) {
            if (!piece.empty()) pieces.push_back(std::move(piece));
        }
    }
    return pieces;
}

// The test is case-sensitive. A stem without one of the three separators yields itself as a piece,
// so a text containing the whole stem always passes.
bool AnyPieceIn(std::string_view stem, std::string_view text)
{
    for (const std::string& piece : NamePieces(stem)) {
        if (text.find(piece) != std::string_view::npos) return true;
    }
    return false;
}

// A null flag means the caller cannot abort.
bool Aborted(const std::atomic<bool>* abort)
{
    return abort && abort->load();
}

}  // namespace

// "/a/b.mkv" gives "/a", "/b.mkv" gives "/", and "b.mkv" gives "."; only '/' counts as a
// separator.
std::string FolderOf(std::string_view path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

// "/v/Show.S01E02.mkv" gives "Show.S01E02", a name without a dot is kept whole, and ".hidden"
// gives "".
std::string StemOf(std::string_view path)
{
    const size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

std::vector<std::string> SearchFolders(const SubtitleSearchOptions& options)
{
    std::vector<std::string> folders;
    std::set<std::string> seen;
    // A relative media path gives a relative folder, which fs::absolute then resolves against the
    // current working directory.
    const fs::path mediaFolder = FolderOf(options.inputPath);
    for (std::string text : Split(options.folders, ',')) {
        // Empty list items, as in "./,,Subs", are skipped.
        if (text.empty()) continue;
        std::replace(text.begin(), text.end(), '\\', '/');
        std::error_code ec;
        // lexically_normal drops "." and ".." parts: "/m" joined with "./Subs" gives "/m/Subs". A
        // folder that cannot be made absolute is skipped.
        fs::path folder = fs::absolute(mediaFolder / text, ec).lexically_normal();
        if (ec) continue;
        // Trailing slashes are stripped so that "/m/" and "/m" deduplicate, while the root "/" is
        // kept.
        std::string s = folder.string();
        while (s.size() > 1 && s.back() == '/') s.pop_back();
        if (seen.insert(s).second)  // ".\." and "." name one folder; list its files once
            folders.push_back(s);
    }
    return folders;
}

bool IsCandidate(const SubtitleSearchOptions& options, std::string_view filePath)
{
    const size_t slash = filePath.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? filePath : filePath.substr(slash + 1);
    const size_t dot = name.rfind('.');
    // A name without an extension is never a candidate.
    if (dot == std::string_view::npos) return false;
    // A plain substring test of the list text, as the list is stored: "ss" and "t" pass, and the
    // probe rejects what is not a subtitle.
    if (FindNoCase(options.extensions, name.substr(dot + 1)) == std::string_view::npos) return false;
    // Mode tests compare against the media stem case-sensitively.
    const std::string mediaStem = StemOf(options.inputPath);
    // Mode values other than 2 and 3, including 0, accept every file that passed the extension
    // test.
    switch (options.mode) {
        case 2:
            // Pieces are searched in the whole path, so a folder named like a piece of the media
            // stem also matches.
            return filePath.find(mediaStem) != std::string_view::npos || AnyPieceIn(mediaStem, filePath);
        case 3:
            // For mode 3, "Show.S01E02.en" contains the media stem "Show.S01E02".
            return StemOf(filePath).find(mediaStem) != std::string::npos;
        default:
            return true;
    }
}

// Files found before an error or abort stay in `candidates`.
int ScanSubtitleFolders(const SubtitleSearchOptions& options, const std::atomic<bool>* abort,
                        std::vector<std::string>* candidates)
{
    for (const std::string& folder : SearchFolders(options)) {
        std::error_code ec;
        const fs::file_status status = fs::status(folder, ec);
        // The not_found test comes before the error test, so a missing folder is skipped instead
        // of failing the scan.
        if (status.type() == fs::file_type::not_found) continue;
        if (ec) {
            av_log(nullptr, AV_LOG_ERROR, "Subtitle search: %s: %s\n", folder.c_str(), ec.message().c_str());
            return -1;
        }
        // An existing path that is not a directory is skipped without a message.
        if (!fs::is_directory(status)) continue;
        std::vector<fs::directory_entry> entries;
        // The entries are collected first so that they can be sorted; an iteration error ends the
        // loop and is reported below.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
        if (ec) {
            av_log(nullptr, AV_LOG_ERROR, "Subtitle search: %s: %s\n", folder.c_str(), ec.message().c_str());
            return -1;
        }
        // Directory order differs between file systems; name order keeps the choice stable.
        std::sort(entries.begin(), entries.end(),
                  [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
        for (const fs::directory_entry& entry : entries) {
            // The abort flag is checked once per entry, so a large folder still stops promptly.
            if (Aborted(abort)) return 1;
            // Directories are skipped, and so are FIFOs and devices: opening one would wait for ever.
            std::error_code dirEc;
            // On an error, is_regular_file returns false, so an unreadable entry is skipped.
            if (!entry.is_regular_file(dirEc)) continue;
            const std::string path = entry.path().string();
            if (IsCandidate(options, path)) candidates->push_back(path);
        }
    }
    return 0;
}

// `found` is written only after the decoder check succeeds; an unreadable file leaves it
// untouched.
bool ProbeSubtitleFile(const std::string& path, FoundSubtitleFile* found)
{
    SubtitleInput input;
    if (input.Open(path, true) < 0)  // detected, so UTF-16 text without a mark is read too
        return false;
    AVFormatContext* fmt = input.Format();
    // Files with no subtitle stream are rejected here.
    const int best = av_find_best_stream(fmt, AVMEDIA_TYPE_SUBTITLE, -1, -1, nullptr, 0);
    if (best < 0) return false;
    AVCodecContext* decoder = nullptr;
    // The decoder is opened only as a test and is freed at once.
    if (OpenSubtitleDecoder(fmt->streams[best], std::nullopt, &decoder) < 0) return false;
    avcodec_free_context(&decoder);

    found->path = path;
    found->streams.clear();
    // Data and attachment streams are skipped, but each kept stream records its own index in the
    // file, so indices can have gaps.
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        const AVStream* s = fmt->streams[i];
        const AVMediaType type = s->codecpar->codec_type;
        if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO && type != AVMEDIA_TYPE_SUBTITLE) continue;
        FoundSubtitleStream fs;
        fs.index = static_cast<int>(i);
        fs.mediaType = type;
        if (const AVDictionaryEntry* e = av_dict_get(s->metadata, "language", nullptr, 0)) fs.language = e->value;
        if (const AVDictionaryEntry* e = av_dict_get(s->metadata, "title", nullptr, 0)) fs.title = e->value;
        found->streams.push_back(std::move(fs));
    }
    return true;
}

// Each file path appears once per stream. Under the name rule, a later entry with an equal stem
// takes over the choice, so the last entry of a matching file wins.
int ChooseSubtitleEntry(std::string_view mediaStem, const std::vector<std::string>& entryPaths,
                        std::string_view preferredLanguages, const std::atomic<bool>* abort)
{
    // The media stem is analysed once for all entries.
    const StemNumbers media = AnalyseStem(mediaStem);
    int chosen = -1;
    size_t languageAt = std::string_view::npos;  // where the recorded language stands in the preference
    bool exactName = false;
    for (size_t i = 0; i < entryPaths.size(); ++i) {
        if (Aborted(abort)) return -2;
        const std::string stem = StemOf(entryPaths[i]);
        const StemNumbers sub = AnalyseStem(stem);
        // Both numbers must be found and equal. "Show.S01E02" and "Show.S01E02.en" both read as
        // season 1, episode 2, and the entry is returned at once.
        if (sub.season != -1 && sub.season == media.season && sub.episode != -1 && sub.episode == media.episode)
            return static_cast<int>(i);
        // A matching disc number also ends the search before the language and name rules.
        if (sub.disc != -1 && sub.disc == media.disc) return static_cast<int>(i);
        if (!preferredLanguages.empty()) {
            // For "Movie.en.forced" the groups are "en" and "forced". The first one accepted by
            // LanguageName becomes the candidate.
            const auto g = SearchGroups(NamePattern(kLanguageSuffixPattern), stem);
            std::string candidate;
            if (!g.empty() && !g[0].empty() && LanguageName(g[0], true))
                candidate = g[0];
            else if (g.size() > 1 && !g[1].empty() && LanguageName(g[1], true))
                candidate = g[1];
            // The position is a case-insensitive substring search in the preference text: with
            // "eng,fre", "fre" stands at 4 and "eng" at 0, so "eng" wins.
            const size_t at = candidate.empty() ? std::string_view::npos : FindNoCase(preferredLanguages, candidate);
            // The language listed first wins; among equals the later entry.
            if (at != std::string_view::npos && (languageAt == std::string_view::npos || at <= languageAt)) {
                languageAt = at;
                chosen = static_cast<int>(i);
            }
        }
        // The name rule applies only while no preferred language has been found; once a language
        // match is recorded, names no longer change the choice.
        if (languageAt == std::string_view::npos) {
            // A case-insensitive exact match is never replaced by a later piece match, only by a
            // later exact match.
            if (EqualsNoCase(stem, mediaStem)) {
                chosen = static_cast<int>(i);
                exactName = true;
            } else if (!exactName && AnyPieceIn(stem, mediaStem)) {
                chosen = static_cast<int>(i);
            }
        }
    }
    // -1 when no rule matched any entry.
    return chosen;
}

int FindExternalSubtitles(const SubtitleSearchOptions& options, bool hadSubtitleTracks, const std::atomic<bool>* abort,
                          SubtitleSearchResult* result)
{
    *result = {};
    // Both lists are needed; the result stays empty.
    if (options.extensions.empty() || options.folders.empty()) return -1;
    std::vector<std::string> candidates;
    if (const int ret = ScanSubtitleFolders(options, abort, &candidates); ret != 0) return ret;
    for (const std::string& path : candidates) {
        if (Aborted(abort)) return 1;
        FoundSubtitleFile file;
        if (ProbeSubtitleFile(path, &file)) result->files.push_back(std::move(file));
    }

    // Choose only when the media has no subtitle tracks of its own, or when external files are
    // preferred and some subtitle exists. For example, with tracks present and preferExternal
    // false, the found files are returned with no choice.
    const bool haveNow = hadSubtitleTracks || !result->files.empty();
    if (!((haveNow && options.preferExternal) || !hadSubtitleTracks)) return 0;
    // There is one entry per stream, in the same order that AppendFoundSubtitles walks, so
    // chosenEntry lines up with the appended track entries and entryFile maps each entry back to
    // its file.
    std::vector<std::string> entryPaths;
    std::vector<int> entryFile;
    for (size_t f = 0; f < result->files.size(); ++f) {
        for (size_t s = 0; s < result->files[f].streams.size(); ++s) {
            entryPaths.push_back(result->files[f].path);
            entryFile.push_back(static_cast<int>(f));
        }
    }
    const int chosen = ChooseSubtitleEntry(StemOf(options.inputPath), entryPaths, options.preferredLanguages, abort);
    // On abort, the probed files stay in the result and no choice is made.
    if (chosen == -2) return 1;
    if (chosen >= 0) {
        result->chosenEntry = chosen;
        result->chosenFile = entryFile[chosen];
    }
    return 0;
}

}  // namespace MediaPlayer
