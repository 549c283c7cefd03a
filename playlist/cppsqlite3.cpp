// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/cppsqlite3.h"

#include <sqlite3.h>

namespace {

// Wraps the sqlite3 C API with exceptions. CppSQLite3DB opens the connection and compiles SQL into
// handles whose deleter finalises them. CppSQLite3Statement binds parameters to one compiled
// statement and steps it, and CppSQLite3Query reads the current row. A query either owns its
// statement (CppSQLite3DB::Query) or borrows the one inside a CppSQLite3Statement, sharing its
// state. Errors from SQLite carry the connection's message when there is one, else the code's
// generic text; the wrapper's own checks throw kCppSQLite3Error.
[[noreturn]] void Throw(int code, const char* text)
{
    throw CppSQLite3Exception(code, text ? text : "");
}

[[noreturn]] void ThrowFromDb(int code, sqlite3* db)
{
    Throw(code, db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
}

}  // namespace

std::u16string CppSQLite3Utf16(std::string_view in)
{
    std::u16string out;
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        const unsigned char lead = static_cast<unsigned char>(in[i]);
        // extra stays -1 for bytes that cannot start a sequence (0x80–0xC1, 0xF5–0xFF), which then
        // become U+FFFD.
        int extra = -1;
        if (lead < 0x80)
            extra = 0;
        else if (lead >= 0xC2 && lead <= 0xDF)
            extra = 1;
        else if (lead >= 0xE0 && lead <= 0xEF)
            extra = 2;
        else if (lead >= 0xF0 && lead <= 0xF4)
            extra = 3;
        char32_t cp = 0xFFFD;
        size_t length = 1;
        if (extra == 0) {
            cp = lead;
        } else if (extra > 0 && in.size() - i > static_cast<size_t>(extra)) {
            // Keeps the lead's payload bits: extra 2 masks with 0x0F, so E2 82 AC builds 0x2, then
            // 0x82, then 0x20AC.
            char32_t value = lead & (0x7F >> (extra + 1));
            bool ok = true;
            for (int k = 1; ok && k <= extra; ++k) {
                const unsigned char next = static_cast<unsigned char>(in[i + k]);
                ok = (next & 0xC0) == 0x80;
                value = (value << 6) | (next & 0x3F);
            }
            constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
            // Rejects overlong forms by the smallest value each length may hold, plus surrogates
            // and values above U+10FFFF; on rejection only the lead byte is consumed and the
            // following bytes are read again.
            if (ok && value >= kMinimum[extra] && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF)) {
                cp = value;
                length = extra + 1;
            }
        }
        // Code points above the BMP split into a surrogate pair: U+1F600 leaves 0xF600, giving
        // 0xD83D and 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += length;
    }
    return out;
}

CppSQLite3Exception::CppSQLite3Exception(int errorCode, const std::string& errorText)
    : m_code(errorCode), m_message("[" + std::to_string(errorCode) + "]: " + errorText)
{}

void CppSQLite3StatementDeleter::operator()(sqlite3_stmt* statement) const
{
    // A destructor must not throw: a finalise error only repeats the last step's error,
    // which the caller has already seen.
    sqlite3_finalize(statement);
}

// ---------------------------------------------------------------------------------------------
// CppSQLite3Query

CppSQLite3Query::CppSQLite3Query(sqlite3* db, CppSQLite3StatementHandle owned, bool atEnd)
    : m_db(db),
      m_owned(std::move(owned)),
      m_statement(m_owned.get()),
      m_atEnd(atEnd),
      m_columns(m_statement ? sqlite3_column_count(m_statement) : 0)
{}

CppSQLite3Query::CppSQLite3Query(sqlite3* db, sqlite3_stmt* borrowed, bool atEnd)
    : m_db(db), m_statement(borrowed), m_atEnd(atEnd), m_columns(borrowed ? sqlite3_column_count(borrowed) : 0)
{}

sqlite3_stmt* CppSQLite3Query::Statement() const
{
    if (!m_statement) Throw(kCppSQLite3Error, "Null Virtual Machine pointer");
    return m_statement;
}

void CppSQLite3Query::CheckColumn(int column) const
{
    Statement();
    if (column < 0 || column > m_columns - 1) Throw(kCppSQLite3Error, "Invalid field index requested");
}

int CppSQLite3Query::ColumnType(int column) const
{
    CheckColumn(column);
    return sqlite3_column_type(m_statement, column);
}

bool CppSQLite3Query::IsNull(int column) const
{
    CheckColumn(column);
    // Past the last row every column counts as null, so the typed readers return their nullValue
    // instead of reading a finished statement.
    return m_atEnd || sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

int CppSQLite3Query::IntColumn(int column, int nullValue) const
{
    if (IsNull(column)) return nullValue;
    return sqlite3_column_int(m_statement, column);
}

double CppSQLite3Query::DoubleColumn(int column, double nullValue) const
{
    if (IsNull(column)) return nullValue;
    return sqlite3_column_double(m_statement, column);
}

std::string CppSQLite3Query::StringColumn(int column, const std::string& nullValue) const
{
    if (IsNull(column)) return nullValue;
    // Text is fetched before its byte count, so the length is that of the UTF-8 form just
    // produced; the explicit length keeps embedded NUL bytes.
    const auto* text = sqlite3_column_text(m_statement, column);
    return std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(m_statement, column));
}

void CppSQLite3Query::NextRow()
{
    const int result = sqlite3_step(Statement());
    if (result == SQLITE_DONE)
        m_atEnd = true;
    else if (result != SQLITE_ROW)
        ThrowFromDb(result, m_db);
}

// ---------------------------------------------------------------------------------------------
// CppSQLite3Statement

CppSQLite3Statement::CppSQLite3Statement(sqlite3* db, CppSQLite3StatementHandle statement)
    : m_db(db), m_statement(std::move(statement))
{}

sqlite3_stmt* CppSQLite3Statement::Checked() const
{
    if (!m_db) Throw(kCppSQLite3Error, "Database not open");
    if (!m_statement) Throw(kCppSQLite3Error, "Null Virtual Machine pointer");
    return m_statement.get();
}

void CppSQLite3Statement::Bind(int param, int value)
{
    const int result = sqlite3_bind_int(Checked(), param, value);
    if (result != SQLITE_OK) Throw(result, "Error binding int param");
}

void CppSQLite3Statement::Bind(int param, double value)
{
    const int result = sqlite3_bind_double(Checked(), param, value);
    if (result != SQLITE_OK) Throw(result, "Error binding double param");
}

void CppSQLite3Statement::Bind(int param, std::u16string_view value)
{
    // The length is in bytes, not characters; SQLITE_TRANSIENT makes SQLite copy the text, which
    // the UTF-8 overload needs because its converted string dies when the call returns.
    const int result = sqlite3_bind_text16(Checked(), param, value.data(),
                                           static_cast<int>(value.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
    if (result != SQLITE_OK) Throw(result, "Error binding string param");
}

void CppSQLite3Statement::Bind(int param, std::string_view value)
{
    Bind(param, std::u16string_view(CppSQLite3Utf16(value)));
}

void CppSQLite3Statement::BindNull(int param)
{
    const int result = sqlite3_bind_null(Checked(), param);
    if (result != SQLITE_OK) Throw(result, "Error binding NULL param");
}

int CppSQLite3Statement::Execute()
{
    sqlite3_stmt* statement = Checked();
    const int result = sqlite3_step(statement);
    if (result == SQLITE_DONE) {
        // Counted before the reset; the reset lets the statement run again after new binds, and it
        // leaves the current binds in place.
        const int changes = sqlite3_changes(m_db);
        const int reset = sqlite3_reset(statement);
        if (reset != SQLITE_OK) ThrowFromDb(reset, m_db);
        return changes;
    }
    // Any other step result, including SQLITE_ROW from a statement that returns rows, ends in a
    // throw; the reset's code is preferred since it repeats the step's error.
    const int reset = sqlite3_reset(statement);
    ThrowFromDb(reset != SQLITE_OK ? reset : result, m_db);
}

CppSQLite3Query CppSQLite3Statement::Query()
{
    sqlite3_stmt* statement = Checked();
    const int result = sqlite3_step(statement);
    // The statement is not reset here, so the query goes on stepping it; Reset is needed before
    // binding anew.
    if (result == SQLITE_DONE) return CppSQLite3Query(m_db, statement, true);
    if (result == SQLITE_ROW) return CppSQLite3Query(m_db, statement, false);
    const int reset = sqlite3_reset(statement);
    ThrowFromDb(reset != SQLITE_OK ? reset : result, m_db);
}

void CppSQLite3Statement::Reset()
{
    const int result = sqlite3_reset(Checked());
    if (result != SQLITE_OK) ThrowFromDb(result, m_db);
}

// ---------------------------------------------------------------------------------------------
// CppSQLite3DB

CppSQLite3DB::~CppSQLite3DB()
{
    // close_v2 defers the close until remaining statements are finalised, so destruction does not
    // fail on statements still alive.
    if (m_db) sqlite3_close_v2(m_db);
}

sqlite3* CppSQLite3DB::Checked() const
{
    if (!m_db) Throw(kCppSQLite3Error, "Database not open");
    return m_db;
}

void CppSQLite3DB::Open(const std::string& path)
{
    // Any earlier connection is closed first, which throws if its statements are still alive.
    Close();
    const std::u16string path16 = CppSQLite3Utf16(path);
    sqlite3* db = nullptr;
    const int result = sqlite3_open16(path16.c_str(), &db);
    if (result != SQLITE_OK) {
        // SQLite can return a handle even on failure; the message is copied before that handle is
        // closed, since the text belongs to it.
        const std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(result);
        sqlite3_close(db);
        Throw(result, text.c_str());
    }
    m_db = db;
    SetBusyTimeout(m_busyTimeoutMs);
}

void CppSQLite3DB::Close()
{
    if (!m_db) return;
    const int result = sqlite3_close(m_db);
    if (result != SQLITE_OK) ThrowFromDb(result, m_db);
    m_db = nullptr;
}

void CppSQLite3DB::SetBusyTimeout(int milliseconds)
{
    m_busyTimeoutMs = milliseconds;
    if (m_db) sqlite3_busy_timeout(m_db, milliseconds);
}

CppSQLite3StatementHandle CppSQLite3DB::Compile(const std::string& sql)
{
    sqlite3* db = Checked();
    sqlite3_stmt* statement = nullptr;
    // Only the first statement of the text is compiled; text with no statement yields a null
    // handle, which CppSQLite3Statement's calls later reject.
    const int result = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    if (result != SQLITE_OK) ThrowFromDb(result, db);
    return CppSQLite3StatementHandle(statement);
}

bool CppSQLite3DB::HasTable(const std::string& name)
{
    CppSQLite3Statement statement = Prepare("select count(*) from sqlite_master where type='table' and name=?");
    statement.Bind(1, std::string_view(name));
    // count(*) always yields one row, so ExecScalar's checks pass and any match gives more than 0.
    return ExecScalar(statement.Query()) > 0;
}

int CppSQLite3DB::ExecScalar(CppSQLite3Query query)
{
    if (query.AtEnd() || query.NumFields() < 1 || query.IsNull(0)) Throw(kCppSQLite3Error, "Invalid scalar query");
    return query.IntColumn(0);
}

int CppSQLite3DB::Execute(const std::string& sql)
{
    for (;;) {
        CppSQLite3StatementHandle statement = Compile(sql);
        const int step = sqlite3_step(statement.get());
        // On this throw the handle still owns the statement and finalises it while unwinding.
        if (step == SQLITE_ERROR) ThrowFromDb(step, m_db);
        const int finalized = sqlite3_finalize(statement.release());
        // finalize returns the last step's error, so other failures come back as codes and success
        // as SQLITE_OK; SQLITE_SCHEMA means the schema changed under the statement, and the loop
        // compiles it anew.
        if (finalized != SQLITE_SCHEMA) return finalized;
    }
}

CppSQLite3Query CppSQLite3DB::Query(const std::string& sql)
{
    CppSQLite3StatementHandle statement = Compile(sql);
    const int step = sqlite3_step(statement.get());
    if (step == SQLITE_DONE) return CppSQLite3Query(m_db, std::move(statement), true);
    if (step == SQLITE_ROW) return CppSQLite3Query(m_db, std::move(statement), false);
    const int finalized = sqlite3_finalize(statement.release());
    ThrowFromDb(finalized != SQLITE_OK ? finalized : step, m_db);
}

CppSQLite3Statement CppSQLite3DB::Prepare(const std::string& sql)
{
    return CppSQLite3Statement(Checked(), Compile(sql));
}
