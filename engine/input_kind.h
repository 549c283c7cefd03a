// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace MediaPlayer {

enum class InputKind { kLocal, kPipe, kCapture, kDesktop, kFile, kNetwork };

struct ClassifiedInput {
    InputKind kind = InputKind::kLocal;
    std::string address;      // what is handed to FFmpeg
    std::string format_name;  // forced input format, empty for probing
};

// Decides what an input text is. "video=", "audio=" and "desktop" stay the user's words; on this
// platform they map to v4l2, pulse and x11grab. Only the file scheme is converted to a path.
ClassifiedInput ClassifyInput(const std::string& text);

// True when the text parses as a URI with a scheme of two or more letters (a POSIX path does not).
bool IsUri(const std::string& text);

// The option that bounds the waiting of a network input, or nullptr when its reader takes none: the
// generic "rw_timeout" is consumed only by inputs read through FFmpeg's I/O layer. The RTSP reader
// opens its own connections and takes "timeout"; UDP reads wait on their own and stop only for
// "timeout"; the RTP reader takes neither. All of them are microseconds.
const char* NetworkTimeoutOption(const std::string& address);

// The opening of a network address failed because its host name is unknown (FFmpeg says only
// "I/O error" then). A negative code in FFmpeg's style, apart from FFmpeg's own.
constexpr int kErrorHostNotFound =
    -static_cast<int>('H' | ('O' << 8) | ('S' << 16) | (static_cast<unsigned>('T') << 24));

// False when the address names a host that the resolver does not know; true for addresses without
// a host and for every other outcome (an answer, or a lookup that could not be made).
bool HostResolves(const std::string& address);

// "file:" URI to a POSIX path, decoded once; "" when the text is not a file URI.
std::string FileUriToPath(const std::string& uri);

}  // namespace MediaPlayer
