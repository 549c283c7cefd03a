// SPDX-License-Identifier: GPL-3.0-or-later
// What "Media location" does with a playlist entry's location.
#include <gtest/gtest.h>

#include "platform/shell_location.h"

// Each case gives the location, the expected action kind and the target URL in fully encoded form.
// An empty target means no URL is set.
TEST(ShellLocation, ClassifiesLocations)
{
    struct Case {
        const char* name;
        const char* location;
        MediaLocationAction::Kind kind;
        const char* target;
    };
    // The scheme of a web address is lowercased. A local absolute path becomes a file URL with its
    // space percent-encoded. Streams, file URLs, script URLs and relative paths all give kNone.
    const Case cases[] = {
        {"empty", "", MediaLocationAction::kNone, ""},
        {"web address", "https://example.org/a.mp4", MediaLocationAction::kOpenUrl, "https://example.org/a.mp4"},
        {"plain http", "HTTP://example.org/x", MediaLocationAction::kOpenUrl, "http://example.org/x"},
        {"local file", "/home/u/Videos/a b.mkv", MediaLocationAction::kShowInFolder, "file:///home/u/Videos/a%20b.mkv"},
        // Addresses from a playlist never reach other handlers.
        {"stream", "rtsp://cam/live", MediaLocationAction::kNone, ""},
        {"file url", "file:///etc/passwd", MediaLocationAction::kNone, ""},
        {"script", "javascript:alert(1)", MediaLocationAction::kNone, ""},
        {"relative path", "a.mkv", MediaLocationAction::kNone, ""},
    };
    for (const Case& c : cases) {
        // The location is read as UTF-8, which is the encoding of the string literals in the
        // table.
        const MediaLocationAction action = ClassifyMediaLocation(QString::fromUtf8(c.location));
        EXPECT_EQ(action.kind, c.kind) << c.name;
        // FullyEncoded keeps the %20 in the file URL, so it matches the table's target text
        // exactly.
        EXPECT_EQ(action.target.toString(QUrl::FullyEncoded).toStdString(), c.target) << c.name;
    }
}
