#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "tests/support/LoadedLibraries.h"

namespace velora::platform::media {
namespace {

using testsupport::isLoaded;

// 0 when FFmpeg came into the process with its first use and not before,
// else the number of the check that failed.
int firstUseOpensTheLibrary() {
    if (isLoaded("libavcodec.so")) return 1;
    if (std::string(avcodec_get_name(AV_CODEC_ID_MP3)) != "mp3") return 2;
    if (!isLoaded("libavcodec.so")) return 3;
    if (isLoaded("libavformat.so")) return 4;
    return 0;
}

// FFmpeg and what it pulls in stay out of a process until it is first asked
// for something, so that a run without sound or movies starts without them.
// The check runs in a fresh process: an earlier test of this one may have
// opened FFmpeg already.
TEST(FfmpegEntryPointsTest, TheLibraryIsOpenedByItsFirstUse) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(firstUseOpensTheLibrary()), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace velora::platform::media
