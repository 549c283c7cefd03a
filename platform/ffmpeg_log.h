// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdarg>
#include <string>

class QObject;

// Routes FFmpeg's log lines to the log window as window message 1035 (payload: the line as a
// std::string, at most 255 bytes). Lines logged while no log window is shown are dropped.
namespace FFmpegLog {

constexpr int kLineBytes = 256;

// av_log_set_flags(AV_LOG_SKIP_REPEATED), level AV_LOG_ERROR, and the callback below; the lines of
// the online features (HTTP, XML-RPC, subtitle services) take the same way.
void Install();

// The receiver of the online features' lines: logs them through av_log at their level.
void NetLine(int level, const std::string& text);

// The log window and whether it is visible; called on the UI thread whenever either changes
// (a window that goes away must call SetTarget(nullptr, false) before it is destroyed).
void SetTarget(QObject* logWindow, bool visible);

// The callback itself (exposed for tests).
void Callback(void* avcl, int level, const char* fmt, va_list vl);

}  // namespace FFmpegLog
