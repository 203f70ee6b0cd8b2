/*
 * Inflates gzip and zlib data in one call, in pieces and from file to file, and pins down what
 * each kind of failure reports. Most inputs are made by the compressor, so these tests need it to
 * work too.
 */
#include "transport/TxDataDecompressor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/system/ScopedUmask.h"
#include "support/system/TempDirectory.h"
#include "transport/TxDataCompressor.h"
#include "transport/TxHTTPRequestError.h"

using namespace velora::testsupport;
using namespace velora::transport;

namespace {

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes zlibWrapped(const Bytes& data) {
    // compressBound gives the worst-case size. compress then sets length to the bytes really
    // written, and the buffer is cut to that. The result has a zlib header, not a gzip one.
    uLongf length = compressBound(data.size());
    Bytes out(length);
    compress(out.data(), &length, data.data(), data.size());
    out.resize(length);
    return out;
}

}  // namespace

TEST(TxDataDecompressorTest, GzipInTwoPiecesEqualsOneCall) {
    Bytes text = bytesOf(std::string(10000, 'a') + "tail");
    Bytes gzip = *TxDataCompressor::compressData(text);
    auto decompressor = TxDataDecompressor::decompressor();
    std::size_t half = gzip.size() / 2;
    Bytes joined = *decompressor->uncompressBytes(gzip.data(), half);
    // The cut falls in the middle of the stream, so the second call works only if the object keeps
    // its state from the first.
    Bytes rest = *decompressor->uncompressBytes(gzip.data() + half, gzip.size() - half);
    joined.insert(joined.end(), rest.begin(), rest.end());
    EXPECT_EQ(joined, text);
    EXPECT_EQ(TxDataDecompressor::uncompressData(gzip), text);
}

TEST(TxDataDecompressorTest, ReadsZlibAndOnlyTheFirstGzipMember) {
    Bytes text = bytesOf("hello, zlib");
    EXPECT_EQ(TxDataDecompressor::uncompressData(zlibWrapped(text)), text);
    Bytes twoMembers = *TxDataCompressor::compressData(bytesOf("first"));
    Bytes second = *TxDataCompressor::compressData(bytesOf("second"));
    twoMembers.insert(twoMembers.end(), second.begin(), second.end());
    // The bytes after the first member's end are ignored without an error.
    EXPECT_EQ(TxDataDecompressor::uncompressData(twoMembers), bytesOf("first"));
}

TEST(TxDataDecompressorTest, FailuresCarryZlibsCode) {
    struct Case {
        const char* name;
        Bytes input;
        const char* description;
    } cases[] = {
        {"raw deflate", Bytes{0xcb, 0x48, 0xcd, 0xc9, 0xc9, 0x07, 0x00}, "Decompression of data failed with code -3"},
        {"truncated gzip", [] {
             Bytes gzip = *TxDataCompressor::compressData(Bytes(4000, 'q'));
             // The last 8 bytes of a gzip stream are its checksum and length. All the content can
             // be inflated without them, but the stream never reaches its end, which gives -5.
             gzip.resize(gzip.size() - 8);
             return gzip;
         }(), "Decompression of data failed with code -5"},
    };
    for (const auto& c : cases) {
        ErrorRef error;
        EXPECT_EQ(TxDataDecompressor::uncompressData(c.input, &error), std::nullopt) << c.name;
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->domain(), TxHTTPRequestError::kDomain);
        EXPECT_EQ(error->code(), TxErrorCompression);
        EXPECT_EQ(error->localizedDescription(), c.description) << c.name;
    }
}

TEST(TxDataDecompressorTest, EmptyInputIsNilWithoutError) {
    ErrorRef error;
    // No result does not by itself mean failure: for empty input the error stays unset, so callers
    // must look at both.
    EXPECT_EQ(TxDataDecompressor::uncompressData(Bytes{}, &error), std::nullopt);
    EXPECT_FALSE(error);
}

TEST(TxDataDecompressorTest, FileToFileAndAMissingSource) {
    TempDirectory folder;
    std::string content(700000, 'k');
    std::ofstream(folder / "plain") << content;
    // With the umask at 0 no permission bits are masked away, so the 0600 below must come from the
    // code that creates the files.
    ScopedUmask open(0);
    ASSERT_TRUE(TxDataCompressor::compressDataFromFile(folder / "plain", folder / "packed"));
    ASSERT_TRUE(TxDataDecompressor::uncompressDataFromFile(folder / "packed", folder / "unpacked"));
    EXPECT_EQ(std::filesystem::file_size(folder / "unpacked"), content.size());
    // For the user alone, as everything the system writes.
    for (const char* made : {"packed", "unpacked"}) EXPECT_EQ(ScopedUmask::permissionsOf(folder / made), 0600u) << made;

    ErrorRef error;
    EXPECT_FALSE(TxDataDecompressor::uncompressDataFromFile(folder / "missing", folder / "out", &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->localizedDescription(), "Decompression of " + (folder / "missing") + " failed the file does not exist");
    // The destination is created even when the source is missing, and stays empty. Its existence
    // is therefore no sign of success.
    EXPECT_TRUE(std::filesystem::exists(folder / "out"));
    EXPECT_EQ(std::filesystem::file_size(folder / "out"), 0u);
}
