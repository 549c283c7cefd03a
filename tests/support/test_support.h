#pragma once

#include <string>

namespace pelmora_test {

// Absolute path of a generated media fixture (build/fixtures/NAME).
std::string Fixture(const std::string& name);

// Absolute path below the source tree (e.g. "tests/data/x.m3u").
std::string SourcePath(const std::string& relative);

// The shared real-world corpus, or "" when the folder is absent (tests then GTEST_SKIP).
std::string CorpusDir();

// A fresh empty folder under the system temp dir, removed by the caller or at exit.
std::string MakeTempDir();

}  // namespace pelmora_test
