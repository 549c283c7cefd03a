// SPDX-License-Identifier: GPL-3.0-or-later
// Charset detection over arbitrary bytes: the answer must always decode the input.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include <uchardet/uchardet.h>

#include "media/charset_convert.h"
#include "media/charset_detect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::unique_ptr<uchardet, void (*)(uchardet*)> detector(uchardet_new(), uchardet_delete);
    const std::string name = MediaPlayer::DetectCharset(detector.get(), data, size);
    // Marked text is left to FFmpeg's reader; any other answer must decode every byte.
    if (!name.empty() && name.rfind("UTF-16", 0) != 0 && !MediaPlayer::DecodesCleanly(data, size, name)) std::abort();
    return 0;
}
