// SPDX-License-Identifier: GPL-3.0-or-later
// The words of a failure: network failures in plain terms, the rest as FFmpeg says it.
#include "app/frame/failure_text.h"

#include <cerrno>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/error.h>
}

#include "engine/input_kind.h"

namespace {

// Regression: every network failure read "Invalid data found when processing input".
TEST(FailureText, NetworkFailuresSayWhatHappened)
{
    struct Case {
        int code;
        const char* text;
    };
    for (const Case& c :
         {Case{AVERROR(ECONNREFUSED), "Connection refused"}, Case{MediaPlayer::kErrorHostNotFound, "Server not found"},
          Case{AVERROR(ETIMEDOUT), "No answer from the server"}, Case{AVERROR_HTTP_NOT_FOUND, "Not found (HTTP 404)"},
          Case{AVERROR(ENOENT), "No such file or directory"}, Case{-1, "Invalid data found when processing input"}}) {
        EXPECT_EQ(FailureReason(c.code).toStdString(), c.text) << c.code;
    }
    EXPECT_TRUE(FailureReason(0).isEmpty());
}

}  // namespace
