// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/formats/pls_parser.h"

#include <algorithm>
#include <optional>

#include "playlist/formats/text_codec.h"

namespace playlistParser_ {

namespace {

bool HasHighByte(std::string_view s)
{
    for (char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    }
    return false;
}

// The number in a key such as "File12": at least one non-digit, then digits (an optional sign).
std::optional<int> KeyNumber(std::string_view key)
{
    // Example: "File12" stops at i = 4 and gives 12; "12" (no non-digit first) and "File" (no
    // digits) give nullopt.
    size_t i = 0;
    while (i < key.size() && !(key[i] >= '0' && key[i] <= '9')) ++i;
    if (i == 0 || i == key.size()) return std::nullopt;
    const int64_t n = ParseInt64(key.substr(i));
    // Numbers outside the int range are treated as no number, and the line is ignored.
    if (n > INT32_MAX || n < INT32_MIN) return std::nullopt;
    return static_cast<int>(n);
}

}  // namespace

bool playlistParserPLS::Read(std::string_view data)
{
    entries.clear();
    error.clear();
    const DecodedText decoded = DecodeByByteOrderMark(data);
    // Until a line with a byte from 0x80 up is seen nothing needs deciding; that line decides for the rest.
    enum class Charset {
        Undecided,
        Utf8,
        Latin1
    } charset = decoded.encoding == TextEncoding::Unmarked ? Charset::Undecided : Charset::Utf8;

    std::optional<int> pendingNumber;
    std::string title, location;
    int64_t length = -1;
    bool haveLocation = false;
    // Only a group that had a File or Ref key becomes an entry; a title or length without a
    // location is discarded.
    auto complete = [&] {
        if (haveLocation) entries.push_back({title, location, length});
        title.clear();
        location.clear();
        haveLocation = false;
        length = -1;
    };

    for (std::string_view raw : SplitLines(decoded.text)) {
        std::string line;
        if (charset == Charset::Undecided && HasHighByte(raw))
            charset = IsValidUtf8(raw) ? Charset::Utf8 : Charset::Latin1;
        line = charset == Charset::Latin1 ? Latin1ToUtf8(raw) : std::string(raw);
        const size_t start = line.find_first_not_of(" \t\r\n");
        if (start == std::string::npos) continue;
        const std::string_view text = std::string_view(line).substr(start);
        // Section headers are skipped wherever they appear, not only on the first line.
        if (StartsWithNoCase(text, "[playlist]") || StartsWithNoCase(text, "[Reference]")) continue;
        const size_t eq = text.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = text.substr(0, eq);
        const std::string_view value = text.substr(eq + 1);
        if (EqualsNoCase(key, "version")) {
            // A negative version is stored as 0.
            version = static_cast<size_t>(std::max<int64_t>(0, ParseInt64(value)));
            continue;
        }
        if (EqualsNoCase(key, "numberofentries")) continue;
        const std::optional<int> number = KeyNumber(key);
        if (!number) continue;
        // A change of number closes the current group, so keys must be grouped by number. In
        // "File1=a, File2=b, Title1=x" the title x opens a third group without a location and is
        // dropped.
        if (pendingNumber && *pendingNumber != *number) complete();
        pendingNumber = number;

        if (StartsWithNoCase(key, "file") || StartsWithNoCase(key, "Ref")) {
            location = std::string(value);
            haveLocation = true;
            if (StartsWithNoCase(key, "Ref") && StartsWithNoCase(value, "http://"))
                location = "mmsh://" + std::string(value.substr(7));
        } else if (StartsWithNoCase(key, "title")) {
            title = std::string(value);
        } else if (StartsWithNoCase(key, "length")) {
            // The length is in seconds; ParsePLS scales it to microseconds.
            length = ParseInt64(value);
        }
    }
    // The last group has no following number to close it, so it is flushed here.
    complete();
    if (entries.empty()) error = "no File or Ref entry";
    return !entries.empty();
}

std::string playlistParserPLS::Write() const
{
    if (entries.empty()) return {};
    std::string out = "[playlist]\n";
    int n = 1;
    for (const PLSInfoItem& e : entries) {
        const std::string num = std::to_string(n++);
        out.append("File").append(num).append("=").append(OneLine(e.location));
        out.append("\nTitle").append(num).append("=").append(OneLine(e.title));
        // A blank line separates the entries; keys are numbered from 1 in list order.
        out.append("\nLength").append(num).append("=").append(std::to_string(e.length)).append("\n\n");
    }
    // NumberOfEntries is taken from the list size, and Version from the field that Read set.
    out += "NumberOfEntries=" + std::to_string(entries.size()) + "\nVersion=" + std::to_string(version);
    return ToCrLf(out);
}

}  // namespace playlistParser_
