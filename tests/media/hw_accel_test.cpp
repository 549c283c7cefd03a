// SPDX-License-Identifier: GPL-3.0-or-later
// Which device types a mode tries for a codec, and what a failed set-up leaves behind.
#include <glob.h>

#include <cstdarg>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include "media/hw_accel.h"

using namespace MediaPlayer;

namespace {

// Capture appends to g_log from whichever thread libav logs on, while the test body reads it
// through Log(), so both sides take this mutex.
std::mutex g_mutex;  // guards g_log
std::string g_log;

// Keeps warnings and anything more severe, which have lower level numbers than AV_LOG_WARNING, and
// drops info, verbose and debug output. Each message is formatted into one line, cut at 1023
// characters, and appended under the lock.
void Capture(void* avcl, int level, const char* fmt, va_list vl)
{
    if (level > AV_LOG_WARNING) return;
    char line[1024];
    int prefix = 1;
    av_log_format_line(avcl, level, fmt, vl, line, sizeof line, &prefix);
    std::lock_guard lock(g_mutex);
    g_log += line;
}

// Installs Capture before each test and puts the default logger back afterwards. Log comparisons
// then see only the warnings raised by the test's own calls, and later tests print as usual.
class HwAccelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The callback is installed before the log is cleared, so nothing logged in between can be
        // lost to the default logger.
        av_log_set_callback(&Capture);
        std::lock_guard lock(g_mutex);
        g_log.clear();
    }
    void TearDown() override { av_log_set_callback(&av_log_default_callback); }
    static std::string Log()
    {
        std::lock_guard lock(g_mutex);
        return g_log;
    }
};

// Builds a fake codec hardware config with every other field zeroed. By default it is reachable
// through a device context; kVaapiFramesOnly passes only the frames-context method.
AVCodecHWConfig Config(AVHWDeviceType type, AVPixelFormat format, int methods = AV_CODEC_HW_CONFIG_METHOD_HW_DEVICE_CTX)
{
    AVCodecHWConfig c{};
    c.pix_fmt = format;
    c.methods = methods;
    c.device_type = type;
    return c;
}

const AVCodecHWConfig kVaapi = Config(AV_HWDEVICE_TYPE_VAAPI, AV_PIX_FMT_VAAPI);
const AVCodecHWConfig kVdpau = Config(AV_HWDEVICE_TYPE_VDPAU, AV_PIX_FMT_VDPAU);
const AVCodecHWConfig kQsv = Config(AV_HWDEVICE_TYPE_QSV, AV_PIX_FMT_QSV);
const AVCodecHWConfig kCuda = Config(AV_HWDEVICE_TYPE_CUDA, AV_PIX_FMT_CUDA);
// Only through a frames context the caller makes: no device context of its own.
const AVCodecHWConfig kVaapiFramesOnly =
    Config(AV_HWDEVICE_TYPE_VAAPI, AV_PIX_FMT_VAAPI, AV_CODEC_HW_CONFIG_METHOD_HW_FRAMES_CTX);

TEST_F(HwAccelTest, ModeTableChoosesTheSupportedTypesInOrderWithOneWarningPerMissingType)
{
    // The table reads the modes this way: 5 tries VAAPI then VDPAU, 4 only VAAPI, 3 only VDPAU, 2
    // CUDA, 1 QSV. Mode 0 and the unknown 9 choose nothing and log nothing.
    struct Case {
        const char* name;
        int mode;
        std::vector<AVCodecHWConfig> configs;
        std::vector<AVHWDeviceType> chosen;
        std::vector<const char*> warned;  // device types named in "does not support" warnings
    };
    const std::vector<Case> cases = {
        {"auto, both", 5, {kVdpau, kVaapi}, {AV_HWDEVICE_TYPE_VAAPI, AV_HWDEVICE_TYPE_VDPAU}, {}},
        {"auto, VDPAU only", 5, {kVdpau}, {AV_HWDEVICE_TYPE_VDPAU}, {"vaapi"}},
        {"auto, neither", 5, {kCuda}, {}, {"vaapi", "vdpau"}},
        {"auto, VAAPI by frames only", 5, {kVaapiFramesOnly, kVdpau}, {AV_HWDEVICE_TYPE_VDPAU}, {"vaapi"}},
        {"VAAPI", 4, {kVdpau, kVaapi}, {AV_HWDEVICE_TYPE_VAAPI}, {}},
        {"VAAPI unsupported", 4, {kVdpau}, {}, {"vaapi"}},
        {"VDPAU", 3, {kVaapi, kVdpau}, {AV_HWDEVICE_TYPE_VDPAU}, {}},
        {"CUDA", 2, {kVaapi, kCuda}, {AV_HWDEVICE_TYPE_CUDA}, {}},
        {"QSV", 1, {kQsv}, {AV_HWDEVICE_TYPE_QSV}, {}},
        {"QSV unsupported", 1, {kVaapi}, {}, {"qsv"}},
        {"none", 0, {kVaapi, kVdpau}, {}, {}},
        {"unknown mode", 9, {kVaapi}, {}, {}},
    };
    // All cases run inside one test, so SetUp is called again for each case to clear the log
    // captured by the previous one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // The lambda stands in for an index-based config query and returns nullptr past the end,
        // which ends the listing. With {kVdpau}, index 0 gives VDPAU and index 1 gives nullptr.
        const std::vector<HwAccelChoice> choices = HwAccelChoices(
            c.mode, "fake", [&](int i) { return i < static_cast<int>(c.configs.size()) ? &c.configs[i] : nullptr; });
        std::vector<AVHWDeviceType> types;
        for (const HwAccelChoice& choice : choices) types.push_back(choice.type);
        EXPECT_EQ(types, c.chosen);
        // Each choice must carry the hardware pixel format paired with its device type.
        for (const HwAccelChoice& choice : choices)
            EXPECT_EQ(choice.format, choice.type == AV_HWDEVICE_TYPE_VAAPI   ? AV_PIX_FMT_VAAPI
                                     : choice.type == AV_HWDEVICE_TYPE_VDPAU ? AV_PIX_FMT_VDPAU
                                     : choice.type == AV_HWDEVICE_TYPE_CUDA  ? AV_PIX_FMT_CUDA
                                                                             : AV_PIX_FMT_QSV);
        // One warning line is expected per wanted type the codec lacks, in the order the types are
        // tried. A type reachable only through a frames context counts as missing.
        std::string expected;
        for (const char* type : c.warned)
            expected += std::string("Decoder fake does not support device type ") + type + ".\n";
        EXPECT_EQ(Log(), expected);
    }
}

TEST_F(HwAccelTest, FailedSetupLeavesTheDecoderInSoftware)
{
    // When glob matches any render node, it returns 0 and the test is skipped, because a real
    // VAAPI device might then be created. globfree runs on both outcomes.
    glob_t found{};
    const bool renderNode = glob("/dev/dri/renderD*", 0, nullptr, &found) == 0 && found.gl_pathc > 0;
    globfree(&found);
    if (renderNode) GTEST_SKIP() << "a render node exists: a VAAPI device may be made here";
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    ASSERT_TRUE(codec);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    ASSERT_TRUE(context);
    HwAccelDevice device;
    // Mode 5 tries VAAPI, then VDPAU.
    device.SetMode(5);
    EXPECT_LT(device.Setup(context, codec), 0);
    // After the failure the context must keep its defaults: no device, no opaque pointer and the
    // default get_format. This is what lets avcodec_open2 below succeed in software.
    EXPECT_FALSE(device.Enabled());
    EXPECT_EQ(context->hw_device_ctx, nullptr);
    EXPECT_EQ(context->opaque, nullptr);
    EXPECT_EQ(context->get_format, avcodec_default_get_format);
    const std::string log = Log();
    // VAAPI, then VDPAU, then the give-up line.
    const size_t first = log.find("Failed to create specified HW device.");
    ASSERT_NE(first, std::string::npos) << log;
    // The second search starts after the first match, so it finds something only if the failure
    // line appears at least twice.
    EXPECT_NE(log.find("Failed to create specified HW device.", first + 1), std::string::npos) << log;
    EXPECT_NE(log.find("HWAccel is failed with return code: "), std::string::npos) << log;
    EXPECT_EQ(avcodec_open2(context, codec, nullptr), 0) << "the stream still opens in software";

    // Mode 0, and a device that was reset, never try again.
    SetUp();
    // With mode 0, Setup returns -1 straight away and logs nothing.
    device.SetMode(0);
    EXPECT_EQ(device.Setup(context, codec), -1);
    device.SetMode(4);
    // Reset is called after SetMode(4), and Setup still returns -1 without trying a device.
    device.Reset();
    EXPECT_EQ(device.Setup(context, codec), -1);
    EXPECT_EQ(Log(), "");
    avcodec_free_context(&context);
}

TEST_F(HwAccelTest, GetFormatTakesTheChosenHardwareFormatOrFallsBack)
{
    // No codec is needed here; the context only carries opaque into GetFormat.
    AVCodecContext* context = avcodec_alloc_context3(nullptr);
    ASSERT_TRUE(context);
    HwAccelContext hw;
    hw.hw_pix_fmt = AV_PIX_FMT_VAAPI;
    // GetFormat finds the wanted hardware format through opaque.
    context->opaque = &hw;
    const AVPixelFormat withVaapi[] = {AV_PIX_FMT_VDPAU, AV_PIX_FMT_VAAPI, AV_PIX_FMT_YUV420P, AV_PIX_FMT_NONE};
    // VDPAU comes first in the list, yet the chosen hw_pix_fmt is picked from wherever it appears.
    EXPECT_EQ(HwAccelDevice::GetFormat(context, withVaapi), AV_PIX_FMT_VAAPI);
    const AVPixelFormat without[] = {AV_PIX_FMT_VDPAU, AV_PIX_FMT_YUV420P, AV_PIX_FMT_NONE};
    // Without VAAPI in the list, the VDPAU entry is passed over and YUV420P is returned, so the
    // fallback is not simply the first entry.
    EXPECT_EQ(HwAccelDevice::GetFormat(context, without), AV_PIX_FMT_YUV420P);
    avcodec_free_context(&context);
}

}  // namespace
