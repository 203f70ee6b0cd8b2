/*
 * Compresses data from memory and from a file, and judges the result by inflating it again with
 * the decompressor.
 */
#include "transport/TxDataCompressor.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/system/TempDirectory.h"
#include "transport/TxDataDecompressor.h"

using namespace velora::testsupport;
using namespace velora::transport;

TEST(TxDataCompressorTest, CompressedTextInflatesBack) {
    Bytes text(5000);
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<std::uint8_t>(i % 17);
    auto gzip = TxDataCompressor::compressData(text);
    ASSERT_TRUE(gzip);
    EXPECT_EQ((*gzip)[0], 0x1f) << "a gzip header";
    EXPECT_EQ(TxDataDecompressor::uncompressData(*gzip), text);
    // Empty input gives no result rather than a gzip stream of nothing.
    EXPECT_EQ(TxDataCompressor::compressData(Bytes{}), std::nullopt);
}

TEST(TxDataCompressorTest, FileOfAnExactMultipleOfThePieceSizeGivesACompleteStream) {
    TempDirectory folder;
    // 524288 bytes, two full pieces of 256 KiB. No short piece marks the end, so the stream must
    // still be finished or inflating it fails.
    std::string content(2 * 256 * 1024, 'm');
    // The temporary stream closes at the end of this statement, so the whole file is written
    // before it is read.
    std::ofstream(folder / "plain", std::ios::binary) << content;
    ASSERT_TRUE(TxDataCompressor::compressDataFromFile(folder / "plain", folder / "packed"));
    std::ifstream packed(folder / "packed", std::ios::binary);
    std::stringstream bytes;
    bytes << packed.rdbuf();
    std::string gzip = bytes.str();
    ErrorRef error;
    auto inflated = TxDataDecompressor::uncompressData(Bytes(gzip.begin(), gzip.end()), &error);
    ASSERT_TRUE(inflated) << (error ? error->localizedDescription() : "");
    EXPECT_EQ(inflated->size(), content.size());
}
