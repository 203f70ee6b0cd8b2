/*
 * Tests a byte buffer that begins in a fixed area lent by the caller and moves to owned heap
 * memory when a request no longer fits. Heap sizes are rounded up to a multiple of the third
 * constructor argument, and the bytes held so far move along.
 */
#include "formats/json/JDManagedBuffer.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace velora::formats::json;

namespace {

TEST(JDManagedBufferTest, MovesToTheHeapOnceAndKeepsItsBytes) {
    unsigned char fixed[8];
    JDManagedBuffer buffer(fixed, sizeof(fixed), 32);
    EXPECT_TRUE(buffer.resize(8));
    EXPECT_EQ(buffer.bytes(), fixed);
    EXPECT_FALSE(buffer.isOwned());

    std::memcpy(buffer.bytes(), "abcdefgh", 8);
    ASSERT_TRUE(buffer.resize(9));
    EXPECT_TRUE(buffer.isOwned());
    EXPECT_EQ(buffer.length(), 32u);
    EXPECT_EQ(std::memcmp(buffer.bytes(), "abcdefgh", 8), 0);

    // Three steps of 32 are the least that hold 65 bytes, hence 96.
    ASSERT_TRUE(buffer.resize(65));
    EXPECT_EQ(buffer.length(), 96u);
    EXPECT_EQ(std::memcmp(buffer.bytes(), "abcdefgh", 8), 0);
}

TEST(JDManagedBufferTest, ReleaseEmptiesAndAFixedAreaServesAgain) {
    unsigned char fixed[4];
    JDManagedBuffer buffer(fixed, sizeof(fixed), 16);
    ASSERT_TRUE(buffer.resize(100));
    // Drops the fixed area as well, so the buffer has no memory until useFixedArea or resize
    // supplies some.
    buffer.release();
    EXPECT_EQ(buffer.bytes(), nullptr);
    EXPECT_EQ(buffer.length(), 0u);
    EXPECT_FALSE(buffer.isOwned());

    buffer.useFixedArea(fixed, sizeof(fixed), 16);
    EXPECT_EQ(buffer.bytes(), fixed);
    EXPECT_EQ(buffer.length(), 4u);
}

TEST(JDManagedBufferTest, ImpossibleSizeFailsAndLeavesTheBufferAsItWas) {
    unsigned char fixed[4] = {1, 2, 3, 4};
    JDManagedBuffer buffer(fixed, sizeof(fixed), 4096);
    // Rounding the largest size up to a multiple of 4096 would wrap to 0, so it has to be refused
    // rather than taken for a tiny request.
    EXPECT_FALSE(buffer.resize(static_cast<std::size_t>(-1)));
    EXPECT_EQ(buffer.bytes(), fixed);
    EXPECT_EQ(buffer.length(), 4u);
}

}  // namespace
