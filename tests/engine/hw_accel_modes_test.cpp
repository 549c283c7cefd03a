// SPDX-License-Identifier: GPL-3.0-or-later
// Hardware decoding modes on the engine: without a usable device every mode plays in software,
// with the same pictures as mode 0; with a VAAPI render node the hardware pictures match too.
#include <glob.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
}

#include "engine_harness.h"
#include "support/test_support.h"

using namespace MediaPlayer;
using pelmora_test::EngineHarness;
using pelmora_test::Fixture;
using pelmora_test::LogCapture;

namespace {

using Pictures = std::map<int64_t, std::vector<uint8_t>>;  // pts → the picture's bytes

// Each call to FirstPictures builds its own harness, so every mode runs on a fresh engine, while
// the SDL session and the process-wide log stay shared across the calls of one test.
class HwAccelModesTest : public pelmora_test::EngineTest {
protected:
    // The first pictures the engine queues for display in `mode`.
    Pictures FirstPictures(int mode, size_t count = 8)
    {
        EngineHarness h(sdl.window);
        std::mutex mutex;  // guards pictures
        Pictures pictures;
        // The observer runs on the engine's threads, so the bytes are copied before the lock is
        // taken; only the first `count` pictures are kept, and a picture whose pts is already
        // stored is dropped, because emplace does not overwrite.
        h.engine->SetFrameObserver([&](int type, int, int, double, const AVFrame* frame) {
            if (type != kTrackVideo) return;
            const auto format = static_cast<AVPixelFormat>(frame->format);
            // Alignment 1 packs the planes with no row padding, so two pictures of the same size
            // and format give vectors of equal length that compare byte for byte.
            std::vector<uint8_t> bytes(av_image_get_buffer_size(format, frame->width, frame->height, 1));
            av_image_copy_to_buffer(bytes.data(), static_cast<int>(bytes.size()), frame->data, frame->linesize, format,
                                    frame->width, frame->height, 1);
            std::lock_guard lock(mutex);
            if (pictures.size() < count) pictures.emplace(frame->pts, std::move(bytes));
        });
        PelmoraOptions options;
        options.hwaccel_mode = mode;
        options.frame_drop = 0;
        EXPECT_TRUE(h.Start(Fixture("small.mp4"), options));
        // The predicate is checked only when a message arrives, and a timeout returns false with
        // the result ignored, so the map may hold fewer than `count` pictures; the callers' size
        // checks catch that.
        h.RunUntil(
            [&](const pelmora_test::ReceivedMessage&) {
                std::lock_guard lock(mutex);
                return pictures.size() >= count;
            },
            10);
        // Locals are destroyed in reverse order, and `h` was declared before `mutex` and
        // `pictures`, so the engine is ended here to stop the observer while the state it captures
        // by reference still exists.
        h.engine.reset();
        return pictures;
    }
};

// Each search restarts one character past the last hit, so overlapping matches are counted too.
size_t Occurrences(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

bool HasRenderNode()
{
    glob_t found{};
    const bool any = glob("/dev/dri/renderD*", 0, nullptr, &found) == 0 && found.gl_pathc > 0;
    globfree(&found);
    return any;
}

// Skipped where a render node exists, because a mode could then really decode in hardware and log
// none of the lines listed below.
TEST_F(HwAccelModesTest, EveryModeFallsBackToSoftwareWithTheSamePictures)
{
    if (HasRenderNode()) GTEST_SKIP() << "a render node exists: hardware decoding may work here";
    const Pictures software = FirstPictures(0);
    ASSERT_EQ(software.size(), 8u);
    // What each mode logs on a machine without a device for it.
    const std::map<int, std::vector<std::string>> lines = {
        {1, {"Decoder h264 does not support device type qsv.", "Cannot support ''."}},
        {2, {"HWAccel is failed with return code:"}},
        {3, {"Failed to create specified HW device.", "HWAccel is failed with return code:"}},
        {4, {"Failed to create specified HW device.", "HWAccel is failed with return code:"}},
        {5, {"Failed to create specified HW device.", "HWAccel is failed with return code:"}},
    };
    for (const auto& [mode, expected] : lines) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        // The log only grows, so cutting it at the earlier length leaves just the lines this
        // mode's run added.
        const std::string before = LogCapture::All();
        // Map equality compares every pts key and every byte, so a fallback must reproduce mode
        // 0's pictures exactly.
        EXPECT_EQ(FirstPictures(mode), software);
        const std::string log = LogCapture::All().substr(before.size());
        for (const std::string& line : expected) EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
        // Auto tries VDPAU when VAAPI's device cannot be made.
        if (mode == 5) {
            // Counting, not just finding, tells the second device attempt from the first: a single
            // failure line would mean only one device was tried.
            EXPECT_EQ(Occurrences(log, "Failed to create specified HW device."), 2u) << log;
        }
    }
}

TEST_F(HwAccelModesTest, VaapiPicturesMatchTheSoftwareOnes)
{
    if (!HasRenderNode()) GTEST_SKIP() << "no /dev/dri/renderD* on this machine: VAAPI decoding is not compared";
    const Pictures software = FirstPictures(0);
    const Pictures hardware = FirstPictures(4);
    // Equal sizes, together with every software pts being found below, mean both runs kept the
    // same set of pts.
    ASSERT_EQ(hardware.size(), software.size());
    for (const auto& [pts, bytes] : software) {
        ASSERT_TRUE(hardware.count(pts)) << pts;
        const std::vector<uint8_t>& other = hardware.at(pts);
        ASSERT_EQ(other.size(), bytes.size());
        double diff = 0;
        // Mean absolute byte difference over all planes: for example, a one-level rounding on a
        // quarter of the bytes gives 0.25, well under the 2.0 limit.
        for (size_t i = 0; i < bytes.size(); ++i) diff += std::abs(int(bytes[i]) - int(other[i]));
        // The download goes through NV12, so conversions may round differently.
        EXPECT_LT(diff / bytes.size(), 2.0) << "pts " << pts;
    }
}

}  // namespace
