// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/net_log.h"

#include <atomic>
#include <cstdio>

namespace {

void StderrSink(int level, const std::string& text)
{
    // Smaller levels are more severe, so only errors (16) and warnings (24) reach stderr by
    // default.
    if (level <= kNetLogWarning) std::fprintf(stderr, "[net] %s\n", text.c_str());
}

std::atomic<NetLogSink> g_sink{&StderrSink};

}  // namespace

void SetNetLogSink(NetLogSink sink)
{
    // Null is never stored, so NetLog can always call whatever sink it loads.
    g_sink.store(sink ? sink : &StderrSink);
}

void NetLog(int level, const std::string& text)
{
    g_sink.load()(level, text);
}
