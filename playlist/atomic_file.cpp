// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

// Replaces a file through a temporary sibling. Open creates the temporary with mkstemp and copies
// the target's permission bits. Write appends all bytes, and Commit syncs, closes and renames the
// temporary over the target. Any failure stores an errno-based message in m_error and returns
// false, and the destructor closes and unlinks a temporary that was never committed.
CAtomicFile::~CAtomicFile()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(m_tempPath.c_str());
    }
}

void CAtomicFile::Fail(const char* what)
{
    char reason[256];
    m_error = std::string(what) + " " + (m_tempPath.empty() ? m_path : m_tempPath) + ": " +
              strerror_r(errno, reason, sizeof reason);  // the GNU form: returns the text
}

bool CAtomicFile::Open(const std::string& path)
{
    m_path = path;
    std::vector<char> pattern(path.begin(), path.end());
    const char suffix[] = ".tmp-XXXXXX";
    // sizeof includes the terminating NUL, so mkstemp gets a C string; "list.m3u" becomes
    // "list.m3u.tmp-XXXXXX" with the six X replaced.
    pattern.insert(pattern.end(), suffix, suffix + sizeof(suffix));
    m_fd = ::mkstemp(pattern.data());
    if (m_fd < 0) {
        Fail("cannot create a temporary file beside");
        return false;
    }
    m_tempPath = pattern.data();
    // mkstemp makes the file private; a playlist keeps the mode of the file it replaces, else 0644.
    struct stat st;
    ::fchmod(m_fd, ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    return true;
}

bool CAtomicFile::Write(std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = ::write(m_fd, data.data(), data.size());
        // A write interrupted by a signal before any byte is retried; a short write loops on the
        // rest.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Fail("cannot write");
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool CAtomicFile::Commit()
{
    if (m_fd < 0) return false;
    if (::fsync(m_fd) != 0) {
        Fail("cannot flush");
        return false;
    }
    const int fd = m_fd;
    // Cleared before close, so the destructor does not close a failed descriptor again; Commit
    // unlinks the temporary itself instead.
    m_fd = -1;
    if (::close(fd) != 0 || ::rename(m_tempPath.c_str(), m_path.c_str()) != 0) {
        Fail("cannot replace the file with");
        ::unlink(m_tempPath.c_str());
        return false;
    }
    return true;
}

bool WriteFileAtomically(const std::string& path, std::string_view data, std::string* error)
{
    CAtomicFile file;
    const bool ok = file.Open(path) && file.Write(data) && file.Commit();
    if (!ok && error) *error = file.Error();
    return ok;
}
