// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// A small RAII wrapper of the sqlite3 C API. Every failure throws CppSQLite3Exception.
// Values always travel as bound parameters; no call here splices text into SQL.

class CppSQLite3Exception {
public:
    CppSQLite3Exception(int errorCode, const std::string& errorText);

    int ErrorCode() const { return m_code; }
    // "[code]: text"
    const std::string& ErrorMessage() const { return m_message; }

private:
    int m_code;
    std::string m_message;
};

// Error code of the wrapper's own checks.
constexpr int kCppSQLite3Error = 1000;

struct CppSQLite3StatementDeleter {
    void operator()(sqlite3_stmt* statement) const;
};
using CppSQLite3StatementHandle = std::unique_ptr<sqlite3_stmt, CppSQLite3StatementDeleter>;

class CppSQLite3Query {
public:
    CppSQLite3Query() = default;
    CppSQLite3Query(sqlite3* db, CppSQLite3StatementHandle owned, bool atEnd);  // owns the statement
    CppSQLite3Query(sqlite3* db, sqlite3_stmt* borrowed, bool atEnd);           // a statement's query
    CppSQLite3Query(CppSQLite3Query&&) noexcept = default;
    CppSQLite3Query& operator=(CppSQLite3Query&&) noexcept = default;
    CppSQLite3Query(const CppSQLite3Query&) = delete;
    CppSQLite3Query& operator=(const CppSQLite3Query&) = delete;
    ~CppSQLite3Query() = default;

    int NumFields() const { return m_columns; }
    int ColumnType(int column) const;
    bool IsNull(int column) const;
    int IntColumn(int column, int nullValue = 0) const;
    double DoubleColumn(int column, double nullValue = 0.0) const;
    std::string StringColumn(int column, const std::string& nullValue = std::string()) const;  // UTF-8
    bool AtEnd() const { return m_atEnd; }
    void NextRow();

private:
    sqlite3_stmt* Statement() const;
    void CheckColumn(int column) const;

    sqlite3* m_db = nullptr;
    CppSQLite3StatementHandle m_owned;
    sqlite3_stmt* m_statement = nullptr;
    bool m_atEnd = true;
    int m_columns = 0;
};

class CppSQLite3Statement {
public:
    CppSQLite3Statement() = default;
    CppSQLite3Statement(sqlite3* db, CppSQLite3StatementHandle statement);
    CppSQLite3Statement(CppSQLite3Statement&&) noexcept = default;
    CppSQLite3Statement& operator=(CppSQLite3Statement&&) noexcept = default;
    CppSQLite3Statement(const CppSQLite3Statement&) = delete;
    CppSQLite3Statement& operator=(const CppSQLite3Statement&) = delete;
    ~CppSQLite3Statement() = default;

    void Bind(int param, int value);
    void Bind(int param, double value);
    void Bind(int param, std::u16string_view value);
    // UTF-8 text, stored by SQLite in the database's encoding.
    void Bind(int param, std::string_view value);
    void Bind(int param, const char* value) { Bind(param, std::string_view(value)); }
    void BindNull(int param);

    // Runs a statement that returns no rows; gives the number of changed rows.
    int Execute();
    // Runs a query; the result borrows this statement, which must outlive it.
    CppSQLite3Query Query();
    void Reset();

private:
    sqlite3_stmt* Checked() const;

    sqlite3* m_db = nullptr;
    CppSQLite3StatementHandle m_statement;
};

class CppSQLite3DB {
public:
    static constexpr int kBusyTimeoutMs = 60000;

    CppSQLite3DB() = default;
    ~CppSQLite3DB();
    CppSQLite3DB(const CppSQLite3DB&) = delete;
    CppSQLite3DB& operator=(const CppSQLite3DB&) = delete;

    // Opens or creates the file (UTF-8 path, opened through SQLite's UTF-16 call).
    void Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_db != nullptr; }

    bool HasTable(const std::string& name);
    // Runs one statement; SQLite's code other than SQLITE_ERROR is returned, not thrown.
    int Execute(const std::string& sql);
    // The first column of the first row as an integer.
    int ExecScalar(CppSQLite3Query query);
    CppSQLite3Query Query(const std::string& sql);
    CppSQLite3Statement Prepare(const std::string& sql);
    void SetBusyTimeout(int milliseconds);

private:
    sqlite3* Checked() const;
    CppSQLite3StatementHandle Compile(const std::string& sql);

    sqlite3* m_db = nullptr;
    int m_busyTimeoutMs = kBusyTimeoutMs;
};

// UTF-8 to UTF-16; malformed bytes become U+FFFD.
std::u16string CppSQLite3Utf16(std::string_view utf8);
