// SPDX-License-Identifier: GPL-3.0-or-later
// Seek-bar previews: the picture of the asked time, whether the maker seeks or decodes on.
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include "engine/thumbnail_maker.h"
#include "media/pixel_format_table.h"
#include "media/sws_convert_ctx.h"
#include "support/test_support.h"

using MediaPlayer::ThumbnailMaker;
using pelmora_test::Fixture;

namespace {

SDL_RendererInfo SoftwareRendererInfo()
{
    SDL_RendererInfo info{};
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    EXPECT_TRUE(renderer) << SDL_GetError();
    if (renderer) SDL_GetRendererInfo(renderer, &info);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    return info;
}

// The colour name of the picture's centre: one of the fixture's five.
std::string CentreColour(const AVFrame* frame)
{
    uint8_t rgb[3];
    uint8_t* dst[1] = {rgb};
    int dstStride[1] = {3};
    SwsContext* sws = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), 1, 1,
                                     AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
    if (!sws) return "?";
    // The fixture's pictures are one colour: any pixel will do.
    sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
    sws_freeContext(sws);
    const bool r = rgb[0] > 160, g = rgb[1] > 160, b = rgb[2] > 160;
    if (r && !g && !b) return "red";
    if (!r && g && !b) return "green";
    if (!r && !g && b) return "blue";
    if (r && g && !b) return "yellow";
    if (r && !g && b) return "magenta";
    return "?";
}

class ThumbnailMakerTest : public ::testing::Test {
protected:
    std::unique_ptr<ThumbnailMaker> OpenMaker(const std::string& fixture, int stream = 0, bool forward = true)
    {
        auto maker = std::make_unique<ThumbnailMaker>();
        maker->SetRendererInfo(renderer);
        maker->decode_forward = forward;
        opened = maker->Open(Fixture(fixture), stream);
        return maker;
    }
    SDL_RendererInfo renderer = SoftwareRendererInfo();
    bool opened = false;
};

struct Request {
    double seconds;
    const char* colour;  // nullptr: no picture
    bool forward;        // decodes on from the previous picture (with decode-forward on)
};

TEST_F(ThumbnailMakerTest, GivesThePictureOfTheAskedTimeWhetherItSeeksOrDecodesOn)
{
    // Key frames every 2 s; a colour per second.
    const std::vector<Request> requests = {
        {0.5, "red", false},   {1.5, "green", true},  {1.7, "green", true},    {2.2, "blue", false},
        {3.6, "yellow", true}, {1.2, "green", false}, {4.5, "magenta", false}, {7.0, nullptr, false},
        {0.1, "red", false},   {0.9, "red", true},
    };
    // colours_tuner.ts guards against the start time being left out when it lies past the duration.
    for (const char* fixture : {"colours.mp4", "colours.ts", "colours_tuner.ts"}) {
        for (bool forward : {true, false}) {
            auto maker = OpenMaker(fixture, 0, forward);
            ASSERT_TRUE(opened) << fixture;
            for (const Request& r : requests) {
                SCOPED_TRACE(std::string(fixture) + " at " + std::to_string(r.seconds) + (forward ? "" : " seeking"));
                const bool ok = maker->MakeThumbnail(static_cast<int64_t>(r.seconds * 1e6));
                if (!r.colour) {
                    EXPECT_FALSE(ok) << "a time past the end has no picture";
                    continue;
                }
                ASSERT_TRUE(ok);
                EXPECT_EQ(CentreColour(maker->Frame()), r.colour);
                EXPECT_EQ(maker->Frame()->width, 480);
                // MPEG-TS learns its key frames only while seeking: which way it goes is its own affair.
                if (std::string(fixture) == "colours.mp4") {
                    EXPECT_EQ(maker->LastSeeked(), !(forward && r.forward));
                }
            }
        }
    }
}

// Regression: an untagged HD picture shrunk to 480 wide was shown with SD's matrix (SDL guesses by
// the picture's own height); it carries the matrix of the stream it came from.
TEST_F(ThumbnailMakerTest, AnUntaggedPictureCarriesTheMatrixOfItsStreamsSize)
{
    for (const auto& [fixture, space] :
         {std::pair{"colours.mp4", AVCOL_SPC_SMPTE170M}, std::pair{"hd1080_rotated.mp4", AVCOL_SPC_BT709}}) {
        auto maker = OpenMaker(fixture);
        ASSERT_TRUE(opened) << fixture;
        ASSERT_TRUE(maker->MakeThumbnail(200000)) << fixture;
        EXPECT_EQ(maker->Frame()->colorspace, space) << fixture;
    }
}

// The thumbnail's samples and its matrix and range tags agree, whatever the filters did to them:
// read with the tags as the thumbnail window reads them, the thirds of the colour clips keep their
// colours (a BT.2020 or full-range picture read with BT.709 or limited range is 8 or more off).
TEST_F(ThumbnailMakerTest, ColoursReadWithThePicturesTagsAreTheClipsInEveryMatrixAndRange)
{
    struct Clip {
        const char* fixture;
        uint8_t level, other;  // each third: its own channel at `level`, the others at `other`
    } clips[] = {
        {"rgb709.mp4", 253, 0}, {"rgb709full.webm", 192, 32}, {"rgb2020.webm", 192, 32}, {"rgb2020full.webm", 192, 32}};
    for (const Clip& c : clips) {
        SCOPED_TRACE(c.fixture);
        auto maker = OpenMaker(c.fixture);
        ASSERT_TRUE(opened);
        ASSERT_TRUE(maker->MakeThumbnail(500000));
        const AVFrame* f = maker->Frame();
        const auto format = static_cast<AVPixelFormat>(f->format);
        const MediaPlayer::YuvMatrix matrix =
            MediaPlayer::YuvMatrixFor(format, f->color_range, f->colorspace, f->height);
        std::vector<uint8_t> rgb(static_cast<size_t>(f->width) * f->height * 3);
        uint8_t* dst[4] = {rgb.data(), nullptr, nullptr, nullptr};
        const int dstStrides[4] = {f->width * 3, 0, 0, 0};
        MediaPlayer::SwsConvertCtx sws;
        ASSERT_TRUE(sws.Prepare(f->width, f->height, format, f->width, f->height, AV_PIX_FMT_RGB24, SWS_BICUBIC));
        ASSERT_TRUE(!MediaPlayer::IsYuvFormat(format) || sws.SetColorspace(matrix.swsColorspace, matrix.fullRange));
        ASSERT_EQ(sws.Scale(f->data, f->linesize, 0, f->height, dst, dstStrides), f->height);
        for (int third = 0; third < 3; ++third) {
            const uint8_t* p =
                rgb.data() + (static_cast<size_t>(f->height / 2) * f->width + f->width * (2 * third + 1) / 6) * 3;
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(p[channel], channel == third ? c.level : c.other, 5)
                    << "third " << third << " channel " << channel;
        }
    }
}

TEST_F(ThumbnailMakerTest, RefusesWhatHasNoPictureToPreview)
{
    struct Case {
        const char* fixture;
        int stream;
    };
    for (const Case& c : {Case{"cover.mp3", 1}, Case{"colours.mp4", -1}, Case{"colours.mp4", 5}, Case{"random.bin", 0},
                          Case{"missing.mp4", 0}}) {
        OpenMaker(c.fixture, c.stream);
        EXPECT_FALSE(opened) << c.fixture << " stream " << c.stream;
    }
}

TEST_F(ThumbnailMakerTest, AbortStopsEveryRequest)
{
    auto maker = OpenMaker("colours.mp4");
    ASSERT_TRUE(opened);
    ASSERT_TRUE(maker->MakeThumbnail(500000));
    maker->Abort();
    EXPECT_FALSE(maker->MakeThumbnail(1500000));
}

}  // namespace
