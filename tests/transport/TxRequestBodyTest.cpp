/*
 * Checks how a request body is collected, built and read back, from memory or from disk, with and
 * without compression. Parts are appended first, build then settles the length and any compressed
 * form, and makeReadStream hands out the bytes to send. Files the body made itself are removed by
 * removeOwnedFiles, while a file named by the caller is left alone.
 */
#include "transport/TxRequestBody.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/system/TempDirectory.h"
#include "transport/TxDataDecompressor.h"
#include "transport/TxHTTPRequestError.h"

using namespace velora::testsupport;
using namespace velora::transport;

namespace {

const Bytes kText{'b', 'o', 'd', 'y', ' ', 't', 'e', 'x', 't'};

// Reads through a buffer smaller than the text, so nine plain bytes arrive as 4, 4 and 1. The loop
// ends at zero or a negative count, so a read error looks like the end and shows up as missing
// bytes.
Bytes readAll(InputStream& stream) {
    Bytes all;
    std::uint8_t buffer[4];
    stream.open();
    for (long count; (count = stream.read(buffer, sizeof buffer)) > 0;) all.insert(all.end(), buffer, buffer + count);
    return all;
}

}  // namespace

TEST(TxRequestBodyTest, AMemoryBodyIsSentAsIsOrCompressed) {
    for (bool compress : {false, true}) {
        TxRequestBody body;
        body.setShouldCompress(compress);
        body.append(Bytes(kText.begin(), kText.begin() + 4));
        body.append(Bytes(kText.begin() + 4, kText.end()));
        ASSERT_EQ(body.build(), nullptr);
        auto stream = body.makeReadStream(nullptr);
        ASSERT_TRUE(stream);
        Bytes sent = readAll(*stream);
        // The length is that of the bytes sent, so for a compressed body it is the packed size.
        EXPECT_EQ(body.length(), sent.size());
        EXPECT_EQ(compress ? TxDataDecompressor::uncompressData(sent) : sent, kText) << compress;
    }
}

TEST(TxRequestBodyTest, AStreamedBodyGoesThroughATemporaryFileThatItRemoves) {
    TempDirectory folder;
    const std::string source = folder / "source.txt";
    std::ofstream(source, std::ios::binary).write(reinterpret_cast<const char*>(kText.data()), kText.size());
    TxRequestBody body;
    // Set before anything is appended, so that the appended contents go to a temporary file and
    // not to memory.
    body.setShouldStreamFromDisk(true);
    body.setShouldCompress(true);
    body.appendContentsOfFile(source);
    ASSERT_TRUE(body.didCreateTemporaryFile());
    ASSERT_EQ(body.build(), nullptr);
    // The paths are copied so that the checks after the removal do not depend on what the body
    // still reports.
    const std::string plain = body.filePath();
    const std::string compressed = body.compressedFilePath();
    EXPECT_EQ(body.length(), std::filesystem::file_size(compressed));
    EXPECT_EQ(TxDataDecompressor::uncompressData(readAll(*body.makeReadStream(nullptr))), kText);

    EXPECT_EQ(body.removeOwnedFiles(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(plain));
    EXPECT_FALSE(std::filesystem::exists(compressed));
    EXPECT_TRUE(std::filesystem::exists(source)) << "the caller's file is not the body's to remove";
}

TEST(TxRequestBodyTest, TheCallersFileStaysAndAMissingOneFailsTheBuild) {
    TempDirectory folder;
    TxRequestBody body;
    // The file is never created, so build has nothing to measure or send and returns a file error.
    body.setFilePath(folder / "absent");
    ErrorRef failure = body.build();
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->code(), TxErrorFileManagement);
    EXPECT_FALSE(body.isBuilt());
    // Having nothing of its own to remove is no error, and the caller's path stays set.
    EXPECT_EQ(body.removeOwnedFiles(), nullptr);
    EXPECT_EQ(body.filePath(), folder / "absent");
}

TEST(TxRequestBodyTest, NoBodyMeansNoStreamAndADroppedBodyIsEmpty) {
    TxRequestBody body;
    ASSERT_EQ(body.build(), nullptr);
    EXPECT_EQ(body.makeReadStream(nullptr), nullptr);
    body.append(kText);
    // Dropping discards the appended bytes, so the body again gives no stream, like one that was
    // never filled.
    body.drop();
    EXPECT_EQ(body.length(), 0u);
    EXPECT_EQ(body.makeReadStream(nullptr), nullptr);
}
