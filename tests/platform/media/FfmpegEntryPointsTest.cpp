#include <link.h>

#include <gtest/gtest.h>

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace velora::platform::media {
namespace {

bool loaded(const std::string& library) {
    auto found = [](dl_phdr_info* info, size_t, void* wanted) {
        return std::string(info->dlpi_name).find(*static_cast<const std::string*>(wanted)) != std::string::npos ? 1 : 0;
    };
    std::string wanted = "/" + library;
    return dl_iterate_phdr(found, &wanted) != 0;
}

// FFmpeg and what it pulls in stay out of a process until it is first asked
// for something, so that a run without sound or movies starts without them.
TEST(FfmpegEntryPointsTest, TheLibraryIsOpenedByItsFirstUse) {
    ASSERT_FALSE(loaded("libavcodec.so"));
    EXPECT_STREQ(avcodec_get_name(AV_CODEC_ID_MP3), "mp3");
    EXPECT_TRUE(loaded("libavcodec.so"));
    EXPECT_FALSE(loaded("libavformat.so"));
}

}  // namespace
}  // namespace velora::platform::media
