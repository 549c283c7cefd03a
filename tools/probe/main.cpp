// SPDX-License-Identifier: GPL-3.0-or-later
// pelmora-probe: tells what the player would do with a file, for users and scripts.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "probe_command.h"

std::vector<ProbeCommand>& ProbeCommands()
{
    // A function-local static is built on first use, so registrars running during static
    // initialization in other files can add to it whatever the initialization order.
    static std::vector<ProbeCommand> commands;
    return commands;
}

static void PrintUsage(FILE* out)
{
    // Sorts a copy by name, so the registration order, which follows static initialization, is
    // left as it is.
    auto commands = ProbeCommands();
    std::sort(commands.begin(), commands.end(),
              [](const ProbeCommand& a, const ProbeCommand& b) { return a.name < b.name; });
    std::fprintf(out, "usage: pelmora-probe COMMAND [ARGS...]\n\ncommands:\n");
    for (const ProbeCommand& c : commands)
        std::fprintf(out, "  %s %s\n      %s\n", c.name.c_str(), c.usage.c_str(), c.help.c_str());
}

int main(int argc, char** argv)
{
    // Exit codes: 2 without a command or for an unknown one, 0 for help, otherwise whatever the
    // command returns.
    if (argc < 2) {
        PrintUsage(stderr);
        return 2;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        PrintUsage(stdout);
        return 0;
    }
    for (const ProbeCommand& c : ProbeCommands()) {
        // The first command with a matching name runs, with the arguments that follow its name.
        if (c.name == name) return c.run(std::vector<std::string>(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "pelmora-probe: unknown command '%s'\n\n", name.c_str());
    PrintUsage(stderr);
    return 2;
}
