// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>

namespace pelmora_test {

// Absolute path of a generated media fixture (build/fixtures/NAME).
std::string Fixture(const std::string& name);

// Absolute path below the source tree (e.g. "tests/data/x.m3u").
std::string SourcePath(const std::string& relative);

// A file of the build folder, such as "tools/pelmora-play".
std::string BinaryPath(const std::string& relative);

// The shared real-world corpus, or "" when the folder is absent (tests then GTEST_SKIP).
std::string CorpusDir();

// A fresh empty folder under the system temp dir, removed by the caller or at exit.
std::string MakeTempDir();

// Makes a FIFO at `fifo` that nobody writes to, runs `work` on a thread and tells whether it ended
// within `seconds` (for code that must not block on a FIFO named like a file it reads). When it
// did not, the FIFO is opened for writing and closed, so that the work and the test still end.
bool EndsBeforeFifoIsWritten(const std::string& fifo, const std::function<void()>& work, double seconds = 5.0);

}  // namespace pelmora_test
