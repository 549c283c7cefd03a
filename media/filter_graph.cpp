// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/filter_graph.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include "media/filter_library.h"

namespace MediaPlayer {

FilterGraph::~FilterGraph()
{
    // Freed through the same library table that allocated it.
    if (m_graph) m_lib->graph_free(&m_graph);
}

bool FilterGraph::Reset()
{
    // The filter pointers belong to the graph about to be freed, so they are cleared first.
    m_source = m_sink = m_head = nullptr;
    // The library is looked up once and kept; without it no graph can exist.
    if (!m_lib) m_lib = FilterLibrary::Get();
    if (!m_lib) return false;
    // The new graph is allocated before the old one is freed; if allocation fails the old one is
    // freed anyway and Reset reports false with no graph.
    AVFilterGraph* fresh = m_lib->graph_alloc();
    m_lib->graph_free(&m_graph);
    m_graph = fresh;
    return m_graph != nullptr;
}

int FilterGraph::Create(AVFilterContext** out, const char* name, const char* args)
{
    // Needs a graph from a successful Reset.
    if (!m_graph) return AVERROR(EINVAL);
    const AVFilter* filter = m_lib->get_by_name(name);
    if (!filter) return AVERROR_FILTER_NOT_FOUND;
    // Instances are named after the filter with a "plm_" prefix, e.g. "plm_abuffersink".
    const std::string instance = std::string("plm_") + name;
    return m_lib->graph_create_filter(out, filter, instance.c_str(), args, nullptr, m_graph);
}

int FilterGraph::AddSource(const char* name, const char* args)
{
    return Create(&m_source, name, args);
}

int FilterGraph::AddSink(const char* name, const char* args)
{
    const int ret = Create(&m_sink, name, args);
    // The sink becomes the head, from which InsertFilter builds the chain backwards.
    if (ret >= 0) m_head = m_sink;
    return ret;
}

int FilterGraph::InsertFilter(const char* name, const char* args)
{
    if (!m_head) return AVERROR(EINVAL);
    AVFilterContext* filter = nullptr;
    int ret = Create(&filter, name, args);
    if (ret < 0) return ret;
    // The new filter's output feeds the current head, so each insertion sits in front of the
    // previous one: for 180 degrees the order is vflip, then hflip, then the sink.
    ret = m_lib->link(filter, 0, m_head, 0);
    if (ret < 0) return ret;
    m_head = filter;
    return 0;
}

int FilterGraph::AddRotation(double degrees)
{
    // Each case allows one degree either side: 90 is a clockwise transpose, 180 two flips, 270 a
    // counter-clockwise transpose.
    if (std::fabs(degrees - 90) < 1.0) return InsertFilter("transpose", "clock");
    if (std::fabs(degrees - 180) < 1.0) {
        const int ret = InsertFilter("hflip");
        return ret < 0 ? ret : InsertFilter("vflip");
    }
    if (std::fabs(degrees - 270) < 1.0) return InsertFilter("transpose", "cclock");
    // Any other angle over one degree goes to rotate as an expression in radians, e.g. 45 gives
    // "45.000000*PI/180"; within one degree of zero nothing is inserted and 0 is returned.
    if (std::fabs(degrees) > 1.0) {
        char args[64];
        std::snprintf(args, sizeof args, "%f*PI/180", degrees);
        return InsertFilter("rotate", args);
    }
    return 0;
}

int FilterGraph::Configure(AVCodecContext* decoder, const char* chain, AVFilterContext* source, AVFilterContext* last)
{
    if (!m_graph || !source || !last) return AVERROR(EINVAL);
    // The count taken now marks where the chain's own filters begin in the graph's array.
    const unsigned before = m_graph->nb_filters;
    int ret = 0;
    if (chain) {
        AVFilterInOut* outputs = m_lib->inout_alloc();
        AVFilterInOut* inputs = m_lib->inout_alloc();
        if (!outputs || !inputs) {
            m_lib->inout_free(&outputs);
            m_lib->inout_free(&inputs);
            return AVERROR(ENOMEM);
        }
        // The chain's "in" label attaches to the source's output and "out" to the last filter's
        // input; both lists are freed whatever the parse returns.
        outputs->name = av_strdup("in");
        outputs->filter_ctx = source;
        outputs->pad_idx = 0;
        outputs->next = nullptr;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = last;
        inputs->pad_idx = 0;
        inputs->next = nullptr;
        ret = m_lib->graph_parse_ptr(m_graph, chain, &inputs, &outputs, nullptr);
        m_lib->inout_free(&outputs);
        m_lib->inout_free(&inputs);
    } else {
        // Without a chain, the source links straight to last.
        ret = m_lib->link(source, 0, last, 0);
    }
    if (ret < 0) return ret;

    // The chain's filters go first so that they are initialised before the rest of the graph.
    AVBufferRef* device = decoder ? decoder->hw_device_ctx : nullptr;
    const unsigned added = m_graph->nb_filters - before;
    for (unsigned i = 0; i < added; ++i) {
        std::swap(m_graph->filters[i], m_graph->filters[before + i]);
        // Each chain filter gets its own reference to the decoder's hardware device, replacing any
        // it had.
        if (device) {
            AVFilterContext* f = m_graph->filters[i];
            av_buffer_unref(&f->hw_device_ctx);
            f->hw_device_ctx = av_buffer_ref(device);
            if (!f->hw_device_ctx) return AVERROR(ENOMEM);
        }
    }
    // Settles the graph's links and formats; any failure here is returned to the caller.
    return m_lib->graph_config(m_graph, nullptr);
}

int FilterGraph::SetSourceHardwareFrames(AVBufferRef* hwFrames)
{
    if (!m_source) return AVERROR(EINVAL);
    AVBufferSrcParameters* par = m_lib->buffersrc_parameters_alloc();
    if (!par) return AVERROR(ENOMEM);
    par->format = -1;
    par->hw_frames_ctx = hwFrames;
    const int ret = m_lib->buffersrc_parameters_set(m_source, par);
    // av_free releases only the parameter struct; buffersrc_parameters_set takes its own reference
    // to the frames context, so hwFrames stays the caller's.
    av_free(par);
    return ret;
}

int FilterGraph::PushFrame(AVFrame* frame)
{
    // Without a source the frame is refused with EINVAL.
    const int ret = m_source ? m_lib->buffersrc_add_frame(m_source, frame) : AVERROR(EINVAL);
    if (ret < 0) av_log(nullptr, AV_LOG_ERROR, "Failed to submit frame to filter graph: %d\n", ret);
    return ret;
}

int FilterGraph::PullFrame(AVFrame* frame)
{
    const int ret = m_sink ? m_lib->buffersink_get_frame_flags(m_sink, frame, 0) : AVERROR(EINVAL);
    // EAGAIN (no frame yet) and EOF are normal outcomes and are not logged.
    if (ret < 0 && ret != AVERROR(EAGAIN) && ret != AVERROR_EOF)
        av_log(nullptr, AV_LOG_ERROR, "Failed to receive frame from filter graph: %d\n", ret);
    return ret;
}

AVRational FilterGraph::SinkFrameRate() const
{
    // Without a sink, 0/1 is returned rather than calling the library.
    return m_sink ? m_lib->buffersink_get_frame_rate(m_sink) : AVRational{0, 1};
}

AVRational FilterGraph::SinkTimeBase() const
{
    return m_sink ? m_lib->buffersink_get_time_base(m_sink) : AVRational{0, 1};
}

int FilterGraph::SinkSampleRate() const
{
    return m_sink ? m_lib->buffersink_get_sample_rate(m_sink) : 0;
}

int FilterGraph::SinkChannelLayout(AVChannelLayout* layout) const
{
    return m_sink ? m_lib->buffersink_get_ch_layout(m_sink, layout) : AVERROR(EINVAL);
}

}  // namespace MediaPlayer
