// SPDX-License-Identifier: GPL-3.0-or-later
// Command lines reach the player from any caller (desktop files, scripts, a later start).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/command_line_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // NUL-separated arguments.
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back().push_back(static_cast<char>(data[i]));
    }
    const CCustomCommandLineInfo info = ParseStartupCommandLine(args);
    (void)info;
    const std::vector<std::string> absolute = AbsoluteCommandLine(args, "/cwd");
    if (absolute.size() != args.size()) __builtin_trap();
    std::vector<std::string> argv{"pelmora"};
    argv.insert(argv.end(), absolute.begin(), absolute.end());
    const ForwardedCommandLine line = ParseForwardedCommandLine(argv);
    (void)line;
    return 0;
}
