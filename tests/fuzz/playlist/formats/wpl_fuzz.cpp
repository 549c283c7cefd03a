// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The .wpl extension of the name picks the format that parses and writes.
    return FuzzPlaylistFormat("fuzz.wpl", data, size);
}
