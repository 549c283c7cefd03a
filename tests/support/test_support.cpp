#include "support/test_support.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace pelmora_test {

std::string Fixture(const std::string& name)
{
    return std::string(PELMORA_FIXTURE_DIR) + "/" + name;
}

std::string SourcePath(const std::string& relative)
{
    return std::string(PELMORA_SOURCE_DIR) + "/" + relative;
}

std::string CorpusDir()
{
    const std::filesystem::path dir = PELMORA_CORPUS_DIR;
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return {};
    return std::filesystem::canonical(dir, ec).string();
}

std::string MakeTempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "pelmora-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

}  // namespace pelmora_test
