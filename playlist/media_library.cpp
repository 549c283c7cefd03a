// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/media_library.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

namespace {

// Keeps per-path resume data in an SQLite file through the CppSQLite3 wrapper. Open creates the
// schema and adds the later columns to older files. Read looks a path up with two separate
// queries: the base columns first, then the columns added later. Write replaces the path's row
// inside one immediate transaction and then updates the later columns. Capture inputs, and calls
// with both settings off, never touch the database, and database exceptions are caught in Read and
// Write.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS playList(playListID INTEGER PRIMARY KEY, playListName VARCHAR(260) NOT NULL);",
    "INSERT INTO playList VALUES(NULL,'PlayList');",
    "CREATE TABLE IF NOT EXISTS itemTable(itemID INTEGER PRIMARY KEY,itemPath VARCHAR(1024) NOT NULL UNIQUE,"
    "itemVideoIndex INTEGER DEFAULT -1,itemAudioIndex INTEGER DEFAULT -1,itemSubtitleIndex INTEGER DEFAULT -1,"
    "itemStartTime REAL,playList_ID INTEGER NOT NULL,FOREIGN KEY(playList_ID) REFERENCES playList(playListID));",
    "CREATE TRIGGER IF NOT EXISTS delete_playList AFTER DELETE ON playList BEGIN DELETE FROM itemTable "
    "WHERE playList_ID=OLD.playListID; END;",
};

// Schema steps may fail without stopping the rest: an ALTER that adds an existing column must not
// keep the next one from running.
void ExecuteSwallowingErrors(CppSQLite3DB& db, const char* sql)
{
    try {
        db.Execute(sql);
    } catch (const CppSQLite3Exception&) {}
}

// Seconds to microseconds, truncated; values that do not fit (damaged rows) give 0.
std::int64_t ToMicroseconds(double seconds)
{
    // Example: 1.5 s gives 1500000 µs. The ±9.2e18 bound lies just inside the int64 range, so the
    // cast never sees a value it cannot represent; NaN and infinities give 0 as well.
    const double us = seconds * 1000000.0;
    if (!std::isfinite(us) || us <= -9.2e18 || us >= 9.2e18) return 0;
    return static_cast<std::int64_t>(us);
}

// Commits; a commit that cannot finish (still busy after the time-out) is rolled back so the
// connection is not left inside a transaction that would make every later write fail.
bool EndTransaction(CppSQLite3DB& db)
{
    try {
        // A zero result counts as committed. Any other result tries a rollback and returns false,
        // and so does an exception from either statement.
        if (db.Execute("END TRANSACTION;") == 0) return true;
        db.Execute("ROLLBACK TRANSACTION;");
    } catch (const CppSQLite3Exception&) {}
    return false;
}

}  // namespace

std::string CMediaLibrary::FileName(const std::string& dataFolder)
{
    return dataFolder + "/Pelmora.sqlite";
}

bool CMediaLibrary::IsCaptureInput(const std::string& path)
{
    // The prefix tests compare only the first six characters in any case, so "VIDEO=cam" matches;
    // "desktop" must be the whole path.
    return strncasecmp(path.c_str(), "video=", 6) == 0 || strncasecmp(path.c_str(), "audio=", 6) == 0 ||
           strcasecmp(path.c_str(), "desktop") == 0;
}

void CMediaLibrary::Open(const std::string& path)
{
    m_db.Open(path);
    // The schema step runs on every open, so a file written before the later columns existed gains
    // them here.
    CreateSchema(m_db);
}

void CMediaLibrary::CreateSchema(CppSQLite3DB& db)
{
    // The default playlist row is inserted only with a new table; otherwise each open would add
    // another "PlayList" row. In a fresh table the NULL key becomes 1, the playList_ID that Write
    // always stores.
    if (!db.HasTable("playList")) {
        ExecuteSwallowingErrors(db, kSchema[0]);
        ExecuteSwallowingErrors(db, kSchema[1]);
    }
    ExecuteSwallowingErrors(db, kSchema[2]);
    ExecuteSwallowingErrors(db, kSchema[3]);
    // Added later: files written before have no such column (it fails harmlessly when present).
    ExecuteSwallowingErrors(db, "ALTER TABLE itemTable ADD COLUMN itemAudioDelay INTEGER DEFAULT 0;");
    ExecuteSwallowingErrors(db, "ALTER TABLE itemTable ADD COLUMN itemSecondarySubtitleIndex INTEGER DEFAULT -1;");
}

CMediaLibrary::ResumeData CMediaLibrary::Read(const std::string& path, bool continuePlayback, bool rememberTracks)
{
    ResumeData data;
    // With both settings off or a capture input, the defaults come back without a query.
    if ((!continuePlayback && !rememberTracks) || IsCaptureInput(path)) return data;
    try {
        CppSQLite3Statement statement = m_db.Prepare(
            "SELECT itemVideoIndex,itemAudioIndex,itemSubtitleIndex,itemStartTime FROM itemTable WHERE itemPath=?;");
        statement.Bind(1, std::string_view(path));
        CppSQLite3Query query = statement.Query();
        // Only the groups whose setting is on are copied; the other fields keep the ResumeData
        // defaults.
        if (rememberTracks) {
            data.videoIndex = query.IntColumn(0, -1);
            data.audioIndex = query.IntColumn(1, -1);
            data.subtitleIndex = query.IntColumn(2, -1);
        }
        if (continuePlayback) data.startTime = ToMicroseconds(query.DoubleColumn(3, 0.0));
    } catch (const CppSQLite3Exception&) {
        // Playback then starts without resume data.
    }
    // The later columns have their own query, so a file that lacks them loses only the delay and
    // secondary subtitle, not the tracks and position read above.
    if (rememberTracks) {
        try {
            CppSQLite3Statement statement =
                m_db.Prepare("SELECT itemAudioDelay,itemSecondarySubtitleIndex FROM itemTable WHERE itemPath=?;");
            statement.Bind(1, std::string_view(path));
            CppSQLite3Query query = statement.Query();
            // A damaged delay of 50000 ms arrives as 10000.
            data.audioDelayMs = std::clamp(query.IntColumn(0, 0), -10000, 10000);
            data.secondarySubtitleIndex = query.IntColumn(1, -1);
        } catch (const CppSQLite3Exception&) {
            // A file without the column plays with the sound in place.
        }
    }
    return data;
}

bool CMediaLibrary::Write(const std::string& path, bool continuePlayback, bool rememberTracks, const CloseState& state)
{
    // False tells the caller that nothing was stored, for the same cases Read skips.
    if ((!continuePlayback && !rememberTracks) || IsCaptureInput(path)) return false;
    double position = state.position;
    // A NaN position or playback that ended by itself is stored as 0, so the next open starts from
    // the beginning.
    if (std::isnan(position) || state.endedByItself) position = 0.0;
    if (continuePlayback && state.duration != kNoDuration) {
        // A position in the last 5 % (at most the last 30 s) is the end: nothing worth resuming.
        const double us = position * 1000000.0;
        // Example: a 10-minute file (600e6 µs) gives 5 % = 30e6, exactly the cap, so 580 s (580e6
        // ≥ 570e6) becomes 0. A 2-minute file has a 6 s end zone.
        const double endZone = std::min(0.05 * static_cast<double>(state.duration), 30e6);
        if (!std::isfinite(us) || us >= 9.2e18 || us >= static_cast<double>(state.duration) - endZone) position = 0.0;
    }
    try {
        // IMMEDIATE: take the write lock before reading, so two processes closing media at once
        // wait for each other instead of one of them failing on a lock upgrade.
        m_db.Execute("BEGIN IMMEDIATE TRANSACTION;");
        // An existing itemID is bound again so the row keeps its id. With no row, id stays 0 and
        // NULL is bound, so SQLite assigns one. REPLACE rewrites the whole row: columns the chosen
        // statement does not name return to their defaults.
        int id = 0;
        {
            CppSQLite3Statement select = m_db.Prepare("SELECT itemID FROM itemTable WHERE itemPath=?;");
            select.Bind(1, std::string_view(path));
            id = select.Query().IntColumn(0, 0);
        }
        CppSQLite3Statement insert;
        int next = 1;
        // bindId fills the first two placeholders of every variant and leaves `next` at the first
        // free one. Position and tracks then bind in the order each statement lists its columns.
        auto bindId = [&] {
            if (id > 0)
                insert.Bind(next++, id);
            else
                insert.BindNull(next++);
            insert.Bind(next++, std::string_view(path));
        };
        if (continuePlayback && !rememberTracks) {
            insert = m_db.Prepare(
                "INSERT OR REPLACE INTO itemTable(itemID,itemPath,itemStartTime,playList_ID) VALUES(?,?,?,1);");
            bindId();
            insert.Bind(next++, position);
        } else if (!continuePlayback) {
            insert = m_db.Prepare(
                "INSERT OR REPLACE INTO itemTable(itemID,itemPath,itemVideoIndex,itemAudioIndex,itemSubtitleIndex,"
                "playList_ID) VALUES(?,?,?,?,?,1);");
            bindId();
        } else {
            insert = m_db.Prepare(
                "INSERT OR REPLACE INTO itemTable(itemID,itemPath,itemStartTime,itemVideoIndex,itemAudioIndex,"
                "itemSubtitleIndex,playList_ID) VALUES(?,?,?,?,?,?,1);");
            bindId();
            insert.Bind(next++, position);
        }
        // Track indexes come last in both statements that have them, after the optional position.
        if (rememberTracks) {
            insert.Bind(next++, state.videoIndex);
            insert.Bind(next++, state.audioIndex);
            insert.Bind(next++, state.subtitleIndex);
        }
        insert.Execute();
        // The later columns are set by path after the replace, which has just reset them to their
        // defaults.
        if (rememberTracks) {
            CppSQLite3Statement more =
                m_db.Prepare("UPDATE itemTable SET itemAudioDelay=?,itemSecondarySubtitleIndex=? WHERE itemPath=?;");
            more.Bind(1, static_cast<int>(std::clamp<std::int64_t>(state.audioDelayMs, -10000, 10000)));
            more.Bind(2, state.secondarySubtitleIndex);
            more.Bind(3, std::string_view(path));
            more.Execute();
        }
        // The commit decides the result, so a commit still busy after the time-out reports that
        // nothing was written.
        return EndTransaction(m_db);
    } catch (const CppSQLite3Exception&) {
        // Ends or rolls back whatever transaction the failed step left open; the result stays
        // false.
        EndTransaction(m_db);
        return false;
    }
}
