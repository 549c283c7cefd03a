// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Qt-free on purpose: the parser is a pure function with its own fuzz target.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Values a command line can carry.
struct CommandLineValues {
    std::string media;                        // "f:"/"n:" or a plain argument
    std::string subtitle;                     // "sub:"
    std::vector<std::string> plainArguments;  // every argument that is no switch, in order
    bool fullScreen = false;
    bool mute = false;
    bool repeat = false;
    bool shuffle = false;
    int volume = -1;
    int videoStream = -1;
    int audioStream = -1;
    int subtitleStream = -1;
    std::int64_t startTime = 0;  // seconds
};

// The start-up command line. Flags begin with "-" or "/" and are compared without case; on
// Linux an argument beginning with "/" is a flag only when it has one of the listed forms
// (otherwise it is an absolute path).
struct CCustomCommandLineInfo : CommandLineValues {
    bool mediaFromSwitch = false;  // "f:"/"n:" given: it wins over a plain argument
    bool showHelp = false;         // "--help", "-h", "-?"
    bool showVersion = false;      // "--version"
};

// `arguments` without the program path.
CCustomCommandLineInfo ParseStartupCommandLine(const std::vector<std::string>& arguments);

// The argument vector of a later start (message 1027): argument 0 is the program path; only
// the "/" forms count, compared exactly.
struct ForwardedCommandLine : CommandLineValues {
    bool mediaFromSwitch = false;
    std::string firstArgument;  // argument 1, a media candidate when no "/f:" or "/n:" was given
};
ForwardedCommandLine ParseForwardedCommandLine(const std::vector<std::string>& argv);

// Makes the paths in `arguments` (plain arguments and the values of "f:", "n:", "sub:")
// absolute against `currentDirectory`; URLs and capture inputs stay as they are.
std::vector<std::string> AbsoluteCommandLine(const std::vector<std::string>& arguments,
                                             const std::string& currentDirectory);

// "video=…", "audio=…" (any case) or "desktop".
bool IsCaptureInputName(const std::string& text);
// Begins with a URL scheme of two or more characters ("http:", "rtsp:", "file:").
bool HasUrlScheme(const std::string& text);

// One switch as "--help" and the manual page show it.
struct CommandLineSwitch {
    const char* form;  // "/vol:N"
    const char* text;  // "volume 0 to 128"
};
std::span<const CommandLineSwitch> CommandLineSwitches();

// The text of "--help".
std::string CommandLineHelp();
