/*
 * Reads a shared byte buffer through MemoryInputStream, by copying reads and by lent spans, which
 * advance the same position. The owner's use_count shows when the stream gives up its share: it
 * must be back to 1 once the bytes are exhausted or the stream is closed.
 */
#include <gtest/gtest.h>

#include "platform/net/MemoryInputStream.h"

using namespace velora::platform::net;

namespace {

std::string readAll(MemoryInputStream& stream) {
    std::string text;
    std::uint8_t piece[3];
    // With pieces of 3, the six bytes of "chunks" come as 3 and 3, and a read of 0 then ends the
    // loop.
    for (long count; (count = stream.read(piece, sizeof piece)) > 0;) text.append(piece, piece + count);
    return text;
}

}  // namespace

TEST(MemoryInputStreamTest, SharedBytesAreReadInPiecesAndLetGoAtTheEnd) {
    auto owner = std::make_shared<const Bytes>(Bytes{'c', 'h', 'u', 'n', 'k', 's'});
    MemoryInputStream stream(owner);
    EXPECT_EQ(readAll(stream), "chunks");
    EXPECT_EQ(owner.use_count(), 1);
    std::uint8_t byte;
    EXPECT_EQ(stream.read(&byte, 1), 0);
}

TEST(MemoryInputStreamTest, CloseLetsGoOfSharedBytesUnread) {
    auto owner = std::make_shared<const Bytes>(Bytes(10, 'x'));
    MemoryInputStream stream(owner);
    stream.close();
    EXPECT_EQ(owner.use_count(), 1);
    std::uint8_t byte;
    EXPECT_EQ(stream.read(&byte, 1), 0);
}

TEST(MemoryInputStreamTest, LentPiecesPointIntoTheSharedBytesAndContinueWhereReadsLeftOff) {
    auto owner = std::make_shared<const Bytes>(Bytes{'l', 'e', 'n', 'd', 'i', 'n', 'g'});
    MemoryInputStream stream(owner);
    ASSERT_TRUE(stream.lendsBytes());
    std::span<const std::uint8_t> first = stream.lend(3);
    EXPECT_EQ(first.data(), owner->data()) << "no copy";
    EXPECT_EQ(std::string(first.begin(), first.end()), "len");
    std::uint8_t byte;
    ASSERT_EQ(stream.read(&byte, 1), 1);
    EXPECT_EQ(byte, 'd');
    // Three bytes were lent and one was read, so 3 of the 7 remain; asking for 100 yields just
    // those.
    std::span<const std::uint8_t> rest = stream.lend(100);
    EXPECT_EQ(std::string(rest.begin(), rest.end()), "ing");
    EXPECT_TRUE(stream.lend(100).empty());
    EXPECT_EQ(owner.use_count(), 1) << "let go at the end";
}
