// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/capture_library.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

namespace CaptureLibrary {

namespace {

// The header's declarations give the types; the functions themselves come from dlsym.
using RegisterAll = decltype(&avdevice_register_all);
using VersionFn = decltype(&avdevice_version);
using ListSourcesFn = decltype(&avdevice_list_input_sources);
using FreeListFn = decltype(&avdevice_free_list_devices);

struct Library {
    std::mutex mutex;  // guards tried and the functions below
    bool tried = false;
    VersionFn version = nullptr;
    ListSourcesFn list = nullptr;
    FreeListFn free = nullptr;
};

Library& TheLibrary()
{
    static Library library;
    return library;
}

template <typename F>
F Symbol(void* handle, const char* name)
{
    return reinterpret_cast<F>(dlsym(handle, name));
}

}  // namespace

bool Load()
{
    Library& lib = TheLibrary();
    std::lock_guard lock(lib.mutex);
    if (lib.tried) return lib.version != nullptr;
    lib.tried = true;
    // The major version the player was built against: another one has other structures.
    const std::string name = "libavdevice.so." + std::to_string(LIBAVDEVICE_VERSION_MAJOR);
    // Kept loaded for the life of the process: libavformat keeps pointers into it.
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // glibc keeps dlerror's text per thread.
        av_log(nullptr, AV_LOG_ERROR, "Capture inputs are unavailable: %s\n",
               dlerror());  // NOLINT(concurrency-mt-unsafe)
        return false;
    }
    auto registerAll = Symbol<RegisterAll>(handle, "avdevice_register_all");
    auto version = Symbol<VersionFn>(handle, "avdevice_version");
    auto list = Symbol<ListSourcesFn>(handle, "avdevice_list_input_sources");
    auto freeList = Symbol<FreeListFn>(handle, "avdevice_free_list_devices");
    if (!registerAll || !version || !list || !freeList) {
        av_log(nullptr, AV_LOG_ERROR, "Capture inputs are unavailable: %s lacks a function\n", name.c_str());
        return false;
    }
    registerAll();
    lib.version = version;
    lib.list = list;
    lib.free = freeList;
    return true;
}

unsigned Version()
{
    if (!Load()) return 0;
    return TheLibrary().version();
}

int ListInputSources(const AVInputFormat* format, AVDeviceInfoList** list)
{
    if (!Load()) return AVERROR(ENOSYS);
    return TheLibrary().list(format, nullptr, nullptr, list);
}

void FreeDeviceList(AVDeviceInfoList** list)
{
    if (Load()) TheLibrary().free(list);
}

}  // namespace CaptureLibrary
