// SPDX-License-Identifier: GPL-3.0-or-later
// The capture inputs exist once their library is loaded, and only then: start-up does not load it.
#include <gtest/gtest.h>

extern "C" {
#include <libavdevice/version_major.h>
#include <libavformat/avformat.h>
}

#include "platform/capture_library.h"

namespace {

TEST(CaptureLibrary, InputsAppearWhenTheLibraryIsLoaded)
{
    EXPECT_EQ(av_find_input_format("x11grab"), nullptr);
    ASSERT_TRUE(CaptureLibrary::Load());
    EXPECT_TRUE(CaptureLibrary::Load());
    for (const char* name : {"x11grab", "v4l2", "alsa"}) EXPECT_NE(av_find_input_format(name), nullptr) << name;
    EXPECT_EQ(CaptureLibrary::Version() >> 16, static_cast<unsigned>(LIBAVDEVICE_VERSION_MAJOR));
}

TEST(CaptureLibrary, ListingWithoutADeviceGivesAnErrorAndNothingToFree)
{
    ASSERT_TRUE(CaptureLibrary::Load());
    AVDeviceInfoList* list = nullptr;
    // x11grab lists no sources: the call goes through and reports so.
    EXPECT_LT(CaptureLibrary::ListInputSources(av_find_input_format("x11grab"), &list), 0);
    CaptureLibrary::FreeDeviceList(&list);
    EXPECT_EQ(list, nullptr);
}

}  // namespace
