// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/snapshot.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

#include "media/pixel_format_table.h"

#include "platform/rename_no_replace.h"

namespace MediaPlayer {

namespace {

struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// The text from the last dot, dot included, or empty when there is no dot or the last dot lies in
// a folder name: "shots/a.PNG" gives ".PNG", "a.d/b" gives "".
std::string Extension(const std::string& path)
{
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return path.substr(dot);
}

}  // namespace

void Snapshot::CodecContextFree::operator()(AVCodecContext* context) const
{
    avcodec_free_context(&context);
}

void Snapshot::FrameFree::operator()(AVFrame* frame) const
{
    av_frame_free(&frame);
}

Snapshot::Snapshot(std::string path, AVFrame* picture) : m_picture(picture), m_path(std::move(path)) {}

Snapshot::~Snapshot() = default;

// Compared without regard to case, so ".TIFF" gives "tiff"; any other extension, or none, gives
// "bmp".
const char* Snapshot::EncoderFor(const std::string& path)
{
    const std::string extension = Extension(path);
    if (!strcasecmp(extension.c_str(), ".png")) return "png";
    if (!strcasecmp(extension.c_str(), ".jpeg")) return "mjpeg";
    if (!strcasecmp(extension.c_str(), ".tiff")) return "tiff";
    return "bmp";
}

int Snapshot::Save()
{
    // The temporary name must end with the same extension, so a path without one cannot be saved,
    // and without a picture there is nothing to save.
    if (!m_picture || Extension(m_path).empty()) return -1;
    // A hidden temporary name beside the final one, with the same extension.
    const size_t slash = m_path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : m_path.substr(0, slash);
    const std::string extension = Extension(m_path);
    std::string temp = folder + "/.plm-snapshot-XXXXXX" + extension;
    // mkstemps replaces the six X's with a unique suffix and creates the file, with the
    // extension's length of characters after them: "shots/a.png" gives
    // "shots/.plm-snapshot-XXXXXX.png" and a suffix length of 4.
    int fd = ::mkstemps(temp.data(), static_cast<int>(extension.size()));
    if (fd < 0) {
        const int error = errno;
        av_log(nullptr, AV_LOG_ERROR, "could not open '%s'!\n", m_path.c_str());
        return AVERROR(error);
    }
    ::close(fd);
    // The descriptor only reserved the name; the muxer writes the file again by its name.
    int ret = Encode(temp);
    m_muxer.Close();  // the trailer, and the file complete before it gets its name
    if (ret >= 0) {
        // An empty result means no name could be given, and the message is built from errno as the
        // rename left it.
        m_saved_path = RenameToFreeName(temp, m_path, 1, 9999);
        if (m_saved_path.empty()) {
            char text[AV_ERROR_MAX_STRING_SIZE] = {};
            av_strerror(AVERROR(errno), text, sizeof text);
            av_log(nullptr, AV_LOG_ERROR, "could not save '%s': %s\n", m_path.c_str(), text);
            ret = AVERROR(EIO);
        }
    }
    // Whether encoding or renaming failed, the temporary file is removed so no hidden file stays
    // behind.
    if (ret < 0) ::unlink(temp.c_str());
    // Only 0 or a negative error leaves Save.
    return ret < 0 ? ret : 0;
}

int Snapshot::Encode(const std::string& file)
{
    const char* encoder_name = EncoderFor(m_path);
    std::unique_ptr<AVFrame, FrameFree> work(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    if (!work || !packet) return AVERROR(ENOMEM);

    // The image muxer by name: chosen by extension, ".png" would go to the animated-PNG muxer.
    if (!m_muxer.CreateOutput("image2", file.c_str())) return AVERROR(ENOMEM);
    AVStream* stream = m_muxer.NewStream();
    if (!stream) return AVERROR(ENOMEM);
    const AVCodec* codec = avcodec_find_encoder_by_name(encoder_name);
    if (!codec) {
        av_log(nullptr, AV_LOG_ERROR, "Codec '%s' not found\n", encoder_name);
        return AVERROR(EINVAL);
    }
    // The image is converted to the first pixel format the encoder lists, so an encoder listing
    // none cannot be used.
    if (!codec->pix_fmts || codec->pix_fmts[0] == AV_PIX_FMT_NONE) {
        av_log(nullptr, AV_LOG_ERROR, "pixel format not found\n");
        return AVERROR(EINVAL);
    }
    m_encoder.reset(avcodec_alloc_context3(codec));
    if (!m_encoder) {
        av_log(nullptr, AV_LOG_FATAL, "Failed to allocate the encoder context\n");
        return AVERROR(ENOMEM);
    }
    const AVPixelFormat format = codec->pix_fmts[0];
    work->format = format;
    work->width = m_picture->width;
    work->height = m_picture->height;
    // 32 is the alignment asked for each plane's rows.
    int ret = av_frame_get_buffer(work.get(), 32);
    if (ret < 0) {
        av_log(nullptr, AV_LOG_ERROR, "failed to allocate picture: %s\n", m_path.c_str());
        return ret;
    }
    // An RGB image gets the picture's colours as the screen shows them: the stream's own matrix and
    // range, not libswscale's BT.601 default. A YUV image (JPEG) is read as BT.601; libswscale
    // changes only the range between YUV formats, so another matrix goes through RGB first.
    const auto source = static_cast<AVPixelFormat>(m_picture->format);
    const YuvMatrix matrix = YuvMatrixFor(source, m_picture->color_range, m_picture->colorspace, m_picture->height);
    const bool from_yuv = IsYuvFormat(source);
    // The two-step path is taken only when both ends are YUV and the picture's matrix is not the
    // one YuvMatrix{} holds; otherwise a single conversion goes straight to the encoder's format.
    const bool via_rgb = from_yuv && IsYuvFormat(format) && matrix.swsColorspace != YuvMatrix{}.swsColorspace;
    const AVPixelFormat first = via_rgb ? AV_PIX_FMT_RGB24 : format;
    std::unique_ptr<AVFrame, FrameFree> rgb(via_rgb ? av_frame_alloc() : nullptr);
    if (via_rgb) {
        if (!rgb) return AVERROR(ENOMEM);
        rgb->format = first;
        rgb->width = work->width;
        rgb->height = work->height;
        if ((ret = av_frame_get_buffer(rgb.get(), 32)) < 0) return ret;
    }
    AVFrame* const converted = via_rgb ? rgb.get() : work.get();
    SwsConvertCtx to_image;
    // The steps run in order and stop at the first failure: prepare the scaler, set the source
    // matrix when converting YUV to RGB, scale the whole picture into `converted`, and, only on
    // the two-step path, scale RGB24 into `work`. A Scale result of 0 or less counts as a failure.
    if (!m_scaler.Prepare(m_picture->width, m_picture->height, source, work->width, work->height, first, 0) ||
        (from_yuv && !IsYuvFormat(first) && !m_scaler.SetColorspace(matrix.swsColorspace, matrix.fullRange)) ||
        m_scaler.Scale(m_picture->data, m_picture->linesize, 0, m_picture->height, converted->data,
                       converted->linesize) <= 0 ||
        (via_rgb && (!to_image.Prepare(work->width, work->height, first, work->width, work->height, format, 0) ||
                     to_image.Scale(rgb->data, rgb->linesize, 0, rgb->height, work->data, work->linesize) <= 0))) {
        av_log(nullptr, AV_LOG_ERROR, "Scaling of the picture is failed!\n");
        return AVERROR(EINVAL);
    }
    if ((ret = av_frame_make_writable(work.get())) < 0) {
        av_log(nullptr, AV_LOG_ERROR, "Picture data is not writable!\n");
        return ret;
    }

    AVCodecContext* context = m_encoder.get();
    context->codec_id = codec->id;
    context->codec_type = AVMEDIA_TYPE_VIDEO;
    context->pix_fmt = format;
    context->width = work->width;
    context->height = work->height;
    // Only one frame is encoded, so this time base only gives the packet a valid timestamp.
    context->time_base = AVRational{1, 25};
    context->framerate = AVRational{25, 1};
    context->thread_count = 1;
    context->flags2 = 0;
    // The flag has to be set before avcodec_open2, because that call is where the encoder decides
    // where its headers go.
    if (m_muxer.Output()->oformat->flags & AVFMT_GLOBALHEADER) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((ret = avcodec_open2(context, codec, nullptr)) < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(ret, text, sizeof text);
        av_log(nullptr, AV_LOG_ERROR, "Could not open codec: %s ,ret:%d\n", text, ret);
        return ret;
    }
    // The parameters are copied after opening, so they include what the opened encoder filled in.
    if ((ret = avcodec_parameters_from_context(stream->codecpar, context)) < 0) {
        av_log(nullptr, AV_LOG_ERROR, "Failed to copy encoder parameters to output stream\n");
        return ret;
    }
    stream->time_base = context->time_base;

    // Exactly this file name: the image muxer would read "%d" in it as a sequence number.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "update", "1", 0);
    const bool opened = m_muxer.Open(file, &options);
    // The dictionary is freed right after Open, whatever entries it still holds.
    av_dict_free(&options);
    if (!opened) return AVERROR(EIO);

    work->pts = 0;
    if ((ret = avcodec_send_frame(context, work.get())) < 0) {
        av_log(nullptr, AV_LOG_ERROR, "Error during encoding\n");
        return ret;
    }
    for (;;) {
        ret = avcodec_receive_packet(context, packet.get());
        // EAGAIN means the encoder wants more input; with the single frame already sent, that ends
        // the work, as EOF does, and both count as success.
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return 0;
        if (ret < 0) {
            av_log(nullptr, AV_LOG_ERROR, "Error during encoding\n");
            return ret;
        }
        packet->stream_index = stream->index;
        // Packet times are rescaled from the encoder's time base to the stream's.
        av_packet_rescale_ts(packet.get(), context->time_base, stream->time_base);
        ret = m_muxer.WritePacket(packet.get());
        // Each packet is unreferenced after writing, so the same AVPacket can take the next
        // receive.
        av_packet_unref(packet.get());
        if (ret < 0) return ret;
    }
}

}  // namespace MediaPlayer
