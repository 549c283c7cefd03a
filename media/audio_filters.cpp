// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/audio_filters.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include "media/filter_graph.h"

namespace MediaPlayer {

// Example: "dynaudnorm=f=100" and "atempo=1.5" give "dynaudnorm=f=100,atempo=1.5"; with one side
// empty the other comes back unchanged, and two empties give an empty chain.
std::string JoinChains(const std::string& first, const std::string& second)
{
    if (first.empty()) return second;
    if (second.empty()) return first;
    return first + "," + second;
}

std::string AudioSpeedChain(float speed)
{
    // Speeds within 0.00001 of zero or of 1 want no filter, so the empty chain is returned before
    // anything is logged.
    if (std::fabs(speed) <= 0.00001f || std::fabs(speed - 1.0f) <= 0.00001f) return {};
    av_log(nullptr, AV_LOG_INFO, "changing the audio playback speed to: %f\n", speed);
    char chain[4096];
    // One stage covers 0.5 to 4; below that two atempo=0.5 stages run, a quarter of the speed for
    // any value under 0.5.
    if (speed >= 0.5f && speed <= 4.0f)
        std::snprintf(chain, sizeof chain, "atempo=%f", speed);
    else if (speed < 0.5f)
        std::snprintf(chain, sizeof chain, "atempo=%f,atempo=%f", 0.5, 0.5);
    else
        return {};
    return chain;
}

int ConfigureAudioFilters(AVCodecContext* decoder, FilterGraph& graph, const char* chain,
                          const AudioFilterParams& params)
{
    // Reset frees the previous graph, so every call builds from scratch.
    if (!graph.Reset()) return AVERROR(ENOMEM);
    graph.Graph()->nb_threads = params.threads;
    av_opt_set(graph.Graph(), "aresample_swr_opts", "", 0);

    const AudioFormat& src = params.source;
    char args[256];
    const char* formatName = av_get_sample_fmt_name(src.format);
    // Example: 48000 Hz planar float stereo gives
    // "sample_rate=48000:sample_fmt=fltp:channels=2:time_base=1/48000"; the time base is one
    // sample.
    int n = std::snprintf(args, sizeof args, "sample_rate=%d:sample_fmt=%s:channels=%d:time_base=%d/%d", src.sampleRate,
                          formatName ? formatName : "none", src.channels, 1, src.sampleRate);
    // The layout is appended only when the first part fitted, so the second write never starts
    // past the buffer's end.
    if (src.channelLayout && n > 0 && n < static_cast<int>(sizeof args))
        std::snprintf(args + n, sizeof args - n, ":channel_layout=0x%" PRIx64, src.channelLayout);
    int ret = graph.AddSource("abuffer", args);
    if (ret < 0) return ret;
    ret = graph.AddSink("abuffersink");
    if (ret < 0) return ret;

    AVFilterContext* sink = graph.Sink();
    // The sink may deliver only packed float or packed 16-bit samples; the list ends at
    // AV_SAMPLE_FMT_NONE.
    static const AVSampleFormat kFormats[] = {AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_NONE};
    if ((ret = av_opt_set_int_list(sink, "sample_fmts", kFormats, AV_SAMPLE_FMT_NONE, AV_OPT_SEARCH_CHILDREN)) < 0)
        return ret;
    if ((ret = av_opt_set_int(sink, "all_channel_counts", 1, AV_OPT_SEARCH_CHILDREN)) < 0) return ret;
    if (params.forceOutputFormat) {
        const AudioFormat& dev = params.device;
        // One-element lists of the device's layout and rate; the layout as text is the current
        // form of the sink's layout option.
        AVChannelLayout layout{};
        // With no mask the default layout for the channel count is used; ret then still holds the
        // non-negative result of the earlier option call, so the check below passes.
        if (dev.channelLayout)
            ret = av_channel_layout_from_mask(&layout, dev.channelLayout);
        else
            av_channel_layout_default(&layout, dev.channels);
        if (ret < 0) return ret;
        char layoutName[128];
        ret = av_channel_layout_describe(&layout, layoutName, sizeof layoutName);
        av_channel_layout_uninit(&layout);
        if (ret < 0) return ret;
        const int rates[] = {dev.sampleRate, -1};
        // The any-count switch is turned off so that the single layout limits the output; the rate
        // list ends at -1.
        if ((ret = av_opt_set_int(sink, "all_channel_counts", 0, AV_OPT_SEARCH_CHILDREN)) < 0 ||
            (ret = av_opt_set(sink, "ch_layouts", layoutName, AV_OPT_SEARCH_CHILDREN)) < 0 ||
            (ret = av_opt_set_int_list(sink, "sample_rates", rates, -1, AV_OPT_SEARCH_CHILDREN)) < 0)
            return ret;
    }
    // The chain goes between source and sink; a null chain links them directly.
    return graph.Configure(decoder, chain, graph.Source(), sink);
}

}  // namespace MediaPlayer
