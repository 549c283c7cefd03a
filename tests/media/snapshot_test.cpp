// SPDX-License-Identifier: GPL-3.0-or-later
// Snapshot images: encoder by extension, the pixels, exact file names, nothing ever overwritten,
// nothing left behind by a failed save; and the subtitle blending rule.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "media/pixel_format_table.h"
#include "media/snapshot.h"
#include "media/subtitle_burn.h"
#include "media/sws_convert_ctx.h"
#include "support/test_support.h"

using namespace MediaPlayer;
namespace fs = std::filesystem;

namespace {

// 64x32 YUV 4:2:0: left half white, right half black.
AVFrame* HalfWhite()
{
    AVFrame* f = av_frame_alloc();
    f->format = AV_PIX_FMT_YUV420P;
    f->width = 64;
    f->height = 32;
    // The caller gets the frame and must free it or hand it on; the 32-byte alignment makes each
    // linesize at least the plane width, so rows are addressed through linesize below.
    av_frame_get_buffer(f, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) f->data[0][y * f->linesize[0] + x] = x < 32 ? 235 : 16;
    for (int p = 1; p <= 2; ++p)
        for (int y = 0; y < 16; ++y) memset(f->data[p] + y * f->linesize[p], 128, 32);
    return f;
}

// The defaults, codec NONE and width 0, are what a file that could not be opened or decoded leaves
// behind.
struct Decoded {
    AVCodecID codec = AV_CODEC_ID_NONE;
    int width = 0;
    std::vector<uint8_t> gray;  // first row, as gray levels
};

// The image file read back with FFmpeg: its codec and its first row in gray.
Decoded Decode(const std::string& path)
{
    Decoded d;
    AVFormatContext* in = nullptr;
    // If the file will not open, the empty Decoded comes back, and the caller's width check fails
    // before gray is indexed.
    if (avformat_open_input(&in, path.c_str(), nullptr, nullptr) < 0) return d;
    avformat_find_stream_info(in, nullptr);
    // Only stream 0 is read, the single picture stream of an image file.
    const AVCodecParameters* par = in->streams[0]->codecpar;
    d.codec = par->codec_id;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(ctx, par);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // The chain stops at the first failing step. One packet is read, and it holds the whole still
    // picture.
    if (avcodec_open2(ctx, codec, nullptr) >= 0 && av_read_frame(in, packet) >= 0 &&
        avcodec_send_packet(ctx, packet) >= 0 && avcodec_receive_frame(ctx, frame) >= 0) {
        d.width = frame->width;
        AVFrame* gray = av_frame_alloc();
        gray->format = AV_PIX_FMT_GRAY8;
        gray->width = frame->width;
        gray->height = frame->height;
        av_frame_get_buffer(gray, 32);
        // Whatever pixel format the decoder gives is converted to 8-bit gray at the same size, so
        // every codec is compared on one scale.
        SwsConvertCtx scaler;
        scaler.Prepare(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
                       frame->height, AV_PIX_FMT_GRAY8, 0);
        scaler.Scale(frame->data, frame->linesize, 0, frame->height, gray->data, gray->linesize);
        // Only the first row is kept: each column is constant top to bottom, so one row shows both
        // halves.
        d.gray.assign(gray->data[0], gray->data[0] + frame->width);
        av_frame_free(&gray);
    }
    // These run on both paths, including after a failed decode, so nothing allocated above is
    // leaked.
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&ctx);
    avformat_close_input(&in);
    return d;
}

// Each test gets its own fresh temporary folder. TearDown restores write permission first, because
// FailuresLeaveNoFile leaves it read-only part way, and remove_all needs it writable.
class SnapshotSave : public ::testing::Test {
protected:
    void SetUp() override { folder = pelmora_test::MakeTempDir(); }
    void TearDown() override
    {
        fs::permissions(folder, fs::perms::owner_all);
        fs::remove_all(folder);
    }
    // Returns the sorted names of every entry in the folder, so tests can compare against an exact
    // list whatever order the directory yields.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string folder;
};

// Save chooses the encoder from the extension, even in upper case as ".JPEG" shows. It keeps the
// exact requested name, and the image keeps the white-left, black-right split.
TEST_F(SnapshotSave, EachExtensionGivesItsImageWithThePicture)
{
    const struct {
        const char* name;
        AVCodecID codec;
    } cases[] = {{"a.png", AV_CODEC_ID_PNG},
                 {"b.bmp", AV_CODEC_ID_BMP},
                 {"c.JPEG", AV_CODEC_ID_MJPEG},
                 {"d.tiff", AV_CODEC_ID_TIFF},
                 {"e.jpg", AV_CODEC_ID_BMP}};  // not a name the player makes: BMP data
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Snapshot snapshot(folder + "/" + c.name, HalfWhite());
        ASSERT_EQ(snapshot.Save(), 0);
        EXPECT_EQ(snapshot.SavedPath(), folder + "/" + c.name);
        const Decoded d = Decode(snapshot.SavedPath());
        EXPECT_EQ(d.codec, c.codec);
        ASSERT_EQ(d.width, 64);
        // Column 4 lies in the white half and column 60 in the black; the thresholds leave room
        // for JPEG loss.
        EXPECT_GT(d.gray[4], 230);
        EXPECT_LT(d.gray[60], 25);
    }
    // Five saves must give exactly five files, so any temporary used while writing must be gone.
    EXPECT_EQ(Files().size(), 5u);  // no temporary file stays
}

// Regression: snapshots converted every picture with BT.601, so an HD picture's red (BT.709) came
// out as 233,0,0 beside the 255,0,0 on screen; full-range BT.709 and BT.2020 were read with another
// matrix too, and a JPEG kept a BT.709 picture's samples, which viewers read as BT.601.
TEST_F(SnapshotSave, ColoursFollowTheStreamsMatrixAndRangeAsOnScreen)
{
    // A height of 720 marks an HD picture, so the untagged case is expected to come out red with
    // BT.709 values, while the full-range BT.2020 case at 480 relies on its tag.
    struct Case {
        const char* name;
        AVColorSpace space;
        AVColorRange range;
        int height;
        uint8_t y, u, v;  // red in that matrix and range
        const char* extension;
    } cases[] = {
        {"BT.709", AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, 720, 63, 102, 240, ".png"},
        {"untagged HD", AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_MPEG, 720, 63, 102, 240, ".png"},
        {"full-range BT.709", AVCOL_SPC_BT709, AVCOL_RANGE_JPEG, 720, 54, 99, 255, ".png"},
        {"BT.2020", AVCOL_SPC_BT2020_NCL, AVCOL_RANGE_MPEG, 720, 74, 97, 240, ".png"},
        {"full-range BT.2020", AVCOL_SPC_BT2020_NCL, AVCOL_RANGE_JPEG, 480, 67, 92, 255, ".png"},
        {"BT.709 as JPEG", AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, 720, 63, 102, 240, ".jpeg"},
        {"BT.2020 as JPEG", AVCOL_SPC_BT2020_NCL, AVCOL_RANGE_MPEG, 720, 74, 97, 240, ".jpeg"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + c.extension);
        // A flat frame: every sample holds the case's red, so whichever pixel is sampled back must
        // be red.
        AVFrame* red = av_frame_alloc();
        red->format = AV_PIX_FMT_YUV420P;
        red->width = 64;
        red->height = c.height;
        red->colorspace = c.space;
        red->color_range = c.range;
        av_frame_get_buffer(red, 32);
        for (int y = 0; y < red->height; ++y) memset(red->data[0] + y * red->linesize[0], c.y, 64);
        for (int y = 0; y < red->height / 2; ++y) {
            memset(red->data[1] + y * red->linesize[1], c.u, 32);
            memset(red->data[2] + y * red->linesize[2], c.v, 32);
        }
        // n gives every case its own file name, so no save runs into the never-overwrite rule.
        Snapshot snapshot(folder + "/red" + std::to_string(n++) + c.extension, red);
        ASSERT_EQ(snapshot.Save(), 0);
        AVFormatContext* in = nullptr;
        ASSERT_GE(avformat_open_input(&in, snapshot.SavedPath().c_str(), nullptr, nullptr), 0);
        avformat_find_stream_info(in, nullptr);
        const AVCodec* codec = avcodec_find_decoder(in->streams[0]->codecpar->codec_id);
        AVCodecContext* ctx = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(ctx, in->streams[0]->codecpar);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        ASSERT_TRUE(avcodec_open2(ctx, codec, nullptr) >= 0 && av_read_frame(in, packet) >= 0 &&
                    avcodec_send_packet(ctx, packet) >= 0 && avcodec_receive_frame(ctx, frame) >= 0);
        // A JPEG as any viewer reads it: BT.601, full range.
        uint8_t rgb[3] = {};
        uint8_t* dst[1] = {rgb};
        const int dstStride[1] = {3};
        // No colour details are set on this context, so the file's samples are read with its
        // defaults. A wrong matrix or range in Save shows as red off by more than the tolerance.
        SwsContext* sws = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), 1, 1,
                                         AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
        ASSERT_TRUE(sws);
        sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
        sws_freeContext(sws);
        // JPEG is lossy, so it gets a tolerance of 6 against 3 for PNG.
        const int tolerance = std::string(c.extension) == ".jpeg" ? 6 : 3;
        EXPECT_GE(rgb[0], 255 - tolerance);
        EXPECT_LE(rgb[1], tolerance);
        EXPECT_LE(rgb[2], tolerance);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&ctx);
        avformat_close_input(&in);
    }
}

// The printf-style percent signs must stay in the name as written. The second save gets " (1)"
// before the extension rather than replacing the first file.
TEST_F(SnapshotSave, NeverOverwritesAndKeepsPercentSignsInTheName)
{
    const std::string path = folder + "/shot%d-%%.png";
    Snapshot first(path, HalfWhite());
    ASSERT_EQ(first.Save(), 0);
    Snapshot second(path, HalfWhite());
    ASSERT_EQ(second.Save(), 0);
    EXPECT_EQ(first.SavedPath(), path);
    EXPECT_EQ(second.SavedPath(), folder + "/shot%d-%% (1).png");
    EXPECT_EQ(Files(), (std::vector<std::string>{"shot%d-%% (1).png", "shot%d-%%.png"}));
}

TEST_F(SnapshotSave, FailuresLeaveNoFile)
{
    // A null frame and a name without an extension are both refused with -1.
    EXPECT_EQ(Snapshot(folder + "/none.png", nullptr).Save(), -1);
    EXPECT_EQ(Snapshot(folder + "/noextension", HalfWhite()).Save(), -1);
    // The folder is made read-only. The check runs only when access confirms writes are really
    // refused, since a privileged user may still write there.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    if (access(folder.c_str(), W_OK) != 0) {
        EXPECT_LT(Snapshot(folder + "/x.png", HalfWhite()).Save(), 0);
    }
    fs::permissions(folder, fs::perms::owner_all);
    // Even the refused and failed saves must leave no partial or temporary file behind.
    EXPECT_TRUE(Files().empty());
}

TEST(SubtitleBlend, AlphaMixesLumaAndAveragedAlphaMixesChroma)
{
    AVFrame* picture = HalfWhite();
    // A 4x2 image at (2, 2): luma 200 everywhere; alpha 255, 0, 255, 255 / 255, 0, 0, 255.
    uint8_t y[8] = {200, 200, 200, 200, 200, 200, 200, 200}, u[2] = {0, 0}, v[2] = {255, 255};
    uint8_t a[8] = {255, 0, 255, 255, 255, 0, 0, 255};
    const uint8_t* const image[4] = {y, u, v, a};
    const int linesize[4] = {4, 2, 2, 4};
    // Arguments are image width 4, height 2, at x 2, y 2. The image's first row lands on picture
    // row 2, columns 2 to 5, and its chroma on chroma row 1, columns 1 and 2.
    BlendYuva420p(picture, image, linesize, 4, 2, 2, 2);
    const uint8_t* row = picture->data[0] + 2 * picture->linesize[0];
    // Image column 0 has alpha 255, so picture column 2 takes luma 200 outright.
    EXPECT_EQ(row[2], 200);
    EXPECT_EQ(row[3], 235);  // transparent
    // Chroma (1, 1): alpha (255 + 0 + 255 + 0) / 4 = 127 → (128 * 128 + 127 * 0) / 255 = 64.
    EXPECT_EQ(picture->data[1][picture->linesize[1] + 1], 64);
    // Chroma (2, 1): alpha (255 + 255 + 0 + 255) / 4 = 191 → (64 * 128 + 191 * 255) / 255 = 223.
    EXPECT_EQ(picture->data[2][picture->linesize[2] + 2], 223);
    // Clamped into the picture: an image hanging over the right edge is moved inside.
    BlendYuva420p(picture, image, linesize, 4, 2, 62, 0);
    // At x 62 the 4-wide image would reach column 65, so it is moved to start at 60. Row 0, column
    // 60 then holds the opaque image luma 200 instead of the picture's 16.
    EXPECT_EQ(picture->data[0][60], 200);
    av_frame_free(&picture);
}

}  // namespace

// Regression: an RGB picture copied to YUV for burning in kept its own (absent) matrix tag, so an HD
// one was read back with BT.709 while libswscale had written BT.601 (red gained 24 of green).
TEST(SubtitleBlend, AnRgbPictureCopiedForBurningInIsReadBackInItsColours)
{
    // The BGRA frame is 720 rows tall and carries no matrix tag, and every pixel is filled with
    // the same four bytes.
    AVFrame* red = av_frame_alloc();
    red->format = AV_PIX_FMT_BGRA;
    red->width = 64;
    red->height = 720;
    ASSERT_GE(av_frame_get_buffer(red, 32), 0);
    for (int y = 0; y < red->height; ++y)
        for (int x = 0; x < red->width; ++x) memcpy(red->data[0] + y * red->linesize[0] + x * 4, "\x00\x00\xff\xff", 4);
    SwsConvertCtx scaler;
    // ConvertForBurnIn returns a new frame that the test must free.
    AVFrame* copy = ConvertForBurnIn(red, scaler);
    ASSERT_TRUE(copy);
    const auto format = static_cast<AVPixelFormat>(copy->format);
    // The read-back matrix is chosen from the copy's own format, range, colourspace and height, as
    // for any picture. So the copy's tags must describe how libswscale actually wrote it.
    const YuvMatrix matrix = YuvMatrixFor(format, copy->color_range, copy->colorspace, copy->height);
    uint8_t rgb[3] = {};
    uint8_t* dst[4] = {rgb, nullptr, nullptr, nullptr};
    const int dstStrides[4] = {3, 0, 0, 0};
    SwsConvertCtx back;
    // One output pixel with point sampling, read with the chosen matrix and range. Scale returning
    // 1 means the single output row was written.
    ASSERT_TRUE(back.Prepare(copy->width, copy->height, format, 1, 1, AV_PIX_FMT_RGB24, SWS_POINT));
    ASSERT_TRUE(back.SetColorspace(matrix.swsColorspace, matrix.fullRange));
    ASSERT_EQ(back.Scale(copy->data, copy->linesize, 0, copy->height, dst, dstStrides), 1);
    EXPECT_GE(rgb[0], 250);
    EXPECT_LE(rgb[1], 5);
    EXPECT_LE(rgb[2], 5);
    av_frame_free(&copy);
    av_frame_free(&red);
}
