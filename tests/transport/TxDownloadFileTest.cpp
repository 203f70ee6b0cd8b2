// The download file's resume and move rules, on a folder of its own.
#include "transport/TxDownloadFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/FileManager.h"
#include "support/system/ScopedUmask.h"
#include "support/system/TempDirectory.h"
#include "transport/TxDataCompressor.h"
#include "transport/TxHTTPRequestError.h"

using namespace velora::testsupport;
using namespace velora::transport;

namespace {

// Drives one TxDownloadFile by hand, without a network: a test describes the reply, writes the
// body and then finishes or abandons the file. All paths lie in a temporary folder of the test's
// own.
class TxDownloadFileTest : public ::testing::Test {
protected:
    TempDirectory folder;
    TxDownloadFile file;
    // Gets one entry each time the file throws away partial data, holding the number of bytes
    // lost.
    std::vector<std::uint64_t> discarded;

    void SetUp() override {
        file.setDestinationPath(folder / "photo.jpg");
        file.setDiscardedHandler([this](std::uint64_t bytes) { discarded.push_back(bytes); });
    }

    static void writeText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
    // A missing file reads as "(none)", which keeps it apart from a file that exists and is empty.
    static std::string readText(const std::string& path) {
        auto bytes = FileManager::defaultManager().contentsAtPath(path);
        return bytes ? std::string(bytes->begin(), bytes->end()) : "(none)";
    }
    // A Content-Range also sets the reply's third field, so giving the range is enough to describe
    // a partial reply. The headers are always a real dictionary, to which a test can add.
    static TxDownloadFile::Reply reply(int status, std::optional<std::string> contentRange = std::nullopt) {
        auto headers = Dict::make();
        if (contentRange) headers->set("Content-Range", Value(*contentRange));
        return {status, headers, contentRange.has_value(), false, false};
    }
    // The partial file must be on disk before it is measured, since its length becomes the offset
    // that a reply's range is compared with.
    void resumeFrom(const std::string& partial) {
        file.setAllowResume(true);
        file.setTemporaryPath(folder / "photo.part");
        writeText(file.temporaryPath(), partial);
        ASSERT_EQ(file.measurePartialFile(), nullptr);
    }
    // Opening comes first because the reply decides whether the body is appended or starts the
    // file anew.
    void receive(const TxDownloadFile::Reply& answer, const std::string& body) {
        ASSERT_TRUE(file.open(answer));
        ASSERT_TRUE(file.write(reinterpret_cast<const std::uint8_t*>(body.data()), body.size(), std::nullopt));
    }
};

}  // namespace

TEST_F(TxDownloadFileTest, AWholeReplyReplacesTheDestinationOnlyWhenFinished) {
    writeText(file.destinationPath(), "old");
    receive(reply(200), "new picture");
    EXPECT_EQ(readText(file.destinationPath()), "old") << "the old file stays while the new one is written";
    EXPECT_EQ(file.finish(reply(200)), nullptr);
    EXPECT_EQ(readText(file.destinationPath()), "new picture");
    // Finishing moves the temporary file into place and forgets its path.
    EXPECT_TRUE(file.temporaryPath().empty());
}

TEST_F(TxDownloadFileTest, AResumeAppendsOnlyWhereThePartialFileEnds) {
    resumeFrom("hello ");
    EXPECT_EQ(file.partialDownloadSize(), 6u);
    // The partial file holds 6 bytes, numbered 0 to 5, so a range starting at 6 fits. The 5 bytes
    // of "world" fill 6 to 10 and complete the 11.
    receive(reply(206, "bytes 6-10/11"), "world");
    EXPECT_EQ(file.finish(reply(206, "bytes 6-10/11")), nullptr);
    EXPECT_EQ(readText(file.destinationPath()), "hello world");
    EXPECT_TRUE(discarded.empty());
}

TEST_F(TxDownloadFileTest, AReplyFromAnotherOffsetStartsTheFileAnew) {
    resumeFrom("hello ");
    // This range starts at 0 while 6 bytes are held. Appending would give "hello hello world", so
    // the 6 bytes are dropped and reported, and the size goes back to 0.
    receive(reply(206, "bytes 0-10/11"), "hello world");
    EXPECT_EQ(discarded, std::vector<std::uint64_t>{6});
    EXPECT_EQ(file.partialDownloadSize(), 0u);
    EXPECT_EQ(file.finish(reply(206, "bytes 0-10/11")), nullptr);
    EXPECT_EQ(readText(file.destinationPath()), "hello world");
}

TEST_F(TxDownloadFileTest, ARangePastTheEndCompletesOnlyAPartialFileOfExactlyThatLength) {
    resumeFrom("whole");
    EXPECT_EQ(file.finish(reply(416, "bytes */5")), nullptr);
    EXPECT_EQ(readText(file.destinationPath()), "whole");

    // Only 4 of 9 bytes are here, so the 416 is an error and the destination keeps the "whole"
    // moved there by the first half.
    resumeFrom("part");
    ErrorRef refused = file.finish(reply(416, "bytes */9"));
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->code(), TxErrorConnectionFailure);
    EXPECT_EQ(readText(file.destinationPath()), "whole");
}

TEST_F(TxDownloadFileTest, AnEmptyBodyMakesAnEmptyFile) {
    // Neither open nor write was called, yet finishing must still leave a file at the destination.
    EXPECT_EQ(file.finish(reply(204)), nullptr);
    EXPECT_EQ(readText(file.destinationPath()), "");
}

TEST_F(TxDownloadFileTest, AGzipBodyIsInflatedIntoPlace) {
    const std::string text = "inflated text";
    auto packed = TxDataCompressor::compressData(Bytes(text.begin(), text.end()));
    ASSERT_TRUE(packed);
    auto gzip = reply(200);
    gzip.compressed = true;
    ASSERT_TRUE(file.open(gzip));
    ASSERT_TRUE(file.write(packed->data(), packed->size(), std::nullopt));
    // The path is copied before finish, which empties it, so that the test can check afterwards
    // that the packed file is gone.
    const std::string temporary = file.temporaryPath();
    EXPECT_EQ(file.finish(gzip), nullptr);
    EXPECT_EQ(readText(file.destinationPath()), text);
    EXPECT_FALSE(std::filesystem::exists(temporary));
}

// Every file a download makes (the partial file under the caller's name,
// what lets it resume, the file in place) is for the user alone.
TEST_F(TxDownloadFileTest, AFileDownloadedToTheCallersNameIsForTheUserAloneWhateverTheUmask) {
    // A umask of 0 takes no permission bits away, so a mode of 0600 can come only from how the
    // files are created.
    ScopedUmask open(0);
    auto expectPrivateFiles = [this](std::size_t count) {
        std::size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            EXPECT_EQ(ScopedUmask::permissionsOf(entry.path()), 0600u) << entry.path();
            ++files;
        }
        EXPECT_EQ(files, count);
    };
    file.setAllowResume(true);
    file.setTemporaryPath(folder / "photo.jpg_temp");
    auto answer = reply(200);
    // With resume allowed and an ETag in the reply, a second file stands beside the partial one
    // while the download runs; after finish only the destination is left.
    answer.headers->set("ETag", Value("\"v1\""));
    receive(answer, "picture");
    expectPrivateFiles(2);
    EXPECT_EQ(file.finish(answer), nullptr);
    expectPrivateFiles(1);
    EXPECT_EQ(readText(file.destinationPath()), "picture");
}

TEST_F(TxDownloadFileTest, AnAbandonedFileStaysOnlyForAResume) {
    receive(reply(200), "half");
    // Copied first because abandon clears the path along with the file.
    const std::string temporary = file.temporaryPath();
    EXPECT_EQ(file.abandon(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(temporary));
    EXPECT_TRUE(file.temporaryPath().empty());

    // The same object now allows a resume, so abandoning it leaves the partial bytes for a later
    // attempt.
    resumeFrom("half");
    EXPECT_EQ(file.abandon(), nullptr);
    EXPECT_EQ(readText(folder / "photo.part"), "half");
}
