// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/frame/failure_text.h"

#include <cerrno>

extern "C" {
#include <libavutil/error.h>
}

#include "engine/input_kind.h"
#include "platform/string_table.h"

QString FailureReason(int result)
{
    // -1 is the read thread's "could not open or probe the input", not EPERM ("Operation not
    // permitted" would mislead): say what it is.
    if (result == -1) result = AVERROR_INVALIDDATA;
    if (result >= 0) return {};
    switch (result) {
        case AVERROR(ECONNREFUSED):
            return Str(33201);
        case MediaPlayer::kErrorHostNotFound:
            return Str(33202);
        case AVERROR(ETIMEDOUT):
            return Str(33203);
        case AVERROR_HTTP_NOT_FOUND:
            return Str(33204);
        default:
            break;
    }
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(result, text, sizeof text);
    return QString::fromUtf8(text);
}
