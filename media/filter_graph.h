// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

extern "C" {
#include <libavutil/rational.h>
}

struct AVBufferRef;
struct AVChannelLayout;
struct AVCodecContext;
struct AVFilterContext;
struct AVFilterGraph;
struct AVFrame;

namespace FilterLibrary {
struct Functions;
}

namespace MediaPlayer {

// One libavfilter graph with its buffer source, buffer sink and an insertion point. Filters it
// creates itself are named "plm_" + filter name; each filter inserted goes in front of the
// previous one, so the chain from source to sink reads in the reverse order of insertion.
// Lives inside the one thread that filters with it.
class FilterGraph {
public:
    FilterGraph() = default;
    FilterGraph(const FilterGraph&) = delete;
    FilterGraph& operator=(const FilterGraph&) = delete;
    virtual ~FilterGraph();

    // Replaces the graph with a new empty one; false when it cannot be allocated.
    bool Reset();
    int AddSource(const char* name, const char* args);
    int AddSink(const char* name, const char* args = nullptr);
    int InsertFilter(const char* name, const char* args = nullptr);
    int AddRotation(double degrees);
    // Joins `source` to `last` through `chain` (or directly), gives the chain's filters the
    // decoder's hardware device, and configures the graph.
    int Configure(AVCodecContext* decoder, const char* chain, AVFilterContext* source, AVFilterContext* last);
    int SetSourceHardwareFrames(AVBufferRef* hwFrames);
    int PushFrame(AVFrame* frame);
    int PullFrame(AVFrame* frame);
    AVRational SinkFrameRate() const;
    AVRational SinkTimeBase() const;
    int SinkSampleRate() const;
    // Fills `layout` (the caller uninitialises it); a negative FFmpeg code without a sink.
    int SinkChannelLayout(AVChannelLayout* layout) const;

    AVFilterGraph* Graph() const { return m_graph; }
    AVFilterContext* Source() const { return m_source; }
    AVFilterContext* Sink() const { return m_sink; }
    AVFilterContext* Head() const { return m_head; }

private:
    int Create(AVFilterContext** out, const char* name, const char* args);

    const FilterLibrary::Functions* m_lib = nullptr;  // set by the first Reset
    AVFilterGraph* m_graph = nullptr;
    AVFilterContext* m_source = nullptr;
    AVFilterContext* m_sink = nullptr;
    AVFilterContext* m_head = nullptr;
};

}  // namespace MediaPlayer
