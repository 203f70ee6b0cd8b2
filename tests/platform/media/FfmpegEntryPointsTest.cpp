#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "tests/support/LoadedLibraries.h"

namespace velora::platform::media {
namespace {

using testsupport::isLoaded;

// FFmpeg and what it pulls in stay out of a process until it is first asked
// for something, so that a run without sound or movies starts without them.
TEST(FfmpegEntryPointsTest, TheLibraryIsOpenedByItsFirstUse) {
    ASSERT_FALSE(isLoaded("libavcodec.so"));
    EXPECT_STREQ(avcodec_get_name(AV_CODEC_ID_MP3), "mp3");
    EXPECT_TRUE(isLoaded("libavcodec.so"));
    EXPECT_FALSE(isLoaded("libavformat.so"));
}

}  // namespace
}  // namespace velora::platform::media
