// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

// libavfilter brings some thirty libraries of its own (speech synthesis voices, OCR, GPU
// rendering, ...), about a third of the work the dynamic loader does before main. It is loaded
// by dlopen instead: on a thread of its own while the window and the input open, or at the
// first filter graph.
namespace FilterLibrary {

// The library's functions that the player calls.
struct Functions {
    decltype(&avfilter_version) version = nullptr;
    decltype(&avfilter_graph_alloc) graph_alloc = nullptr;
    decltype(&avfilter_graph_free) graph_free = nullptr;
    decltype(&avfilter_get_by_name) get_by_name = nullptr;
    decltype(&avfilter_graph_create_filter) graph_create_filter = nullptr;
    decltype(&avfilter_link) link = nullptr;
    decltype(&avfilter_inout_alloc) inout_alloc = nullptr;
    decltype(&avfilter_inout_free) inout_free = nullptr;
    decltype(&avfilter_graph_parse_ptr) graph_parse_ptr = nullptr;
    decltype(&avfilter_graph_config) graph_config = nullptr;
    decltype(&av_buffersrc_parameters_alloc) buffersrc_parameters_alloc = nullptr;
    decltype(&av_buffersrc_parameters_set) buffersrc_parameters_set = nullptr;
    decltype(&av_buffersrc_add_frame) buffersrc_add_frame = nullptr;
    decltype(&av_buffersink_get_frame_flags) buffersink_get_frame_flags = nullptr;
    decltype(&av_buffersink_get_frame_rate) buffersink_get_frame_rate = nullptr;
    decltype(&av_buffersink_get_time_base) buffersink_get_time_base = nullptr;
    decltype(&av_buffersink_get_sample_rate) buffersink_get_sample_rate = nullptr;
    decltype(&av_buffersink_get_ch_layout) buffersink_get_ch_layout = nullptr;
};

// Starts loading the library on a thread of its own; once per process, later calls do nothing.
void LoadInBackground();

// The library's functions, every one set; waits for a load under way and loads the library
// when none was started. Null (logged once) when it cannot be loaded: then no filter graph exists.
// Any thread may call it.
const Functions* Get();

// avfilter_version() of the loaded library; 0 when it cannot be loaded.
unsigned Version();

}  // namespace FilterLibrary
