// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// Writes a file so that a crash or a failed write leaves the old file intact: the bytes go to a
// temporary file beside it, which replaces the target by rename only after everything reached disk.
class CAtomicFile {
public:
    CAtomicFile() = default;
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;
    // An uncommitted temporary file is removed.
    ~CAtomicFile();

    bool Open(const std::string& path);
    bool Write(std::string_view data);
    bool Commit();
    const std::string& Error() const { return m_error; }

private:
    void Fail(const char* what);

    std::string m_path;
    std::string m_tempPath;
    std::string m_error;
    int m_fd = -1;
};

// Open, Write, Commit; `error` gets the reason on failure.
bool WriteFileAtomically(const std::string& path, std::string_view data, std::string* error = nullptr);
