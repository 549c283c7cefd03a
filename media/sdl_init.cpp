#include "media/sdl_init.h"

#include <cstdlib>
#include <optional>
#include <string>

#include <SDL.h>

namespace SDL {

int InitSubsystems(unsigned flags)
{
    constexpr const char* kComposeFile = "XCOMPOSEFILE";
    // Start-up runs on one thread here, so the environment may change.
    const char* given = std::getenv(kComposeFile);  // NOLINT(concurrency-mt-unsafe)
    const std::optional<std::string> before = given ? std::optional<std::string>(given) : std::nullopt;
    setenv(kComposeFile, "/dev/null", 1);  // NOLINT(concurrency-mt-unsafe)
    const int result = SDL_Init(flags);
    if (before)
        setenv(kComposeFile, before->c_str(), 1);  // NOLINT(concurrency-mt-unsafe)
    else
        unsetenv(kComposeFile);  // NOLINT(concurrency-mt-unsafe)
    return result;
}

}  // namespace SDL
