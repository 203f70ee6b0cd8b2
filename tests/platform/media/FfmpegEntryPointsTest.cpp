#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "tests/support/system/LoadedLibraries.h"

namespace velora::platform::media {
namespace {

using testsupport::isLoaded;

// FFmpeg and what it pulls in stay out of a process until it is first asked
// for something, so that a run without sound or movies starts without them.
// An earlier test in the same process may have asked: the check runs in a
// process of its own (the threadsafe style starts the program again for
// this test alone).
TEST(FfmpegEntryPointsTest, TheLibraryIsOpenedByItsFirstUse) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (isLoaded("libavcodec.so")) ::_exit(1);
            if (std::string(avcodec_get_name(AV_CODEC_ID_MP3)) != "mp3") ::_exit(2);
            if (!isLoaded("libavcodec.so")) ::_exit(3);
            ::_exit(isLoaded("libavformat.so") ? 4 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
}  // namespace velora::platform::media
