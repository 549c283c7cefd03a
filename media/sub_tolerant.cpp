// SPDX-License-Identifier: GPL-3.0-or-later
// The tolerant reading step for text subtitle files: every rule is here, each with the quirk of real
// files it handles. Scanning goes one line at a time with bounded fields; no regular expression ever
// runs over the file. What the step rewrites is the plain form of the same format, so FFmpeg's own
// decoders still turn the markup of each format into libass styling, as they do for clean files.
#include "media/sub_tolerant.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace MediaPlayer {

namespace {

using Lines = std::vector<std::string_view>;

// Recognition looks at no more than this many non-blank lines.
constexpr int kRecognitionLines = 64;

// Lines end at "\n", "\r\n" or a lone "\r".
Lines SplitLines(std::string_view text)
{
    Lines lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsBlank(std::string_view line)
{
    return std::all_of(line.begin(), line.end(), IsSpace);
}

size_t SkipSpaces(std::string_view s, size_t p)
{
    while (p < s.size() && IsSpace(s[p])) ++p;
    return p;
}

std::string_view Trim(std::string_view s)
{
    const size_t b = SkipSpaces(s, 0);
    size_t e = s.size();
    while (e > b && IsSpace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

// 1 to `maxDigits` digits at s[*pos]; -1 for none or for more digits than allowed.
int64_t ReadNumber(std::string_view s, size_t* pos, int maxDigits, int* digits = nullptr)
{
    int64_t value = 0;
    int n = 0;
    size_t p = *pos;
    while (p < s.size() && IsDigit(s[p])) {
        if (++n > maxDigits) return -1;
        value = value * 10 + (s[p++] - '0');
    }
    if (n == 0) return -1;
    *pos = p;
    if (digits) *digits = n;
    return value;
}

// A clock time in ms: [H:]M:S, then "," or "." and the fraction. Quirks: "." where SubRip has ",",
// one-digit hours, no fraction at all after H:M:S (whole seconds), and 1 to 3 fraction digits, read as a decimal fraction ("27,46" is 27.46 s; FFmpeg
// reads 27.046 s). WebVTT may leave the hours out ("00:16.500"). -1 when `s` has no time at *pos.
int64_t ReadClock(std::string_view s, size_t* pos)
{
    int64_t field[3];
    int fields = 0;
    size_t p = *pos;
    for (;;) {
        const int64_t v = ReadNumber(s, &p, fields == 0 ? 3 : 2);
        if (v < 0) return -1;
        field[fields++] = v;
        if (fields == 3 || p >= s.size() || s[p] != ':') break;
        ++p;
    }
    if (fields < 2) return -1;
    int64_t fraction = 0;
    if (p < s.size() && (s[p] == ',' || s[p] == '.')) {
        ++p;
        int digits = 0;
        fraction = ReadNumber(s, &p, 3, &digits);
        if (fraction < 0) return -1;
        for (; digits < 3; ++digits) fraction *= 10;
    } else if (fields < 3) {
        return -1;  // "5:30" without a fraction is more likely a time of day in text than a cue time
    }
    const int64_t hours = fields == 3 ? field[0] : 0;
    if (field[fields - 2] > 59 || field[fields - 1] > 59) return -1;
    *pos = p;
    return ((hours * 60 + field[fields - 2]) * 60 + field[fields - 1]) * 1000 + fraction;
}

struct Timing {
    int64_t start = 0;
    int64_t end = 0;
    std::string_view rest;  // cue settings (WebVTT) or box coordinates (SubRip), kept for the demuxer
};

// "start --> end". Quirks: "->" (or "-->" with any 1 to 3 dashes), no spaces around the arrow.
bool ReadTiming(std::string_view line, Timing* t)
{
    size_t p = SkipSpaces(line, 0);
    const int64_t start = ReadClock(line, &p);
    if (start < 0) return false;
    p = SkipSpaces(line, p);
    int dashes = 0;
    while (p < line.size() && line[p] == '-' && dashes < 3) ++p, ++dashes;
    if (dashes == 0 || p >= line.size() || line[p] != '>') return false;
    p = SkipSpaces(line, p + 1);
    const int64_t end = ReadClock(line, &p);
    if (end < 0 || (p < line.size() && !IsSpace(line[p]))) return false;
    *t = {start, end, line.substr(p)};
    return true;
}

bool IsTiming(std::string_view line)
{
    Timing t;
    return ReadTiming(line, &t);
}

bool IsCueNumber(std::string_view line)
{
    const std::string_view n = Trim(line);
    return !n.empty() && n.size() <= 9 && std::all_of(n.begin(), n.end(), IsDigit);
}

struct Cue {
    Timing timing;
    std::vector<std::string_view> text;
};

// SubRip. Quirks:
// - a timing line always starts a new cue, so a missing blank line joins nothing, and a number just
//   before a timing line is that cue's number, not text (FFmpeg keeps it unless a blank line came);
// - cue numbers may be missing or wrong: cues are numbered afresh (FFmpeg's probe wants numbers);
// - a block of text without a timing line (a lost timing) is dropped instead of being glued to the
//   cue before it;
// - timing lines as ReadTiming and ReadClock accept them.
std::vector<Cue> ReadSubRipCues(const Lines& lines)
{
    std::vector<Cue> cues;
    bool inText = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        Timing t;
        if (ReadTiming(lines[i], &t)) {
            cues.push_back({t, {}});
            inText = true;
        } else if (IsBlank(lines[i])) {
            inText = false;
        } else if (IsCueNumber(lines[i]) && i + 1 < lines.size() && IsTiming(lines[i + 1])) {
            continue;
        } else if (inText) {
            cues.back().text.push_back(lines[i]);
        }
    }
    return cues;
}

// WebVTT. Quirks:
// - STYLE, REGION and NOTE blocks, and whatever else is no cue, are dropped: FFmpeg 5.1 reads no cue
//   at all from a file with a STYLE block (the form streaming services deliver);
// - a timing line always starts a new cue, also with no blank line before it or repeated inside cue
//   text (FFmpeg glues the cues and shows the timing line as text);
// - text after the signature and header lines are ignored; cue identifiers are dropped, a number
//   just before a timing line being one.
std::vector<Cue> ReadWebVttCues(const Lines& lines)
{
    std::vector<Cue> cues;
    enum class Block { kNone, kCue, kOther } block = Block::kOther;  // the header comes first
    for (size_t i = 0; i < lines.size(); ++i) {
        Timing t;
        if (ReadTiming(lines[i], &t)) {
            cues.push_back({t, {}});
            block = Block::kCue;
        } else if (IsBlank(lines[i])) {
            block = Block::kNone;
        } else if (block == Block::kNone) {
            block = Block::kOther;  // STYLE, REGION, NOTE, an identifier or junk: no cue text follows
        } else if (block == Block::kCue && !(IsCueNumber(lines[i]) && i + 1 < lines.size() && IsTiming(lines[i + 1]))) {
            cues.back().text.push_back(lines[i]);
        }
    }
    return cues;
}

void AppendClock(std::string* out, int64_t ms, char separator)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld%c%03lld", static_cast<long long>(ms / 3600000),
                  static_cast<long long>(ms / 60000 % 60), static_cast<long long>(ms / 1000 % 60), separator,
                  static_cast<long long>(ms % 1000));
    out->append(buf);
}

// Cues in the plain form of their format. A cue without text stays a cue, so the cue list shows every
// cue of the file: it gets markup that decodes to nothing, since FFmpeg drops empty cues.
std::string WriteCues(const std::vector<Cue>& cues, bool webVtt)
{
    std::string out = webVtt ? "WEBVTT\n\n" : "";
    int number = 0;
    for (const Cue& cue : cues) {
        if (!webVtt) out += std::to_string(++number) + "\n";
        AppendClock(&out, cue.timing.start, webVtt ? '.' : ',');
        out += " --> ";
        AppendClock(&out, cue.timing.end, webVtt ? '.' : ',');
        out.append(cue.timing.rest);
        out += "\n";
        if (cue.text.empty()) out += webVtt ? "<c></c>\n" : "{\\r}\n";
        for (std::string_view line : cue.text) out.append(line).append("\n");
        out += "\n";
    }
    return out;
}

struct MicroDvdCue {
    std::string_view start, end, text;
};

// "{start}{end}text", the end possibly empty.
bool ReadMicroDvd(std::string_view line, MicroDvdCue* cue)
{
    size_t p = SkipSpaces(line, 0);
    std::string_view frames[2];
    for (std::string_view& f : frames) {
        if (p >= line.size() || line[p] != '{') return false;
        const size_t digits = ++p;
        if (ReadNumber(line, &p, 9) < 0 && &f == &frames[0]) return false;
        if (p >= line.size() || line[p] != '}') return false;
        f = line.substr(digits, p++ - digits);
    }
    *cue = {frames[0], frames[1], line.substr(p)};
    return true;
}

// The frame-rate line: "{1}{1}23.976" (or frame 0, or no end), 3 to 100 frames per second.
bool IsFrameRateLine(const MicroDvdCue& cue)
{
    if (cue.start.size() != 1 || cue.start[0] > '1') return false;
    const std::string_view rate = Trim(cue.text);
    size_t p = 0;
    const int64_t whole = ReadNumber(rate, &p, 2);
    if (whole < 3) return false;
    if (p < rate.size() && rate[p] == '.') {
        ++p;
        if (ReadNumber(rate, &p, 6) < 0) return false;
    }
    return p == rate.size();
}

// MicroDVD. Quirks:
// - lines that are not "{start}{end}text" (junk, notes, ads) are skipped; FFmpeg's probe does not
//   recognise a file that has them among its first lines;
// - the frame-rate line counts wherever the first cue line with text is, and is written first (FFmpeg looks for
//   it in the first three lines only); a "{DEFAULT}{}" style line is kept after it;
// - cues without text are dropped, as FFmpeg does.
std::optional<TolerantSubtitle> ReadMicroDvdFile(const Lines& lines)
{
    std::string header, body;
    bool first = true, style = false;
    int cues = 0;
    for (std::string_view line : lines) {
        MicroDvdCue cue;
        if (!style && Trim(line).substr(0, 11) == "{DEFAULT}{}") {
            header.append(Trim(line)).append("\n");
            style = true;
            continue;
        }
        if (!ReadMicroDvd(line, &cue) || IsBlank(cue.text)) continue;
        if (first && IsFrameRateLine(cue)) {
            header.insert(0, "{1}{1}" + std::string(Trim(cue.text)) + "\n");
            first = false;
            continue;
        }
        first = false;
        body.append("{").append(cue.start).append("}{").append(cue.end).append("}").append(cue.text).append("\n");
        ++cues;
    }
    if (cues == 0) return std::nullopt;
    return TolerantSubtitle{"microdvd", header + body, cues};
}

// The time fields of an ASS line: "H:MM:SS.cc" is right; "H:MM:SS" needs ".00"; anything else is no
// time, and the line is left alone.
enum class AssTime { kRight, kNoFraction, kNoTime };

AssTime CheckAssTime(std::string_view field)
{
    const std::string_view f = Trim(field);
    size_t p = 0;
    for (int i = 0; i < 3; ++i) {
        if (ReadNumber(f, &p, i == 0 ? 3 : 2) < 0) return AssTime::kNoTime;
        if (i < 2 && (p >= f.size() || f[p++] != ':')) return AssTime::kNoTime;
    }
    if (p == f.size()) return AssTime::kNoFraction;
    return f[p] == '.' ? AssTime::kRight : AssTime::kNoTime;
}

// ASS and SSA, "Dialogue:" lines only. Quirks (FFmpeg drops such lines):
// - times without a fraction ("0:00:01") get ".00";
// - an empty Layer (or Marked) field becomes "0".
// Everything else (styles, embedded fonts, comments) stays byte for byte.
bool MendAssDialogue(std::string_view line, std::string* out)
{
    constexpr std::string_view kDialogue = "Dialogue:";
    if (line.substr(0, kDialogue.size()) != kDialogue) return false;
    std::string_view field[3];
    size_t p = kDialogue.size();
    for (std::string_view& f : field) {
        const size_t comma = line.find(',', p);
        if (comma == std::string_view::npos) return false;
        f = line.substr(p, comma - p);
        p = comma + 1;
    }
    const AssTime start = CheckAssTime(field[1]), end = CheckAssTime(field[2]);
    if (start == AssTime::kNoTime || end == AssTime::kNoTime) return false;
    const bool noLayer = IsBlank(field[0]);
    if (!noLayer && start == AssTime::kRight && end == AssTime::kRight) return false;
    out->assign("Dialogue: ").append(noLayer ? "0" : Trim(field[0]));
    out->append(",").append(Trim(field[1])).append(start == AssTime::kNoFraction ? ".00," : ",");
    out->append(Trim(field[2])).append(end == AssTime::kNoFraction ? ".00," : ",");
    out->append(line.substr(p));
    return true;
}

std::optional<TolerantSubtitle> ReadAssFile(const Lines& lines)
{
    std::string text, mended;
    int dialogues = 0;
    bool changed = false;
    for (std::string_view line : lines) {
        if (MendAssDialogue(line, &mended)) {
            text += mended;
            changed = true;
        } else {
            text.append(line);
        }
        text += "\n";
        dialogues += line.substr(0, 9) == "Dialogue:";
    }
    if (!changed) return std::nullopt;
    return TolerantSubtitle{"ass", std::move(text), dialogues};
}

bool IsAssSection(std::string_view line)
{
    const std::string_view s = Trim(line);
    return EqualsNoCase(s, "[Script Info]") || EqualsNoCase(s, "[V4+ Styles]") || EqualsNoCase(s, "[V4 Styles]") ||
           EqualsNoCase(s, "[Events]");
}

enum class Format { kNone, kSubRip, kWebVtt, kMicroDvd, kAss };

// By content first: the WebVTT signature or an ASS section heading first, a timing line, MicroDVD cue lines on at least
// half of the lines looked at. The extension only tells WebVTT without a signature from SubRip.
Format Recognise(const Lines& lines, std::string_view extension)
{
    int seen = 0, microDvd = 0;
    bool timing = false;
    for (std::string_view line : lines) {
        if (IsBlank(line)) continue;
        if (seen == 0 && line.substr(0, 6) == "WEBVTT" && (line.size() == 6 || IsSpace(line[6])))
            return Format::kWebVtt;
        if (seen == 0 && IsAssSection(line)) return Format::kAss;
        timing = timing || IsTiming(line);
        MicroDvdCue cue;
        microDvd += ReadMicroDvd(line, &cue);
        if (++seen == kRecognitionLines) break;
    }
    if (timing) return EqualsNoCase(extension, "vtt") ? Format::kWebVtt : Format::kSubRip;
    if (microDvd > 0 && microDvd * 2 >= seen) return Format::kMicroDvd;
    return Format::kNone;
}

}  // namespace

std::optional<TolerantSubtitle> ReadSubtitleTolerantly(std::string_view text, std::string_view extension)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    if (text.find('\0') != std::string_view::npos) return std::nullopt;  // binary: a VobSub .sub, say
    const Lines lines = SplitLines(text);
    const Format format = Recognise(lines, extension);
    if (format == Format::kNone) return std::nullopt;
    if (format == Format::kMicroDvd) return ReadMicroDvdFile(lines);
    if (format == Format::kAss) return ReadAssFile(lines);
    const bool webVtt = format == Format::kWebVtt;
    const std::vector<Cue> cues = webVtt ? ReadWebVttCues(lines) : ReadSubRipCues(lines);
    if (cues.empty()) return std::nullopt;
    return TolerantSubtitle{webVtt ? "webvtt" : "srt", WriteCues(cues, webVtt), static_cast<int>(cues.size())};
}

}  // namespace MediaPlayer
