// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// One subcommand of pelmora-probe. Each lives in its own file and registers itself with a
// static ProbeCommandRegistrar, so adding one touches no other file.
struct ProbeCommand {
    std::string name;
    std::string usage;                                 // arguments after the name, e.g. "FILE"
    std::string help;                                  // one line
    int (*run)(const std::vector<std::string>& args);  // args after the name; returns the exit code
};

std::vector<ProbeCommand>& ProbeCommands();

struct ProbeCommandRegistrar {
    explicit ProbeCommandRegistrar(ProbeCommand command) { ProbeCommands().push_back(std::move(command)); }
};
