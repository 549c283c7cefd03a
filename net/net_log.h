// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Log lines of the online features (HTTP, XML-RPC, subtitle services). Levels are FFmpeg's, so the
// application can route them to the same log window as the engine's lines.
enum NetLogLevel { kNetLogError = 16, kNetLogWarning = 24, kNetLogInfo = 32, kNetLogDebug = 48 };

using NetLogSink = void (*)(int level, const std::string& text);

// Installs the receiver of every line (nullptr restores the default, which writes to stderr).
void SetNetLogSink(NetLogSink sink);

// Text is written as it stands, never used as a format.
void NetLog(int level, const std::string& text);
