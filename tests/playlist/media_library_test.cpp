// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "playlist/media_library.h"
#include "support/test_support.h"

namespace {

using State = CMediaLibrary::CloseState;

// Fixture that gives each test its own temporary folder and the database file name that
// CMediaLibrary::FileName builds in it, so no two tests share rows.
class MediaLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = pelmora_test::MakeTempDir();
        m_path = CMediaLibrary::FileName(m_dir);
    }
    // remove_all deletes the folder together with the database and anything SQLite left beside it.
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // Runs `body` in a child process and returns its exit status (like a separate program run).
    template <typename F>
    int InChild(F&& body)
    {
        // The child gets a copy of the fixture, so body can use m_path. _exit skips the child's
        // static destructors and gtest's exit handling, so only the parent reports results.
        const pid_t pid = fork();
        if (pid == 0) _exit(body());
        int status = 0;
        waitpid(pid, &status, 0);
        // A normal exit returns body's value. A child killed by a signal returns 128 plus the
        // signal number, so a crash never reads as 0; a SIGSEGV (11), for example, gives 139.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // The database as an earlier run left it: no audio delay or secondary subtitle columns, one item.
    void WriteEarlierRunDatabase()
    {
        sqlite3* raw = nullptr;
        // sqlite3_open16 gives a new file UTF-16 text encoding, as the library's own files have.
        ASSERT_EQ(sqlite3_open16(CppSQLite3Utf16(m_path).c_str(), &raw), SQLITE_OK);
        const char* earlier =
            "CREATE TABLE playList(playListID INTEGER PRIMARY KEY, playListName VARCHAR(260) NOT NULL);"
            "INSERT INTO playList VALUES(NULL,'PlayList');"
            "CREATE TABLE itemTable(itemID INTEGER PRIMARY KEY,itemPath VARCHAR(1024) NOT NULL UNIQUE,"
            "itemVideoIndex INTEGER DEFAULT -1,itemAudioIndex INTEGER DEFAULT -1,itemSubtitleIndex INTEGER DEFAULT -1,"
            "itemStartTime REAL,playList_ID INTEGER NOT NULL,FOREIGN KEY(playList_ID) REFERENCES playList(playListID));"
            "INSERT INTO itemTable VALUES(7,'/old/film.mp4',3,4,-1,12.5,1);";
        const int written = sqlite3_exec(raw, earlier, nullptr, nullptr, nullptr);
        // The handle is closed before the check, so a failed exec does not leave it open when
        // ASSERT_EQ returns early.
        sqlite3_close(raw);
        // ASSERT in a void helper only leaves the helper; callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_EQ(written, SQLITE_OK);
    }

    std::string m_dir;
    std::string m_path;
};

// Builds a CloseState from a position in seconds and three track indexes, with -1 meaning no
// track. Every other field keeps its default.
State Closed(double position, int video = -1, int audio = -1, int subtitle = -1)
{
    State s;
    s.position = position;
    s.videoIndex = video;
    s.audioIndex = audio;
    s.subtitleIndex = subtitle;
    return s;
}

TEST_F(MediaLibraryTest, FirstStartCreatesSchemaInUtf16AndLaterStartsKeepData)
{
    {
        CMediaLibrary library;
        library.Open(m_path);
        CppSQLite3DB& db = library.Db();
        EXPECT_EQ(
            db.ExecScalar(db.Query("select count(*) from playList where playListID=1 and playListName='PlayList';")),
            1);
        EXPECT_EQ(db.ExecScalar(db.Query("select count(*) from itemTable;")), 0);
        EXPECT_EQ(db.Query("pragma encoding;").StringColumn(0), "UTF-16le");
        // Write takes the position in seconds and Read returns startTime in millionths of a
        // second, so 600.0 reads back as 600000000.
        EXPECT_TRUE(library.Write("/m/a.mkv", true, true, Closed(600.0, 0, 1, 2)));
    }
    // A second process run opens the same file and finds everything unchanged.
    EXPECT_EQ(InChild([&] {
                  CMediaLibrary library;
                  library.Open(m_path);
                  CppSQLite3DB& db = library.Db();
                  const auto r = library.Read("/m/a.mkv", true, true);
                  const bool ok = db.ExecScalar(db.Query("select count(*) from playList;")) == 1 &&
                                  r.startTime == 600000000 && r.videoIndex == 0 && r.audioIndex == 1 &&
                                  r.subtitleIndex == 2;
                  // Exit code 0 only when every check holds; the parent's EXPECT_EQ reports
                  // anything else.
                  return ok ? 0 : 1;
              }),
              0);
}

TEST_F(MediaLibraryTest, DatabaseOfAnEarlierRunOpensUnchanged)
{
    ASSERT_NO_FATAL_FAILURE(WriteEarlierRunDatabase());

    CMediaLibrary library;
    library.Open(m_path);
    CppSQLite3DB& db = library.Db();
    EXPECT_EQ(db.ExecScalar(db.Query("select count(*) from playList;")), 1);
    const auto r = library.Read("/old/film.mp4", true, true);
    // The stored itemStartTime of 12.5 s reads back as 12500000.
    EXPECT_EQ(r.startTime, 12500000);
    EXPECT_EQ(r.videoIndex, 3);
    EXPECT_EQ(r.audioIndex, 4);
    // Writes the position only, which resets the tracks (see the table test).
    EXPECT_TRUE(library.Write("/old/film.mp4", true, false, Closed(20.0)));
    // The row keeps itemID 7: the write updated the row with that path rather than adding a new
    // one.
    EXPECT_EQ(db.ExecScalar(db.Query("select itemID from itemTable where itemStartTime=20.0;")), 7);
}

TEST_F(MediaLibraryTest, SettingsDecideWhatIsWrittenAndRead)
{
    struct Case {
        const char* name;
        bool writeF, writeT;
        State state;
        bool written;
        // read back with both settings on
        std::int64_t start;
        int video, audio, subtitle;
    };
    auto ended = Closed(300.0, 1, 2, 3);
    ended.endedByItself = true;
    auto beyond = Closed(60.0, 1, 2, 3);
    beyond.duration = 60000000;
    // 5 % of 60 s is 3 s, so any position from 57 s onward counts as the end.
    auto before = Closed(56.9, 1, 2, 3);  // the last 5 % of a minute begin at 57 s
    before.duration = 60000000;
    auto nearEnd = Closed(57.1, 1, 2, 3);
    nearEnd.duration = 60000000;
    // The cleared tail is the smaller of 5 % and 30 s. For two hours 5 % would be 360 s, so 30 s
    // applies: 7171 s lies within 30 s of 7200 s and becomes 0, while 7160 s is 40 s out and
    // stays.
    auto filmEnd = Closed(7171.0, 1, 2, 3);  // the last 30 s of two hours
    filmEnd.duration = 7200000000;
    auto filmCredits = Closed(7160.0, 1, 2, 3);
    filmCredits.duration = 7200000000;
    const Case cases[] = {
        {"both", true, true, Closed(600.0, 0, 1, 2), true, 600000000, 0, 1, 2},
        {"position only resets tracks", true, false, Closed(42.25, 0, 1, 2), true, 42250000, -1, -1, -1},
        {"tracks only clears the position", false, true, Closed(42.25, 5, 6, -1), true, 0, 5, 6, -1},
        {"neither writes nothing", false, false, Closed(42.25, 5, 6, 7), false, 0, -1, -1, -1},
        {"unknown position is 0", true, true, Closed(std::nan(""), 1, 2, 3), true, 0, 1, 2, 3},
        {"ended by itself is 0", true, true, ended, true, 0, 1, 2, 3},
        {"at the duration is 0", true, true, beyond, true, 0, 1, 2, 3},
        {"before the last 5 % stays", true, true, before, true, 56900000, 1, 2, 3},
        // Regression: a position in the last seconds was restored, so the file opened at its end.
        {"in the last 5 % is 0", true, true, nearEnd, true, 0, 1, 2, 3},
        {"in the last 30 s of a film is 0", true, true, filmEnd, true, 0, 1, 2, 3},
        {"before the last 30 s of a film stays", true, true, filmCredits, true, 7160000000, 1, 2, 3},
    };
    // Each case opens the same file again and writes its own path, so no case reads another case's
    // row.
    for (const Case& c : cases) {
        CMediaLibrary library;
        library.Open(m_path);
        const std::string path = std::string("/media/") + c.name;
        // With neither setting on, Write returns false and the Read below finds no row, giving 0
        // and -1.
        EXPECT_EQ(library.Write(path, c.writeF, c.writeT, c.state), c.written) << c.name;
        const auto r = library.Read(path, true, true);
        EXPECT_EQ(r.startTime, c.start) << c.name;
        EXPECT_EQ(r.videoIndex, c.video) << c.name;
        EXPECT_EQ(r.audioIndex, c.audio) << c.name;
        EXPECT_EQ(r.subtitleIndex, c.subtitle) << c.name;
    }
}

// The audio delay and the secondary subtitle live with the tracks: a database of an earlier run gains its column, the delay
// comes back with the tracks, and a write without tracks drops it as it drops them.
TEST_F(MediaLibraryTest, AudioDelayAndSecondarySubtitleAreKeptWithTheTracks)
{
    ASSERT_NO_FATAL_FAILURE(WriteEarlierRunDatabase());

    CMediaLibrary library;
    library.Open(m_path);
    // Opening adds the missing columns, and the old row reads as no delay and no secondary
    // subtitle.
    EXPECT_EQ(library.Read("/old/film.mp4", true, true).audioDelayMs, 0);
    EXPECT_EQ(library.Read("/old/film.mp4", true, true).secondarySubtitleIndex, -1);
    State state = Closed(20.0, 3, 4);
    state.audioDelayMs = -300;
    state.secondarySubtitleIndex = 5;
    ASSERT_TRUE(library.Write("/old/film.mp4", true, true, state));
    EXPECT_EQ(library.Read("/old/film.mp4", true, true).audioDelayMs, -300);
    EXPECT_EQ(library.Read("/old/film.mp4", true, true).secondarySubtitleIndex, 5);
    // The delay belongs to the tracks: with the tracks setting off, Read gives 0 although -300 is
    // stored.
    EXPECT_EQ(library.Read("/old/film.mp4", true, false).audioDelayMs, 0);
    state.audioDelayMs = 99999;  // kept within 10 s
    ASSERT_TRUE(library.Write("/old/film.mp4", false, true, state));
    // The 99999 ms written above comes back clamped to 10000.
    EXPECT_EQ(library.Read("/old/film.mp4", true, true).audioDelayMs, 10000);
    ASSERT_TRUE(library.Write("/old/film.mp4", true, false, state));
    // A write of the position without tracks clears the stored delay along with the track indexes.
    EXPECT_EQ(library.Read("/old/film.mp4", true, true).audioDelayMs, 0);
}

TEST_F(MediaLibraryTest, ReadHonoursTheSettingsAndSkipsCaptureInputs)
{
    CMediaLibrary library;
    library.Open(m_path);
    ASSERT_TRUE(library.Write("/a.mkv", true, true, Closed(10.0, 1, 2, 3)));
    // With the position setting off, startTime is 0 even though 10 s is stored; the tracks still
    // come back.
    auto r = library.Read("/a.mkv", false, true);
    EXPECT_EQ(r.startTime, 0);
    EXPECT_EQ(r.videoIndex, 1);
    r = library.Read("/a.mkv", true, false);
    EXPECT_EQ(r.startTime, 10000000);
    EXPECT_EQ(r.videoIndex, -1);
    // Paths are compared with case, so "/A.mkv" finds no row and gets the defaults.
    r = library.Read("/A.mkv", true, true);  // compared exactly: another row
    EXPECT_EQ(r.startTime, 0);
    EXPECT_EQ(r.videoIndex, -1);
    // Capture inputs such as "VIDEO=Cam" and "desktop" are refused by Write, so the count below
    // stays at the single /a.mkv row.
    EXPECT_FALSE(library.Write("VIDEO=Cam", true, true, Closed(10.0)));
    EXPECT_FALSE(library.Write("desktop", true, true, Closed(10.0)));
    CppSQLite3DB& db = library.Db();
    EXPECT_EQ(db.ExecScalar(db.Query("select count(*) from itemTable;")), 1);
}

TEST_F(MediaLibraryTest, PathsWithQuotesPercentAndNonLatinRoundTrip)
{
    // SQL quotes and comment marks, printf format signs, non-Latin text and emoji, a URL with a
    // query, and backslashes with wildcards must all be stored unchanged.
    const std::string paths[] = {
        "/films/it's \"quoted\"; DROP TABLE itemTable;--.mkv",
        "/films/100% %s%n%d.mp4",
        "/фильмы/映画 ☃ 😀.webm",
        "http://host/a?b=c&d='e'",
        "/films/back\\slash ?*.avi",
    };
    CMediaLibrary library;
    library.Open(m_path);
    int i = 1;
    for (const std::string& path : paths) {
        // Entry i is written at i × 1.5 s, so the first reads back as 1500000.
        ASSERT_TRUE(library.Write(path, true, true, Closed(i * 1.5, i, i, i)));
        ++i;
    }
    i = 1;
    for (const std::string& path : paths) {
        const auto r = library.Read(path, true, true);
        EXPECT_EQ(r.startTime, static_cast<std::int64_t>(i * 1500000)) << path;
        EXPECT_EQ(r.videoIndex, i) << path;
        ++i;
    }
    CppSQLite3DB& db = library.Db();
    // Rows come back in itemID order, which is the order they were written, and each stored path
    // must equal the written one byte for byte.
    CppSQLite3Query q = db.Query("select itemPath from itemTable order by itemID;");
    for (const std::string& path : paths) {
        ASSERT_FALSE(q.AtEnd());
        EXPECT_EQ(q.StringColumn(0), path);
        q.NextRow();
    }
}

TEST_F(MediaLibraryTest, CorruptOrUnopenableFilesThrowTheMessage)
{
    {
        std::ofstream out(m_path, std::ios::binary);
        // 4096 bytes that do not form an SQLite file.
        for (int i = 0; i < 4096; ++i) out.put(static_cast<char>((i * 7919) & 0xFF));
    }
    CMediaLibrary corrupt;
    try {
        corrupt.Open(m_path);
        FAIL() << "a corrupt file must not open";
    } catch (const CppSQLite3Exception& e) {
        // The message starts with SQLite's result code in brackets; 26 is SQLITE_NOTADB and 14
        // below is SQLITE_CANTOPEN.
        EXPECT_EQ(e.ErrorMessage(), "[26]: file is not a database");
    }
    CMediaLibrary missingFolder;
    try {
        // Opening does not create missing folders.
        missingFolder.Open(m_dir + "/no/such/folder/Pelmora.sqlite");
        FAIL() << "a file in a missing folder must not open";
    } catch (const CppSQLite3Exception& e) {
        EXPECT_EQ(e.ErrorMessage(), "[14]: unable to open database file");
    }
}

TEST_F(MediaLibraryTest, ReadOnlyFileOpensAndWritesFailQuietly)
{
    {
        CMediaLibrary library;
        library.Open(m_path);
        ASSERT_TRUE(library.Write("/a.mkv", true, true, Closed(5.0, 1, 1, 1)));
    }
    // The folder stays writable by its owner and readable and searchable by others, so the
    // unprivileged child can reach the file.
    std::filesystem::permissions(m_dir, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                            std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                            std::filesystem::perms::others_exec);
    // The file itself becomes read-only for everyone.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                             std::filesystem::perms::others_read);
    // Another user (nobody) when running as root, since root writes anyway.
    EXPECT_EQ(InChild([&] {
                  // setgid must come before setuid, because once root is dropped the group can no
                  // longer be changed. The exit codes 10 to 13 name the step that failed.
                  if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 10;
                  CMediaLibrary library;
                  try {
                      library.Open(m_path);
                  } catch (const CppSQLite3Exception&) {
                      return 11;
                  }
                  // The 5 s written before the permissions changed still reads back as 5000000.
                  if (library.Read("/a.mkv", true, true).startTime != 5000000) return 12;
                  // On a read-only file Write returns false instead of throwing.
                  if (library.Write("/b.mkv", true, true, Closed(1.0))) return 13;
                  return 0;
              }),
              0);
}

// Guards against lost writes when two processes close media at the same moment.
TEST_F(MediaLibraryTest, ConcurrentWritersFromTwoProcessesLoseNothing)
{
    {
        // The schema is created once before the two children race to write.
        CMediaLibrary library;
        library.Open(m_path);
    }
    auto writer = [&](int who) {
        // who is captured by value, so each child's closure keeps its own number.
        return [&, who] {
            CMediaLibrary library;
            library.Open(m_path);
            for (int i = 0; i < 150; ++i) {
                // Each child writes 150 rows of its own and updates the one shared row 150 times,
                // all interleaved with the other child's writes.
                if (!library.Write("/own/" + std::to_string(who) + "/" + std::to_string(i), true, true,
                                   Closed(i, who, who, who)))
                    return 1;
                if (!library.Write("/shared.mkv", true, true, Closed(i, who, who, who))) return 2;
            }
            return 0;
        };
    };
    std::vector<pid_t> children;
    for (int who = 1; who <= 2; ++who) {
        const pid_t pid = fork();
        if (pid == 0) _exit(writer(who)());
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    CMediaLibrary library;
    library.Open(m_path);
    CppSQLite3DB& db = library.Db();
    EXPECT_EQ(db.Query("pragma integrity_check;").StringColumn(0), "ok");
    // 2 × 150 own rows plus the one shared row gives 301.
    EXPECT_EQ(db.ExecScalar(db.Query("select count(*) from itemTable;")), 301);
}

}  // namespace
