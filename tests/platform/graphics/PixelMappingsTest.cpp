/*
 * Checks the store of memory mappings that is meant for pixel buffers: a mapping given back is
 * handed out again zeroed, and what exceeds the bound is unmapped. The last test checks the same
 * promise through Bitmap, whose new pixels must be clear.
 */
#include "platform/graphics/PixelMappings.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "platform/graphics/Bitmap.h"

namespace velora::platform::graphics {
namespace {

bool allZero(const void* address, std::size_t length) {
    const auto* bytes = static_cast<const std::uint8_t*>(address);
    return std::all_of(bytes, bytes + length, [](std::uint8_t byte) { return byte == 0; });
}

TEST(PixelMappingsTest, MappingGivenBackIsTakenAgainCleared) {
    constexpr std::size_t kLength = 200 * 1024;
    PixelMappings mappings;
    void* first = mappings.take(kLength);
    ASSERT_NE(first, nullptr);
    // Dirties every byte, so that the zeroes found after the second take cannot be left over from
    // the first.
    std::memset(first, 0xAB, kLength);
    mappings.giveBack(first, kLength);

    void* second = mappings.take(kLength);
    EXPECT_EQ(second, first);
    EXPECT_TRUE(allZero(second, kLength));
    mappings.giveBack(second, kLength);
}

TEST(PixelMappingsTest, KeepsNoMoreThanItsBoundAndUnmapsTheRest) {
    constexpr std::size_t kLength = 96 * 1024;
    constexpr std::size_t kKept = PixelMappings::kKeptBytes / kLength;
    PixelMappings mappings;
    std::vector<void*> given;
    // All are taken before any is given back, so every address is different and four more come
    // back than may be kept.
    for (std::size_t i = 0; i < kKept + 4; ++i) given.push_back(mappings.take(kLength));
    for (void* address : given) mappings.giveBack(address, kLength);

    // msync fails on a range that is not mapped, which makes it a probe that does not touch the
    // memory; reading an unmapped address would crash the test.
    const auto stillMapped =
        std::ranges::count_if(given, [&](void* address) { return ::msync(address, kLength, MS_ASYNC) == 0; });
    EXPECT_EQ(static_cast<std::size_t>(stillMapped), kKept);
    const std::set<void*> earlier(given.begin(), given.end());
    for (std::size_t i = 0; i < kKept; ++i) {
        void* taken = mappings.take(kLength);
        EXPECT_EQ(earlier.count(taken), 1u);
        mappings.giveBack(taken, kLength);
    }
}

TEST(PixelMappingsTest, LargeBitmapMadeAfterAnotherWasFreedStartsClear) {
    for (int round = 0; round < 2; ++round) {
        auto bitmap = Bitmap::create(300, 200);
        ASSERT_TRUE(bitmap);
        for (int y = 0; y < bitmap->height(); ++y) {
            const auto* row = bitmap->row(y);
            ASSERT_TRUE(allZero(row, static_cast<std::size_t>(bitmap->width()) * 4)) << round << ", row " << y;
        }
        // Leaves opaque pixels behind when the bitmap is freed at the end of the round, for the
        // next round to find if its memory is reused uncleared.
        for (int y = 0; y < bitmap->height(); ++y) std::fill_n(bitmap->row(y), bitmap->width(), 0xFF336699u);
    }
}

}  // namespace
}  // namespace velora::platform::graphics
