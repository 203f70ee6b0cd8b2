#include <gtest/gtest.h>

#include "platform/net/MemoryInputStream.h"

using namespace velora::platform::net;

namespace {

std::string readAll(MemoryInputStream& stream) {
    std::string text;
    std::uint8_t piece[3];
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
