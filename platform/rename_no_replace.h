// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Gives a finished temporary file its final name without ever replacing a file that is there.
// Qt-free and header-only, so the Qt-free libraries can use it.

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <string>

// Moves `from` to `wanted`, or, when that is taken, to `wanted` with " (n)" before its extension
// for n = firstNumber ... lastNumber. Returns the name it got; empty on failure (errno says why).
inline std::string RenameToFreeName(const std::string& from, const std::string& wanted, int firstNumber, int lastNumber)
{
    const std::size_t slash = wanted.rfind('/');
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = wanted.rfind('.');
    if (dot == std::string::npos || dot <= base) dot = wanted.size();  // a hidden name has no extension
    for (int n = firstNumber - 1; n <= lastNumber; ++n) {
        std::string to =
            n < firstNumber ? wanted : wanted.substr(0, dot) + " (" + std::to_string(n) + ")" + wanted.substr(dot);
        if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return to;
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) return {};
        // No such rename on this file system: a hard link fails on a taken name where rename would not.
        if (::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
            return to;
        }
        if (errno == EEXIST) continue;
        if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) return {};
        // Nor hard links: check, then rename.
        if (::access(to.c_str(), F_OK) == 0) continue;
        if (::rename(from.c_str(), to.c_str()) == 0) return to;
        return {};
    }
    errno = EEXIST;
    return {};
}
