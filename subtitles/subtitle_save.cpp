// SPDX-License-Identifier: GPL-3.0-or-later
#include "subtitles/subtitle_save.h"

#include "platform/rename_no_replace.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads errno as a readable message, so it has to be called right after the call that failed,
// before anything else can change errno.
std::string ErrnoText()
{
    return std::error_code(errno, std::generic_category()).message();
}

// Names tried before giving up: "x.srt", "x (2).srt" ... "x (999).srt".
constexpr int kMaxNameTries = 999;

// write may store fewer bytes than asked, so the loop goes on from where it stopped. An
// interrupted call (EINTR) is retried, while any other error, or a write of zero bytes, gives
// false. An empty string writes nothing and succeeds.
bool WriteAll(int fd, const std::string& data)
{
    std::size_t written = 0;
    while (written < data.size()) {
        const ssize_t n = write(fd, data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// For example, "a/b\\c.srt" keeps "c.srt". "dir/" leaves an empty last part, and ".." or ".srt"
// begin with a dot, so all three give "". Bytes from 0x80 up pass the check, so UTF-8 names are
// kept.
std::string SafeSubtitleName(const std::string& name)
{
    const std::size_t slash = name.find_last_of("/\\");
    std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    if (last.empty() || last[0] == '.') return {};
    for (const char c : last) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return {};
    }
    return last;
}

std::string SaveSubtitleFile(const std::string& folder, const std::string& name, const std::string& data,
                             std::string& error)
{
    const std::string safe = SafeSubtitleName(name);
    if (safe.empty()) {
        error = "refused file name";
        return {};
    }
    // The folder is resolved to its real absolute path, so the temporary file and the target are
    // built in the same directory. A folder that does not exist fails here.
    char* resolved = realpath(folder.c_str(), nullptr);
    if (!resolved) {
        error = std::string("target folder: ") + ErrnoText();
        return {};
    }
    const std::string dir(resolved);
    std::free(resolved);

    // mkstemp replaces the six X with a unique suffix and creates the file exclusively. Being in
    // the target folder lets the later rename stay on one file system.
    std::string temp = dir + "/.plmXXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        error = std::string("cannot write in the folder: ") + ErrnoText();
        return {};
    }
    // mkstemp creates the file readable by its owner only; this widens it to 0644.
    fchmod(fd, 0644);
    // fsync runs before the rename, so the data is on disk before the name appears. The result of
    // close is checked too, and either failure removes the temporary file.
    const bool written = WriteAll(fd, data) && fsync(fd) == 0;
    if (close(fd) != 0 || !written) {
        unlink(temp.c_str());
        error = "cannot write the file";
        return {};
    }
    // The name has no separator, so the target is a direct child of the resolved folder.
    std::string target = RenameToFreeName(temp, dir + "/" + safe, 2, kMaxNameTries);
    // An empty target means that no free name was found or the rename failed.
    if (!target.empty()) return target;
    // errno is read before unlink, so the reason reported is the rename's and not the cleanup's.
    error = std::string("cannot name the file: ") + ErrnoText();
    unlink(temp.c_str());
    return {};
}
