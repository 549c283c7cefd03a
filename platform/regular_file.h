// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reading files whose names come from outside (playlists, subtitle files, .nfo files) without ever
// waiting: a FIFO, device or socket with such a name is refused before it is opened for reading.
// Qt-free and header-only, so the Qt-free libraries can use it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <string>

enum class FileRead { kOk, kCannotOpen, kNotRegular, kTooLarge };

// True when the path names a regular file (after symbolic links).
inline bool IsRegularFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Reads at most `maxBytes` of a regular file into `out`. kTooLarge: the file holds more, `out` has
// its first `maxBytes` bytes. The open does not block (the file may have been swapped for a FIFO
// since the check) and what was opened is checked again.
inline FileRead ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& out)
{
    out.clear();
    if (!IsRegularFile(path)) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? FileRead::kNotRegular : FileRead::kCannotOpen;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return FileRead::kCannotOpen;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return FileRead::kNotRegular;
    }
    FileRead result = FileRead::kOk;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            result = FileRead::kCannotOpen;
            break;
        }
        if (n == 0) break;
        const std::size_t room = maxBytes - out.size();
        if (static_cast<std::size_t>(n) > room) {
            out.append(buffer, room);
            result = FileRead::kTooLarge;
            break;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return result;
}
