// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "playlist/cppsqlite3.h"

// Per media path: where playback stopped and which streams were chosen, kept in
// "<data folder>/Pelmora.sqlite". Used from the user-interface thread only.
class CMediaLibrary {
public:
    static constexpr std::int64_t kNoDuration = std::numeric_limits<std::int64_t>::min();  // AV_NOPTS_VALUE

    struct ResumeData {
        int videoIndex = -1;
        int audioIndex = -1;
        int subtitleIndex = -1;
        std::int64_t startTime = 0;  // microseconds
        std::int64_t audioDelayMs = 0;
        int secondarySubtitleIndex = -1;
    };

    struct CloseState {
        double position = 0.0;                // seconds; NaN when unknown
        std::int64_t duration = kNoDuration;  // microseconds
        bool endedByItself = false;
        int videoIndex = -1;
        int audioIndex = -1;
        int subtitleIndex = -1;           // -1 as well when an external subtitle file was in use
        std::int64_t audioDelayMs = 0;    // kept with the tracks
        int secondarySubtitleIndex = -1;  // a stream of the input; -1 for none or a file
    };

    static std::string FileName(const std::string& dataFolder);
    // "video=…", "audio=…" (any case) or "desktop": never looked up or stored.
    static bool IsCaptureInput(const std::string& path);

    // Opens or creates the file and its tables. Throws CppSQLite3Exception when the file cannot
    // be opened or is no database.
    void Open(const std::string& path);
    CppSQLite3DB& Db() { return m_db; }

    // Tables and trigger when absent; failures of the create statements are swallowed.
    static void CreateSchema(CppSQLite3DB& db);

    // What to hand the engine for `path`; no row, a database error or both settings off give
    // the defaults (tracks -1, start 0).
    ResumeData Read(const std::string& path, bool continuePlayback, bool rememberTracks);
    // Stores position and tracks in one transaction. False when nothing was written.
    bool Write(const std::string& path, bool continuePlayback, bool rememberTracks, const CloseState& state);

private:
    CppSQLite3DB m_db;
};
