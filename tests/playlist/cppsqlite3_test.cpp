// SPDX-License-Identifier: GPL-3.0-or-later
#include <filesystem>

#include <gtest/gtest.h>

#include "playlist/cppsqlite3.h"
#include "support/test_support.h"

namespace {

// Tests the CppSQLite3 wrapper over SQLite. The fixture opens a fresh database file in a temporary
// directory for each test and closes it before deleting the directory. ErrorOf runs a callable and
// returns the message of any CppSQLite3Exception it throws, so checks compare the exact "[code]:
// text" form. The tests cover the wrapper's own checks (code 1000) and SQLite's range errors (code
// 25). They also cover Execute throwing some errors and returning other codes, binding values,
// reading columns with defaults for NULL, and turning malformed UTF-8 into UTF-16.
class CppSQLite3Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = pelmora_test::MakeTempDir();
        m_db.Open(m_dir + "/t.sqlite");
    }
    void TearDown() override
    {
        // Close comes before remove_all so the database file is no longer in use when it is
        // deleted.
        m_db.Close();
        std::filesystem::remove_all(m_dir);
    }
    std::string m_dir;
    CppSQLite3DB m_db;
};

template <typename F>
std::string ErrorOf(F&& f)
{
    try {
        f();
    } catch (const CppSQLite3Exception& e) {
        return e.ErrorMessage();
    }
    // A call that throws nothing yields this text, so the failed comparison shows what happened.
    return "no exception";
}

TEST_F(CppSQLite3Test, WrapperChecksGiveTheirCodeAndText)
{
    CppSQLite3DB closed;
    // A default-built database, statement or query reports code 1000 from the wrapper itself.
    EXPECT_EQ(ErrorOf([&] { closed.Execute("select 1;"); }), "[1000]: Database not open");
    EXPECT_EQ(ErrorOf([&] { closed.Prepare("select 1;"); }), "[1000]: Database not open");
    CppSQLite3Statement empty;
    EXPECT_EQ(ErrorOf([&] { empty.Execute(); }), "[1000]: Database not open");
    CppSQLite3Query none;
    EXPECT_EQ(ErrorOf([&] { none.IntColumn(0); }), "[1000]: Null Virtual Machine pointer");

    CppSQLite3Query q = m_db.Query("select 1, NULL;");
    // With two result columns only 0 and 1 are valid, so both 2 and -1 are refused.
    EXPECT_EQ(ErrorOf([&] { q.IntColumn(2); }), "[1000]: Invalid field index requested");
    EXPECT_EQ(ErrorOf([&] { q.IntColumn(-1); }), "[1000]: Invalid field index requested");
    // Column 1 is NULL, so the given default -7 comes back in its place.
    EXPECT_EQ(q.IntColumn(1, -7), -7);
    // ExecScalar refuses a NULL result and a query with no rows alike.
    EXPECT_EQ(ErrorOf([&] { m_db.ExecScalar(m_db.Query("select NULL;")); }), "[1000]: Invalid scalar query");
    EXPECT_EQ(ErrorOf([&] { m_db.ExecScalar(m_db.Query("select 1 where 0;")); }), "[1000]: Invalid scalar query");
    EXPECT_EQ(m_db.ExecScalar(m_db.Query("select 42;")), 42);

    CppSQLite3Statement s = m_db.Prepare("select ?;");
    // Index 5 on a statement with a single parameter gives SQLite's range error, code 25, for
    // every kind of bind.
    EXPECT_EQ(ErrorOf([&] { s.Bind(5, 1); }), "[25]: Error binding int param");
    EXPECT_EQ(ErrorOf([&] { s.Bind(5, 1.5); }), "[25]: Error binding double param");
    EXPECT_EQ(ErrorOf([&] { s.Bind(5, "x"); }), "[25]: Error binding string param");
    EXPECT_EQ(ErrorOf([&] { s.BindNull(5); }), "[25]: Error binding NULL param");
}

TEST_F(CppSQLite3Test, ExecuteThrowsOnErrorsAndReturnsOtherCodes)
{
    EXPECT_EQ(m_db.Execute("create table t(a integer unique);"), 0);
    // A syntax error throws with SQLite's generic code 1; rfind at position 0 checks only the
    // prefix.
    EXPECT_EQ(ErrorOf([&] { m_db.Execute("selec nonsense;"); }).rfind("[1]: ", 0), 0u);
    EXPECT_EQ(m_db.Execute("insert into t values(1);"), 0);
    // A constraint failure is returned as SQLite's code, not thrown.
    EXPECT_EQ(m_db.Execute("insert into t values(1);"), 19);
    EXPECT_TRUE(m_db.HasTable("t"));
    // The quotes in the name are not taken as SQL, so no table is found.
    EXPECT_FALSE(m_db.HasTable("T' or '1'='1"));
}

TEST_F(CppSQLite3Test, StatementsBindValuesAndQueriesWalkRows)
{
    m_db.Execute("create table t(i integer, d real, s text);");
    CppSQLite3Statement insert = m_db.Prepare("insert into t values(?,?,?);");
    for (int i = 0; i < 3; ++i) {
        insert.Bind(1, i);
        insert.Bind(2, i + 0.5);
        // The UTF-16 text holds characters that take two, three and four bytes in UTF-8, the last
        // one written as a surrogate pair; it reads back as those UTF-8 bytes.
        insert.Bind(3, std::u16string_view(u"\u00e9\u6620\U0001F600"));
        // Execute returns the number of rows changed, one per insert, and the same statement runs
        // again on the next round.
        EXPECT_EQ(insert.Execute(), 1);
    }
    insert.BindNull(1);
    insert.BindNull(2);
    insert.Bind(3, "plain");
    EXPECT_EQ(insert.Execute(), 1);

    CppSQLite3Query q = m_db.Query("select i, d, s from t order by rowid;");
    int rows = 0;
    // NextRow past the last row makes AtEnd true, so each row is counted once.
    for (; !q.AtEnd(); q.NextRow(), ++rows) {
        if (rows < 3) {
            EXPECT_EQ(q.IntColumn(0), rows);
            EXPECT_DOUBLE_EQ(q.DoubleColumn(1), rows + 0.5);
            EXPECT_EQ(q.StringColumn(2), "\xc3\xa9\xe6\x98\xa0\xf0\x9f\x98\x80");
        } else {
            // The fourth row has NULL in both numeric columns, so the defaults come back.
            EXPECT_EQ(q.IntColumn(0, -1), -1);
            EXPECT_DOUBLE_EQ(q.DoubleColumn(1, 9.0), 9.0);
        }
    }
    EXPECT_EQ(rows, 4);
}

TEST(CppSQLite3Utf16, MalformedBytesBecomeReplacementCharacters)
{
    EXPECT_EQ(CppSQLite3Utf16("a\xc3\xa9"), u"a\u00e9");
    EXPECT_EQ(CppSQLite3Utf16("\xf0\x9f\x98\x80"), u"\U0001F600");
    EXPECT_EQ(CppSQLite3Utf16("\xff"
                              "b"),
              u"\uFFFDb");
    // A cut-off three-byte sequence gives one replacement character per byte present, two here.
    EXPECT_EQ(CppSQLite3Utf16("\xe6\x98"), u"\uFFFD\uFFFD");
    // Overlong and surrogate encodings are also replaced one byte at a time.
    EXPECT_EQ(CppSQLite3Utf16("\xc0\xaf"), u"\uFFFD\uFFFD");            // overlong "/"
    EXPECT_EQ(CppSQLite3Utf16("\xed\xa0\x80"), u"\uFFFD\uFFFD\uFFFD");  // surrogate
}

}  // namespace
