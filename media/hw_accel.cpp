// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/hw_accel.h"

#include <algorithm>
#include <array>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/hwcontext.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
}

namespace MediaPlayer {

namespace {

// Each mode tries its device types in this order, and Setup falls through to the next type when a
// device cannot be created.
constexpr std::array<AVHWDeviceType, 1> kQsv{AV_HWDEVICE_TYPE_QSV};
constexpr std::array<AVHWDeviceType, 1> kCuda{AV_HWDEVICE_TYPE_CUDA};
constexpr std::array<AVHWDeviceType, 1> kVdpau{AV_HWDEVICE_TYPE_VDPAU};
constexpr std::array<AVHWDeviceType, 1> kVaapi{AV_HWDEVICE_TYPE_VAAPI};
// In auto mode VAAPI goes first. VDPAU is tried only when the codec has no VAAPI device
// configuration or a VAAPI device cannot be created.
constexpr std::array<AVHWDeviceType, 2> kAuto{AV_HWDEVICE_TYPE_VAAPI, AV_HWDEVICE_TYPE_VDPAU};

// AVQSVFramesContext of libavutil/hwcontext_qsv.h, whose header needs the Media SDK's headers.
struct QsvFramesContext {
    // hwctx is cast to this type and only frame_type is written, so the fields ahead of it must
    // keep the library struct's types and order.
    void* surfaces;
    int nb_surfaces;
    int frame_type;
};
constexpr int kQsvDecoderTarget = 16;  // video memory, decoder target

// Never returns null, so the result can go straight into a %s.
const char* TypeName(AVHWDeviceType type)
{
    const char* name = av_hwdevice_get_type_name(type);
    return name ? name : "";
}

// A frames pool for QSV surfaces sized for the stream; false leaves the decoder in software.
bool InitQsvFrames(AVCodecContext* context, AVBufferRef* device)
{
    AVBufferRef* frames = av_hwframe_ctx_alloc(device);
    if (!frames) return false;
    auto* fc = reinterpret_cast<AVHWFramesContext*>(frames->data);
    fc->format = AV_PIX_FMT_QSV;
    fc->sw_format = context->sw_pix_fmt;
    // The pool size is rounded up to a multiple of 32. For example, a coded size of 1920x1080
    // gives (1920+31)&~31 = 1920 by (1080+31)&~31 = 1088.
    fc->width = (context->coded_width + 31) & ~31;
    fc->height = (context->coded_height + 31) & ~31;
    // The pool holds 64 surfaces beyond any extra frames the caller asked for, and a negative
    // count counts as 0. For example, extra_hw_frames 4 gives 68.
    fc->initial_pool_size = std::max(context->extra_hw_frames, 0) + 64;
    static_cast<QsvFramesContext*>(fc->hwctx)->frame_type = kQsvDecoderTarget;
    // If init fails, only the new pool is dropped and the context keeps whatever hw_frames_ctx it
    // had.
    if (av_hwframe_ctx_init(frames) < 0) {
        av_buffer_unref(&frames);
        return false;
    }
    // The old frames reference is released only once the new pool is ready.
    av_buffer_unref(&context->hw_frames_ctx);
    context->hw_frames_ctx = frames;
    return true;
}

}  // namespace

HwAccelContext::~HwAccelContext()
{
    // Drops only this object's reference. The decoder context holds its own, taken with
    // av_buffer_ref in Setup.
    av_buffer_unref(&device);
}

std::span<const AVHWDeviceType> HwAccelModeTypes(int mode)
{
    // Any other mode, 0 included, gives an empty span, so HwAccelChoices returns nothing.
    switch (mode) {
        case 1:
            return kQsv;
        case 2:
            return kCuda;
        case 3:
            return kVdpau;
        case 4:
            return kVaapi;
        case 5:
            return kAuto;
        default:
            return {};
    }
}

std::vector<HwAccelChoice> HwAccelChoices(int mode, const char* codecName,
                                          const std::function<const AVCodecHWConfig*(int)>& config)
{
    std::vector<HwAccelChoice> choices;
    for (const AVHWDeviceType type : HwAccelModeTypes(mode)) {
        const AVCodecHWConfig* found = nullptr;
        // Walks config(i) until it returns null. The first configuration that offers a device
        // context for this type wins.
        for (int i = 0;; ++i) {
            const AVCodecHWConfig* c = config(i);
            if (!c) break;
            if ((c->methods & AV_CODEC_HW_CONFIG_METHOD_HW_DEVICE_CTX) && c->device_type == type) {
                found = c;
                break;
            }
        }
        // Types without a match are skipped, so the result can be shorter than the mode's list, or
        // empty.
        if (found)
            choices.push_back({type, found->pix_fmt});
        else
            av_log(nullptr, AV_LOG_WARNING, "Decoder %s does not support device type %s.\n", codecName ? codecName : "",
                   TypeName(type));
    }
    return choices;
}

HwAccelDevice::HwAccelDevice() : m_context(std::make_unique<HwAccelContext>()) {}

HwAccelDevice::~HwAccelDevice() = default;

int HwAccelDevice::Setup(AVCodecContext* context, const AVCodec* codec)
{
    // After Reset, m_context is null, so Setup refuses for good.
    if (m_mode == 0 || !m_context || !context || !codec) return -1;
    const std::vector<HwAccelChoice> choices =
        HwAccelChoices(m_mode, codec->name, [codec](int i) { return avcodec_get_hw_config(codec, i); });
    if (choices.empty()) {
        av_log(nullptr, AV_LOG_ERROR, "Cannot support '%s'.\n", TypeName(m_device_type));
        return -1;
    }
    // A type whose device cannot be made (no driver for it) passes the turn to the next one.
    int ret = -1;
    for (const HwAccelChoice& choice : choices) {
        m_device_type = choice.type;
        m_context->hw_pix_fmt = choice.format;
        // Releases the device left by a failed earlier attempt before creating the next one.
        av_buffer_unref(&m_context->device);
        // VAAPI and VDPAU find their device themselves; a device string names a node or display.
        const char* device =
            choice.type == AV_HWDEVICE_TYPE_VAAPI || choice.type == AV_HWDEVICE_TYPE_VDPAU ? nullptr : "auto";
        // ret keeps the last creation error, which is what the function returns when every choice
        // fails.
        ret = av_hwdevice_ctx_create(&m_context->device, choice.type, device, nullptr, 0);
        if (ret < 0) {
            av_log(nullptr, AV_LOG_ERROR, "Failed to create specified HW device.\n");
            continue;
        }
        av_buffer_unref(&context->hw_device_ctx);
        context->hw_device_ctx = av_buffer_ref(m_context->device);
        // Running out of memory stops the search instead of trying further types.
        if (!context->hw_device_ctx) {
            ret = AVERROR(ENOMEM);
            break;
        }
        // The static GetFormat finds the chosen format through opaque, so m_context must live as
        // long as the decoder uses it.
        context->opaque = m_context.get();
        context->get_format = &HwAccelDevice::GetFormat;
        m_enabled = true;
        return 0;
    }
    // With no device made, hw_pix_fmt is set to NONE so that GetFormat matches no hardware format.
    m_context->hw_pix_fmt = AV_PIX_FMT_NONE;
    av_buffer_unref(&m_context->device);
    av_log(nullptr, AV_LOG_ERROR, "HWAccel is failed with return code: %d!\n", ret);
    return ret;
}

void HwAccelDevice::Reset()
{
    m_enabled = false;
    m_context.reset();
}

AVPixelFormat HwAccelDevice::GetFormat(AVCodecContext* context, const AVPixelFormat* formats)
{
    // The default choice is computed first, so every path that cannot use hardware returns a
    // software format.
    const AVPixelFormat fallback = avcodec_default_get_format(context, formats);
    const auto* hw = static_cast<const HwAccelContext*>(context->opaque);
    if (!hw) return fallback;
    // QSV also needs a surface pool built here. Without a device, or if the pool fails, decoding
    // stays in software.
    if (formats[0] == AV_PIX_FMT_QSV && hw->hw_pix_fmt == AV_PIX_FMT_QSV)
        return hw->device && InitQsvFrames(context, hw->device) ? AV_PIX_FMT_QSV : fallback;
    for (const AVPixelFormat* f = formats; *f != AV_PIX_FMT_NONE; ++f) {
        const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(*f);
        if (!desc) continue;
        const bool hardware = desc->flags & AV_PIX_FMT_FLAG_HWACCEL;
        av_log(nullptr, AV_LOG_INFO, "available %sware decoder output format %d (%s)\n", hardware ? "hard" : "soft", *f,
               desc->name);
        // The first offered hardware format that equals the configured one is chosen. Band
        // callbacks are cleared because those frames stay in device memory.
        if (hardware && *f == hw->hw_pix_fmt) {
            context->draw_horiz_band = nullptr;
            return *f;
        }
    }
    return fallback;
}

}  // namespace MediaPlayer
