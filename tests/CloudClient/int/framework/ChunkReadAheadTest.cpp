/*
 * Checks a buffer that reads a file range in advance with readAhead and hands it over with take.
 * The bytes are given out once, and just for the same path and range of a file that has not
 * changed since. In other cases take comes back empty and the caller has to read for itself. The
 * tests run on a small file of counting bytes that is written anew for each of them.
 */
#include "CloudClient/int/framework/ChunkReadAhead.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <functional>

#include "platform/foundation/FileManager.h"
#include "support/system/TempDirectory.h"

using namespace velora::cloud;
using namespace velora::platform;
using namespace velora::testsupport;

namespace {

// Not a multiple of 100, so a chunk of 100 from offset 200 runs past the end. It is also below
// 256, so no byte value repeats and a slice from the wrong offset cannot match.
constexpr std::size_t kFileSize = 250;

// Values wrap after 255. With first = 7 each byte differs from the default file while the size
// stays the same.
Bytes numbered(std::size_t size, std::uint8_t first = 0) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
    return bytes;
}

Bytes slice(const Bytes& bytes, std::size_t offset, std::size_t length) {
    return Bytes(bytes.begin() + static_cast<long>(offset), bytes.begin() + static_cast<long>(offset + length));
}

// Rewrites bytes in place and moves the modification time well away, so the
// change shows whatever the file system's clock granularity.
void overwriteInPlace(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Bytes 100 and 101 lie just behind the range 0 to 99 that is held in this case, and the size
    // stays 250. The refusal must therefore come from the file having changed, not from comparing
    // the held bytes.
    ASSERT_EQ(::pwrite(fd, "XY", 2, 100), 2);
    const timespec times[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
    ASSERT_EQ(::futimens(fd, times), 0);
    ::close(fd);
}

class ChunkReadAheadTest : public ::testing::Test {
protected:
    // Declared before path, which is built from it: members are initialised in this order.
    TempDirectory folder;
    std::string path = folder / "file.bin";
    Bytes contents = numbered(kFileSize);
    ChunkReadAhead readAhead;

    void SetUp() override { ASSERT_TRUE(FileManager::defaultManager().writeAtomically(path, contents)); }
};

}  // namespace

TEST_F(ChunkReadAheadTest, TheRangeReadAheadIsGivenOnceForThatRange) {
    readAhead.readAhead(path, 100, 100);
    EXPECT_EQ(readAhead.take(path, 100, 100), slice(contents, 100, 100));
    EXPECT_FALSE(readAhead.take(path, 100, 100)) << "given out once";
}

TEST_F(ChunkReadAheadTest, AtTheEndOfTheFileItHoldsWhatTheFileHas) {
    readAhead.readAhead(path, 200, 100);
    // Only 50 bytes are left behind offset 200, and asking again with the full 100 still matches.
    EXPECT_EQ(readAhead.take(path, 200, 100), slice(contents, 200, 50));
    readAhead.readAhead(path, 200, 100);
    // Asking for exactly the 50 bytes that exist is served as well.
    EXPECT_EQ(readAhead.take(path, 200, 50), slice(contents, 200, 50));
}

TEST_F(ChunkReadAheadTest, AnythingButTheSameRangeOfTheUnchangedFileIsReadAfresh) {
    const std::string other = folder / "other.bin";
    ASSERT_TRUE(FileManager::defaultManager().writeAtomically(other, contents));
    struct Case {
        const char* name;
        // Runs between reading ahead and taking. It is empty where the difference lies in the
        // arguments of take.
        std::function<void()> change;
        std::string path;
        std::uint64_t offset;
        std::size_t length;
    };
    const Case cases[] = {
        {"another file", [] {}, other, 100, 100},
        {"another offset", [] {}, path, 101, 100},
        {"a longer range than was read", [] {}, path, 0, 200},
        {"a file rewritten in place", [&] { overwriteInPlace(path); }, path, 0, 100},
        {"a file replaced", [&] { FileManager::defaultManager().writeAtomically(path, numbered(kFileSize, 7)); }, path,
         0, 100},
        {"a file grown", [&] { FileManager::defaultManager().writeAtomically(path, numbered(kFileSize + 1)); }, path,
         0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the original back, because earlier rows rewrite, replace or grow the file.
        ASSERT_TRUE(FileManager::defaultManager().writeAtomically(path, contents));
        // Rows that take from offset 0 read 0 to 99 ahead, the others 100 to 199. The row with
        // offset 101 therefore misses by one byte, and the row with length 200 asks for twice what
        // is held.
        readAhead.readAhead(path, c.offset == 0 ? 0 : 100, 100);
        c.change();
        EXPECT_FALSE(readAhead.take(c.path, c.offset, c.length));
    }
}

TEST_F(ChunkReadAheadTest, NothingIsHeldForAFileThatCannotBeRead) {
    readAhead.readAhead(folder / "missing.bin", 0, 100);
    EXPECT_FALSE(readAhead.take(folder / "missing.bin", 0, 100));
    // A folder exists but has no bytes to read, so it must end like the missing file.
    readAhead.readAhead(folder.path().string(), 0, 100);
    EXPECT_FALSE(readAhead.take(folder.path().string(), 0, 100));
}
