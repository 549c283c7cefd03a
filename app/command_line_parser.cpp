// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line_parser.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <strings.h>

namespace {

// A Prefix switch carries a value after its name; an Exact switch must be the whole flag.
enum class Form { Prefix, Exact };

struct Switch {
    const char* name;
    Form form;
};

// In the order they are compared.
constexpr Switch kSwitches[] = {
    {"sub:", Form::Prefix}, {"f:", Form::Prefix},  {"n:", Form::Prefix},  {"f", Form::Exact},
    {"m", Form::Exact},     {"r", Form::Exact},    {"s", Form::Exact},    {"vol:", Form::Prefix},
    {"vi:", Form::Prefix},  {"ai:", Form::Prefix}, {"si:", Form::Prefix}, {"st:", Form::Prefix},
};

// With ignoreCase, "VOL:50" matches "vol:"; without it, it does not. "fx" fails the Exact "f" on
// length and the Prefix "f:" on content.
bool Matches(const std::string& flag, const Switch& s, bool ignoreCase)
{
    const size_t n = std::char_traits<char>::length(s.name);
    if (s.form == Form::Exact && flag.size() != n) return false;
    if (flag.size() < n) return false;
    return ignoreCase ? strncasecmp(flag.c_str(), s.name, n) == 0 : flag.compare(0, n, s.name) == 0;
}

// Returns the first entry in table order that matches, or null when none does.
const Switch* Find(const std::string& flag, bool ignoreCase)
{
    for (const Switch& s : kSwitches)
        if (Matches(flag, s, ignoreCase)) return &s;
    return nullptr;
}

// The C library's decimal conversion: leading blanks and a sign, stops at the first non-digit,
// no digits give 0; out-of-range values saturate.
std::int64_t Number64(const std::string& text)
{
    return std::strtoll(text.c_str(), nullptr, 10);
}

// Clamps the 64-bit result into int. For example, "vol:99999999999" gives INT_MAX, which the
// volume range check later rejects.
int Number(const std::string& text)
{
    const std::int64_t value = Number64(text);
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

// Applies one recognised switch (`flag` without its leading character).
void Apply(CommandLineValues& v, bool& mediaFromSwitch, const Switch& s, const std::string& flag)
{
    const std::string rest = flag.substr(std::char_traits<char>::length(s.name));
    const std::string name = s.name;
    if (name == "sub:")
        v.subtitle = rest;
    else if (name == "f:" || name == "n:")
        v.media = rest, mediaFromSwitch = true;
    else if (name == "f")
        v.fullScreen = true;
    else if (name == "m")
        v.mute = true;
    else if (name == "r")
        v.repeat = true;
    else if (name == "s")
        v.shuffle = true;
    else if (name == "vol:")
        v.volume = Number(rest);
    else if (name == "vi:")
        v.videoStream = Number(rest);
    else if (name == "ai:")
        v.audioStream = Number(rest);
    else if (name == "si:")
        v.subtitleStream = Number(rest);
    else if (name == "st:")
        v.startTime = Number64(rest);
}

bool IsHelp(const std::string& arg)
{
    return arg == "--help" || arg == "-h" || arg == "-?";
}

bool IsVersion(const std::string& arg)
{
    return arg == "--version";
}

// These forms are left unchanged when arguments are made absolute.
bool IsAbsoluteOrSpecial(const std::string& path)
{
    return path.empty() || path[0] == '/' || HasUrlScheme(path) || IsCaptureInputName(path) || path == "-";
}

// For example, "clip.mkv" against "/home/u" gives "/home/u/clip.mkv". A base that already ends in
// "/" gets no second slash. An empty directory leaves the path as it is, which also keeps back()
// off an empty string.
std::string Absolute(const std::string& path, const std::string& currentDirectory)
{
    if (IsAbsoluteOrSpecial(path) || currentDirectory.empty()) return path;
    std::string base = currentDirectory;
    if (base.back() != '/') base += '/';
    return base + path;
}

}  // namespace

// strncasecmp stops at a shorter text's terminator, so "video" without "=" fails. "DESKTOP"
// matches as well.
bool IsCaptureInputName(const std::string& text)
{
    return strncasecmp(text.c_str(), "video=", 6) == 0 || strncasecmp(text.c_str(), "audio=", 6) == 0 ||
           strcasecmp(text.c_str(), "desktop") == 0;
}

bool HasUrlScheme(const std::string& text)
{
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
    size_t i = 1;
    while (i < text.size() &&
           (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '+' || text[i] == '-' || text[i] == '.'))
        ++i;
    return i >= 2 && i < text.size() && text[i] == ':';
}

// Help and version only set flags, and scanning goes on. A "-" or "/" argument that names a known
// switch is applied without regard to case. An unknown "-" flag is dropped. An unknown "/"
// argument, such as "/home/u/a.mkv", falls through and counts as a plain argument.
CCustomCommandLineInfo ParseStartupCommandLine(const std::vector<std::string>& arguments)
{
    CCustomCommandLineInfo info;
    std::string fileName;
    bool seenPlain = false;
    for (const std::string& arg : arguments) {
        if (IsHelp(arg)) {
            info.showHelp = true;
            continue;
        }
        if (IsVersion(arg)) {
            info.showVersion = true;
            continue;
        }
        const bool dash = !arg.empty() && arg[0] == '-';
        const bool slash = !arg.empty() && arg[0] == '/';
        if (dash || slash) {
            const std::string flag = arg.substr(1);
            if (const Switch* s = Find(flag, true)) {
                Apply(info, info.mediaFromSwitch, *s, flag);
                continue;
            }
            if (dash) continue;  // unknown flag: ignored
        }
        // A plain argument: the first one names the media.
        info.plainArguments.push_back(arg);
        // Only the first plain argument becomes the media candidate; the rest stay in
        // plainArguments for opening as a group.
        if (!seenPlain) {
            fileName = arg;
            seenPlain = true;
        }
    }
    // A "/f:" or "/n:" value wins even when it comes after the plain argument.
    if (!info.mediaFromSwitch) info.media = fileName;
    return info;
}

// argv[0] is skipped. Argument 1 is recorded whatever it is. Only "/" flags are looked up, and
// with exact case. Unknown "/" arguments count as plain paths, while "-" arguments and empty ones
// are dropped.
ForwardedCommandLine ParseForwardedCommandLine(const std::vector<std::string>& argv)
{
    ForwardedCommandLine line;
    for (size_t i = 1; i < argv.size(); ++i) {
        const std::string& arg = argv[i];
        if (i == 1) line.firstArgument = arg;
        const Switch* s = arg.empty() || arg[0] != '/' ? nullptr : Find(arg.substr(1), false);
        if (s)
            Apply(line, line.mediaFromSwitch, *s, arg.substr(1));
        else if (!arg.empty() && arg[0] != '-')  // "-" forms are the first start's, unknown here
            line.plainArguments.push_back(arg);
    }
    return line;
}

// For "sub:", "f:" and "n:", the original lead character and name spelling are kept and only the
// value is made absolute: "-F:a.mkv" in "/d" becomes "-F:/d/a.mkv". Other known switches and any
// "-" argument pass unchanged. Every other argument, including an unknown "/" path, goes through
// Absolute.
std::vector<std::string> AbsoluteCommandLine(const std::vector<std::string>& arguments,
                                             const std::string& currentDirectory)
{
    std::vector<std::string> out;
    out.reserve(arguments.size());
    for (const std::string& arg : arguments) {
        const bool dash = !arg.empty() && arg[0] == '-';
        const bool slash = !arg.empty() && arg[0] == '/';
        if (dash || slash) {
            const std::string flag = arg.substr(1);
            const Switch* s = Find(flag, true);
            if (s && s->form == Form::Prefix) {
                const std::string name = s->name;
                const size_t n = name.size();
                if (name == "sub:" || name == "f:" || name == "n:") {
                    out.push_back(arg.substr(0, 1 + n) + Absolute(flag.substr(n), currentDirectory));
                    continue;
                }
            }
            if (s || dash || IsHelp(arg)) {
                out.push_back(arg);
                continue;
            }
        }
        out.push_back(Absolute(arg, currentDirectory));
    }
    return out;
}

// The table has static storage, so the returned span stays valid after the call.
std::span<const CommandLineSwitch> CommandLineSwitches()
{
    static constexpr CommandLineSwitch kSwitches[] = {
        {"/f:FILE-OR-URL", "media to open (same as a plain argument)"},
        {"/n:FILE-OR-URL", "the same as /f:"},
        {"/sub:FILE", "subtitle file to add after the media has been opened"},
        {"/f", "full screen after opening"},
        {"/m", "mute"},
        {"/r", "switch repeat on"},
        {"/s", "switch shuffle on"},
        {"/vol:N", "volume 0 to 128"},
        {"/vi:N /ai:N /si:N", "video, audio and subtitle stream number"},
        {"/st:N", "start position in seconds"},
        {"--help", "show this text"},
        {"--version", "show the version of the player and of its libraries"},
    };
    return kSwitches;
}

// Each form, with its two-space indent, is padded to at least 19 columns and always gets at least
// one space after it. For example, "  /m" is padded to 19 columns, while "  /vi:N /ai:N /si:N" (19
// characters) becomes 20.
std::string CommandLineHelp()
{
    std::string text =
        "Usage: pelmora [switches] [FILE-OR-URL]\n"
        "\n"
        "Switches (written with \"/\" or \"-\"; a path starting with \"/\" is a file, not a switch):\n";
    for (const CommandLineSwitch& s : CommandLineSwitches()) {
        std::string form = std::string("  ") + s.form;
        form.resize(std::max<size_t>(form.size() + 1, 19), ' ');
        text += form + s.text + "\n";
    }
    text += "\nWith \"Only one instance\" on, a later start hands its command line to the running player.\n";
    return text;
}
