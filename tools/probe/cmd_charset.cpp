// SPDX-License-Identifier: GPL-3.0-or-later
// pelmora-probe charset FILE: the character set the player hands to the subtitle decoder.
#include <cstdio>

#include "media/charset_detect.h"
#include "probe_command.h"

namespace {

// Needs exactly one argument. Prints the detected name and exits 0, exits 1 if the file cannot be
// read, or exits 2 for bad usage.
int Run(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: pelmora-probe charset FILE\n");
        return 2;
    }
    MediaPlayer::CodePageDetect detect(args[0].c_str());
    const auto name = detect.Detect();
    // An empty result means the file could not be read, which differs from an empty name.
    if (!name) {
        std::fprintf(stderr, "pelmora-probe: cannot read %s\n", args[0].c_str());
        return 1;
    }
    std::printf("%s\n", name->c_str());
    // An empty name still prints a blank line on the standard output; the note goes only to the
    // error output.
    if (name->empty())
        std::fprintf(stderr, "(no charset is given: the file is empty or starts with a byte-order mark)\n");
    return 0;
}

// Registers the command during static initialisation under the name "charset".
const ProbeCommandRegistrar registrar({"charset", "FILE",
                                       "detected character set of a text subtitle file (empty: none is given)", Run});

}  // namespace
