// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/filter_library.h"

#include <dlfcn.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

extern "C" {
#include <libavutil/log.h>
}

namespace FilterLibrary {

namespace {

enum class State { kNotStarted, kLoading, kDone };

struct Library {
    std::mutex mutex;  // guards state and loaded
    std::condition_variable done;
    State state = State::kNotStarted;
    bool loaded = false;
    Functions functions;  // written once before state becomes kDone, read only afterwards
};

// Never destroyed: a background load may still run while the process exits.
Library& TheLibrary()
{
    static Library* library = new Library;  // NOLINT(cppcoreguidelines-owning-memory): lives as long as the process
    return *library;
}

template <typename F>
bool Resolve(void* handle, const char* name, F& out)
{
    out = reinterpret_cast<F>(dlsym(handle, name));
    return out != nullptr;
}

bool ResolveAll(void* handle, Functions& f)
{
    return Resolve(handle, "avfilter_version", f.version) && Resolve(handle, "avfilter_graph_alloc", f.graph_alloc) &&
           Resolve(handle, "avfilter_graph_free", f.graph_free) &&
           Resolve(handle, "avfilter_get_by_name", f.get_by_name) &&
           Resolve(handle, "avfilter_graph_create_filter", f.graph_create_filter) &&
           Resolve(handle, "avfilter_link", f.link) && Resolve(handle, "avfilter_inout_alloc", f.inout_alloc) &&
           Resolve(handle, "avfilter_inout_free", f.inout_free) &&
           Resolve(handle, "avfilter_graph_parse_ptr", f.graph_parse_ptr) &&
           Resolve(handle, "avfilter_graph_config", f.graph_config) &&
           Resolve(handle, "av_buffersrc_parameters_alloc", f.buffersrc_parameters_alloc) &&
           Resolve(handle, "av_buffersrc_parameters_set", f.buffersrc_parameters_set) &&
           Resolve(handle, "av_buffersrc_add_frame", f.buffersrc_add_frame) &&
           Resolve(handle, "av_buffersink_get_frame_flags", f.buffersink_get_frame_flags) &&
           Resolve(handle, "av_buffersink_get_frame_rate", f.buffersink_get_frame_rate) &&
           Resolve(handle, "av_buffersink_get_time_base", f.buffersink_get_time_base) &&
           Resolve(handle, "av_buffersink_get_sample_rate", f.buffersink_get_sample_rate) &&
           Resolve(handle, "av_buffersink_get_ch_layout", f.buffersink_get_ch_layout);
}

// Runs once, on the loading thread or on the first caller's.
void LoadNow(Library& lib)
{
    // The major version the player was built against: another one has other structures.
    const std::string name = "libavfilter.so." + std::to_string(LIBAVFILTER_VERSION_MAJOR);
    Functions functions;
    // Kept loaded for the life of the process. Lazy binding, as for the libraries linked directly.
    void* handle = dlopen(name.c_str(), RTLD_LAZY | RTLD_LOCAL);
    bool loaded = false;
    if (!handle) {
        // glibc keeps dlerror's text per thread.
        av_log(nullptr, AV_LOG_ERROR, "Filters are unavailable: %s\n", dlerror());  // NOLINT(concurrency-mt-unsafe)
    } else if (!ResolveAll(handle, functions)) {
        av_log(nullptr, AV_LOG_ERROR, "Filters are unavailable: %s lacks a function\n", name.c_str());
    } else {
        loaded = true;
    }
    {
        std::lock_guard lock(lib.mutex);
        if (loaded) lib.functions = functions;
        lib.loaded = loaded;
        lib.state = State::kDone;
    }
    lib.done.notify_all();
}

// True when this caller is the one to load.
bool Claim(Library& lib)
{
    std::lock_guard lock(lib.mutex);
    if (lib.state != State::kNotStarted) return false;
    lib.state = State::kLoading;
    return true;
}

}  // namespace

void LoadInBackground()
{
    Library& lib = TheLibrary();
    if (!Claim(lib)) return;
    try {
        // Detached: Get() is the join, and nothing but the library's own state is touched.
        std::thread([&lib] { LoadNow(lib); }).detach();
    } catch (const std::system_error&) {
        LoadNow(lib);  // no thread to be had: the load runs here
    }
}

const Functions* Get()
{
    Library& lib = TheLibrary();
    if (Claim(lib)) LoadNow(lib);
    std::unique_lock lock(lib.mutex);
    lib.done.wait(lock, [&lib] { return lib.state == State::kDone; });
    return lib.loaded ? &lib.functions : nullptr;
}

unsigned Version()
{
    const Functions* f = Get();
    return f ? f->version() : 0;
}

}  // namespace FilterLibrary
