// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/test_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <thread>

namespace pelmora_test {

// Joins the compile-time PELMORA_FIXTURE_DIR and `name` with a slash; it does not check that the
// file exists.
std::string Fixture(const std::string& name)
{
    return std::string(PELMORA_FIXTURE_DIR) + "/" + name;
}

std::string SourcePath(const std::string& relative)
{
    return std::string(PELMORA_SOURCE_DIR) + "/" + relative;
}

std::string BinaryPath(const std::string& relative)
{
    return std::string(PELMORA_BINARY_DIR) + "/" + relative;
}

// Gives "" when the folder is missing or not a directory. The error_code overloads keep filesystem
// errors from throwing, and a failed canonical() also ends in an empty path.
std::string CorpusDir()
{
    const std::filesystem::path dir = PELMORA_CORPUS_DIR;
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return {};
    return std::filesystem::canonical(dir, ec).string();
}

std::string MakeTempDir()
{
    // mkdtemp creates the folder with mode 0700 and rewrites the trailing XXXXXX in place, which
    // is why the pattern is held in a writable std::string.
    std::string pattern = (std::filesystem::temp_directory_path() / "pelmora-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

bool EndsBeforeFifoIsWritten(const std::string& fifo, const std::function<void()>& work, double seconds)
{
    if (mkfifo(fifo.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + fifo);
    std::packaged_task<void()> task(work);
    std::future<void> done = task.get_future();
    std::thread runner(std::move(task));
    // `ended` is taken before any unblocking, so work that ends only after the FIFO is opened
    // still counts as too slow.
    const bool ended = done.wait_for(std::chrono::duration<double>(seconds)) == std::future_status::ready;
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        // A non-blocking write open fails until a reader has the FIFO open. Retrying every 50 ms
        // therefore catches the reader that arrives, and lets its open return.
        const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);  // lets a blocked reader's open return
        if (fd >= 0) close(fd);
    }
    runner.join();
    return ended;
}

}  // namespace pelmora_test
