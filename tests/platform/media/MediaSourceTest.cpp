#include "platform/media/MediaSource.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/system/ProcessMemory.h"

namespace velora::platform::media {
namespace {

using testsupport::ProcessMemory;

void putWord(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}
void putText(std::vector<std::uint8_t>& bytes, const std::string& text) { bytes.insert(bytes.end(), text.begin(), text.end()); }

// A WAV of a few hundred bytes whose title tag claims a whole gigabyte.
std::vector<std::uint8_t> wavWithTagClaiming(std::uint32_t tagSize) {
    std::vector<std::uint8_t> bytes;
    putText(bytes, "RIFF");
    putWord(bytes, 0xFFFFFFF0);
    putText(bytes, "WAVEfmt ");
    putWord(bytes, 16);
    for (const std::uint32_t word : {0x00010001u, 8000u, 16000u, 0x00100002u}) putWord(bytes, word);
    putText(bytes, "LIST");
    putWord(bytes, 0xFFFF0000);
    putText(bytes, "INFOINAM");
    putWord(bytes, tagSize);
    bytes.resize(bytes.size() + 200, 'x');
    return bytes;
}

// Sizes in a container are the file's own word: one that claims a gigabyte
// must not make the player take it.
TEST(MediaSourceTest, ATagClaimingAGigabyteTakesNoGigabyte) {
    constexpr long kGigabyteKiB = 1 << 20;
    ProcessMemory::resetPeak();
    const long before = ProcessMemory::statusKiB("VmRSS:");
    MediaSource::openBytes(wavWithTagClaiming(kGigabyteKiB * 1024));
    EXPECT_LT(ProcessMemory::statusKiB("VmHWM:") - before, kGigabyteKiB / 2);
}

}  // namespace
}  // namespace velora::platform::media
