// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/media_metadata.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "playlist/formats/uri_util.h"

namespace {

// Reads the tags and duration of one location with libavformat. A file URI becomes a path, and any
// non-address input must be a regular file before it is opened through the "file:" protocol;
// addresses pass unchanged. The caller's abort flag is wired into the context's interrupt
// callback, which FFmpeg polls during blocking I/O, so opening and probing stop once the flag is
// set. After a successful open the context belongs to a unique_ptr whose deleter calls
// avformat_close_input, so every later return releases it. Tags match by key prefix, the track tag
// keeps its leading number ("3/12" gives 3), and a missing or non-positive duration becomes 0.
struct FormatContextCloser {
    void operator()(AVFormatContext* ctx) const { avformat_close_input(&ctx); }
};
using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextCloser>;

int InterruptCallback(void* opaque)
{
    return static_cast<const std::atomic<bool>*>(opaque)->load(std::memory_order_relaxed) ? 1 : 0;
}

std::string Tag(const AVDictionary* metadata, const char* key)
{
    // Keys match as prefixes ("title", "title-eng", ...), the first one found counts.
    const AVDictionaryEntry* e = av_dict_get(metadata, key, nullptr, AV_DICT_IGNORE_SUFFIX);
    return e && e->value ? e->value : "";
}

}  // namespace

int ReadMediaMetadata(const std::string& location, const std::atomic<bool>& abort, MediaMetadata& out)
{
    std::string input = location;
    if (playlistParser_::IsFileUri(location)) input = playlistParser_::FileUriToPath(location);
    if (!playlistParser_::IsUrl(input)) {
        struct stat st;
        if (::stat(input.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return AVERROR(ENOENT);
        input = "file:" + input;  // a colon in a file name is no protocol
    }

    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) return AVERROR(ENOMEM);
    raw->interrupt_callback.callback = InterruptCallback;
    raw->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(&abort);
    int ret = avformat_open_input(&raw, input.c_str(), nullptr, nullptr);
    if (ret < 0) return ret;  // raw was freed by avformat_open_input
    FormatContextPtr ctx(raw);
    if ((ret = avformat_find_stream_info(ctx.get(), nullptr)) < 0) return ret;

    out.title = Tag(ctx->metadata, "title");
    out.album = Tag(ctx->metadata, "album");
    out.artist = Tag(ctx->metadata, "artist");
    out.genre = Tag(ctx->metadata, "genre");
    out.description = Tag(ctx->metadata, "description");
    if (const std::string track = Tag(ctx->metadata, "track"); !track.empty())
        out.trackNumber = static_cast<int32_t>(std::strtol(track.c_str(), nullptr, 10));
    out.duration = ctx->duration != AV_NOPTS_VALUE && ctx->duration > 0 ? ctx->duration : 0;
    return 0;
}
