// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/natural_order.h"

#include <filesystem>
#include <set>

#include "playlist/formats/text_codec.h"

namespace {

// Orders file names as people read them and uses that order to step through a folder.
// NaturalCompare walks both names together. Where both have a digit, it compares the whole digit
// runs by value: leading zeros are skipped, the longer run is larger, and runs of equal length
// compare digit by digit, so "ep2" < "ep10" and "ep01" equals "ep1". Other characters compare as
// unsigned bytes after ASCII lowering, and a name that is a prefix of the other comes first.
// NaturalLess breaks natural ties with byte order, so a std::set keeps every distinct name.
// AdjacentFileInFolder fills such a set with the folder's non-directory entries and returns
// nothing below two. It then inserts the current path, spelled "./name" when it has no slash to
// match the iterator's paths, and steps one place from it, wrapping on request.
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

int NaturalCompare(std::string_view a, std::string_view b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            // Compare the runs by value: skip leading zeros, then the longer run is larger.
            size_t si = i, sj = j;
            while (si < a.size() && a[si] == '0') ++si;
            while (sj < b.size() && b[sj] == '0') ++sj;
            size_t ei = si, ej = sj;
            while (ei < a.size() && IsDigit(a[ei])) ++ei;
            while (ej < b.size() && IsDigit(b[ej])) ++ej;
            if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
            if (const int c = a.substr(si, ei - si).compare(b.substr(sj, ej - sj)); c != 0) return c < 0 ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        const auto ca = static_cast<unsigned char>(Lower(a[i]));
        const auto cb = static_cast<unsigned char>(Lower(b[j]));
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

bool NaturalLess::operator()(const std::string& a, const std::string& b) const
{
    const int c = NaturalCompare(a, b);
    // Names equal in natural order ("A.mkv", "a.mkv", "ep01", "ep1") are distinct files here: keep both.
    return c != 0 ? c < 0 : a < b;
}

bool ExtensionInList(std::string_view location, std::string_view list)
{
    const size_t dot = location.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == location.size()) return false;
    return playlistParser_::ToLowerAscii(list).find(playlistParser_::ToLowerAscii(location.substr(dot + 1))) !=
           std::string::npos;
}

std::optional<std::string> AdjacentFileInFolder(const std::string& current, bool forward, bool wrap,
                                                std::string_view subtitleFilter, std::string_view excludeList)
{
    namespace fs = std::filesystem;
    const size_t slash = current.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : current.substr(0, slash + 1);
    std::set<std::string, NaturalLess> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_directory(typeError)) continue;
        const std::string path = it->path().string();
        // Without a "." the whole path is the text looked up, as the lists are matched.
        const size_t dot = path.rfind('.');
        const std::string_view ext =
            dot == std::string::npos ? std::string_view(path) : std::string_view(path).substr(dot + 1);
        const std::string lowerExt = playlistParser_::ToLowerAscii(ext);
        if (!lowerExt.empty() && (playlistParser_::ToLowerAscii(subtitleFilter).find(lowerExt) != std::string::npos ||
                                  playlistParser_::ToLowerAscii(excludeList).find(lowerExt) != std::string::npos))
            continue;
        files.insert(path);
    }
    if (files.size() < 2) return std::nullopt;
    const std::string self = slash == std::string::npos ? "./" + current : current;
    auto it = files.insert(self).first;
    if (forward) {
        ++it;
        if (it == files.end()) {
            if (!wrap) return std::nullopt;
            it = files.begin();
        }
    } else {
        if (it == files.begin()) {
            if (!wrap) return std::nullopt;
            it = files.end();
        }
        --it;
    }
    return *it;
}
