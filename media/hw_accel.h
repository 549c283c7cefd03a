// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <vector>

extern "C" {
#include <libavutil/hwcontext.h>
#include <libavutil/pixfmt.h>
}

struct AVBufferRef;
struct AVCodec;
struct AVCodecContext;
struct AVCodecHWConfig;

namespace MediaPlayer {

// The device a decoder context decodes on; the decoder context's `opaque` points here while
// hardware decoding is active.
class HwAccelContext {
public:
    HwAccelContext() = default;
    HwAccelContext(const HwAccelContext&) = delete;
    HwAccelContext& operator=(const HwAccelContext&) = delete;
    virtual ~HwAccelContext();

    AVPixelFormat hw_pix_fmt = AV_PIX_FMT_NONE;  // what the chosen configuration produces
    AVBufferRef* device = nullptr;               // owned reference to the device context
};

// One device type to try for a codec, with the pixel format its configuration produces.
struct HwAccelChoice {
    AVHWDeviceType type = AV_HWDEVICE_TYPE_NONE;
    AVPixelFormat format = AV_PIX_FMT_NONE;
};

// The user's mode (0 none, 1 QSV, 2 CUDA, 3 VDPAU, 4 VAAPI, 5 auto) as the device types to try, in order.
std::span<const AVHWDeviceType> HwAccelModeTypes(int mode);

// The device types of `mode` that the codec's hardware configurations (as `config(0)`, `config(1)`, ...
// until null) support through a device context, in the mode's order; one warning per type without one.
std::vector<HwAccelChoice> HwAccelChoices(int mode, const char* codecName,
                                          const std::function<const AVCodecHWConfig*(int)>& config);

// Hardware decoding for one decoder. Every failure leaves the decoder context in software.
class HwAccelDevice {
public:
    HwAccelDevice();
    HwAccelDevice(const HwAccelDevice&) = delete;
    HwAccelDevice& operator=(const HwAccelDevice&) = delete;
    virtual ~HwAccelDevice();

    void SetMode(int mode) { m_mode = mode; }
    int Mode() const { return m_mode; }
    // Creates a device for the codec and attaches it to the context: 0, -1 when nothing fits
    // (or the mode is 0, or the device was reset), or the device-creation error.
    int Setup(AVCodecContext* context, const AVCodec* codec);
    // Hardware decoding off for good: the device goes and no new one is made.
    void Reset();
    bool Enabled() const { return m_enabled; }
    AVHWDeviceType DeviceType() const { return m_device_type; }
    HwAccelContext* Context() const { return m_context.get(); }

    static AVPixelFormat GetFormat(AVCodecContext* context, const AVPixelFormat* formats);

private:
    bool m_enabled = false;
    int m_mode = 0;
    AVHWDeviceType m_device_type = AV_HWDEVICE_TYPE_NONE;
    std::unique_ptr<HwAccelContext> m_context;
};

}  // namespace MediaPlayer
