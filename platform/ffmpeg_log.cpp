// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ffmpeg_log.h"

#include <cstdio>
#include <memory>
#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

#include "net/net_log.h"
#include "platform/window_message.h"

namespace FFmpegLog {

namespace {

// Serialises formatting and posting across engine threads; guards g_target and g_visible.
std::mutex g_mutex;
QObject* g_target = nullptr;
bool g_visible = false;

}  // namespace

void Install()
{
    av_log_set_flags(AV_LOG_SKIP_REPEATED);
    av_log_set_level(AV_LOG_ERROR);
    // The callback runs on whichever thread calls av_log, which is why it locks and posts instead
    // of touching the window.
    av_log_set_callback(&Callback);
    SetNetLogSink(&NetLine);
}

void NetLine(int level, const std::string& text)
{
    // The text is passed through "%s", so a '%' in a network line is printed as is; the newline
    // ends the log line.
    av_log(nullptr, level, "%s\n", text.c_str());
}

void SetTarget(QObject* logWindow, bool visible)
{
    std::lock_guard lock(g_mutex);
    g_target = logWindow;
    // A missing window is never treated as visible: SetTarget(nullptr, true) stores false.
    g_visible = logWindow && visible;
}

void Callback(void*, int level, const char* fmt, va_list vl)
{
    // Levels are filtered before the lock, so lines above the set level cost no locking.
    if (level > av_log_get_level() || level == AV_LOG_QUIET) return;
    std::lock_guard lock(g_mutex);
    if (!g_target || !g_visible) return;
    char buffer[kLineBytes];
    va_list copy;
    // Formatting uses a copy and leaves `vl` itself unused.
    va_copy(copy, vl);
    // vsnprintf cuts longer lines to kLineBytes - 1 bytes plus the terminator, so `written` may
    // exceed the buffer while the buffer holds the prefix.
    const int written = std::vsnprintf(buffer, sizeof buffer, fmt, copy);
    va_end(copy);
    if (written < 0) return;
    // The line is posted for the window's thread to handle; the shared_ptr owns the copy until it
    // is handled.
    PostWindowMessage(g_target, WindowMessages::kLogLine, 0, 0, std::make_shared<std::string>(buffer));
}

}  // namespace FFmpegLog
