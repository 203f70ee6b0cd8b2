/*
 * Checks where the microblog SDK keeps its files and what it refuses to touch. Paths are built
 * below one root folder in Documents from account names and avatar addresses, and asking for a
 * path also creates the folder or list behind it. Names that could not serve as one path component
 * are replaced by their MD5 digest, and paths that lead outside the root are turned down. Each
 * test works in its own temporary data directory.
 */
#include "Classes/SDK/TencentMicroblogSDK/FileStreame.h"

#include <gtest/gtest.h>

#include "platform/crypto/Digest.h"
#include "platform/crypto/Hex.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PngCodec.h"
#include "support/system/TempDirectory.h"
#include "support/graphics/TestPictures.h"

namespace velora::app {
namespace {

std::string md5Hex(const std::string& text) {
    return crypto::Hex::encode(crypto::Digest::md5(crypto::Digest::bytesOf(text)), crypto::Hex::Case::Lower);
}

class FileStreameTest : public ::testing::Test {
protected:
    testsupport::TempDirectory folder;
    std::string root;

    void SetUp() override {
        Paths::setDataDirectory(folder.path().string());
        // Has to be read after the data directory is set, since the Documents path follows from
        // it.
        root = Paths::documentsDirectory() + "/TecentMicroBlogSdk";
    }
    void TearDown() override { Paths::setDataDirectory(""); }

    static bool exists(const std::string& path) { return FileManager::defaultManager().fileExists(path); }
};

TEST_F(FileStreameTest, AccountFolderAndListsAreMadeWhenFirstAskedFor) {
    const auto mutual = FileStreame::getMutualFriendPath("velora_tester");
    EXPECT_EQ(mutual, root + "/velora_tester/mutualFriend.plist");
    // The call above has already written an empty list, so there is a file to read.
    const Value list = PropertyList::readFromFile(*mutual);
    ASSERT_TRUE(list.isArray());
    EXPECT_TRUE(list.array()->empty());
    EXPECT_EQ(FileStreame::getIntimateFriendPath("velora_tester"), root + "/velora_tester/intimateFriend.plist");
    EXPECT_EQ(FileStreame::getTopicPath("velora_tester"), root + "/velora_tester/topic.plist");
    EXPECT_EQ(FileStreame::getHeadDirectory("velora_tester"), root + "/velora_tester/head");
    EXPECT_TRUE(exists(root + "/velora_tester/head"));
    EXPECT_EQ(FileStreame::getHeadDirectory(), root + "/Head");

    // A list already there is kept.
    ASSERT_TRUE(PropertyList::writeToFile(Value(Array::make({"li_lei"})), *mutual));
    // Called for its side effect: had it created the list anew, the entry written above would be
    // lost.
    FileStreame::getMutualFriendPath("velora_tester");
    EXPECT_EQ(PropertyList::readFromFile(*mutual).array()->size(), 1u);

    EXPECT_TRUE(FileStreame::deleteDirectory(root + "/velora_tester"));
    EXPECT_FALSE(exists(root + "/velora_tester"));
    // A second delete finds nothing and answers false.
    EXPECT_FALSE(FileStreame::deleteDirectory(root + "/velora_tester"));
}

TEST_F(FileStreameTest, NamesFromServerTextStayOnePathComponent) {
    // Slashes, a zero byte and the bare names "." and ".." call for the digest. Dots inside a
    // longer name do no harm, so "云..名" is kept. The explicit length 3 is needed because a plain
    // literal would end at the zero byte.
    const std::vector<std::pair<std::string, std::string>> accounts = {
        {"../x", md5Hex("../x")}, {"a/b", md5Hex("a/b")}, {".", md5Hex(".")}, {"..", md5Hex("..")},
        {std::string("a\0b", 3), md5Hex(std::string("a\0b", 3))}, {"云..名", "云..名"}};
    for (const auto& [account, folderName] : accounts) {
        EXPECT_EQ(FileStreame::getUserDirectory(account), root + "/" + folderName) << account;
    }
    EXPECT_FALSE(FileStreame::getUserDirectory(""));
    EXPECT_FALSE(FileStreame::getMutualFriendPath(""));
    // Unreplaced, "../x" would have led from the root up to this path.
    EXPECT_FALSE(exists(Paths::documentsDirectory() + "/x"));

    EXPECT_EQ(FileStreame::getHeadName("http://avatars.microblog.example/mbloghead/abc123/100"), "100");
    EXPECT_EQ(FileStreame::getHeadName("face.png"), "face.png");
    // What follows the last slash here is empty, "." or "..", so the digest of the whole address
    // becomes the name.
    for (const std::string address : {"http://h/a/", "http://h/..", "http://h/.", "/"}) {
        EXPECT_EQ(FileStreame::getHeadName(address), md5Hex(address)) << address;
    }
    EXPECT_FALSE(FileStreame::getHeadName(""));
    EXPECT_EQ(FileStreame::getHeadPath("velora_tester", "http://h/p/face.jpg"), root + "/velora_tester/head/face.jpg");
    // An empty address or an empty account leaves no name to build from, so there is no path.
    EXPECT_FALSE(FileStreame::getHeadPath("velora_tester", ""));
    EXPECT_FALSE(FileStreame::getHeadPath("", "http://h/face.jpg"));
}

TEST_F(FileStreameTest, PathsOutsideTheFolderAreRefused) {
    const std::string outside = Paths::documentsDirectory() + "/keep.txt";
    ASSERT_TRUE(FileManager::defaultManager().writeAtomically(outside, std::string_view("keep")));
    EXPECT_FALSE(FileStreame::deleteDirectory(outside));
    // Begins with the root's text but resolves to the file outside it, so comparing prefixes alone
    // would not be enough.
    EXPECT_FALSE(FileStreame::deleteDirectory(root + "/../keep.txt"));
    EXPECT_TRUE(exists(outside));
    EXPECT_FALSE(FileStreame::createFile(Paths::documentsDirectory() + "/list.plist"));
    EXPECT_FALSE(FileStreame::createDirectory(root + "/../elsewhere"));
    EXPECT_FALSE(FileStreame::createDirectoryWithPath(""));
    EXPECT_FALSE(FileStreame::saveHeadToFile(testsupport::TestPictures::photoLike(4, 4), outside));
    // The refused createDirectory() must not have left a folder behind either.
    EXPECT_FALSE(exists(Paths::documentsDirectory() + "/elsewhere"));
}

TEST_F(FileStreameTest, AvatarsArePngByExtensionElseSmallestJpeg) {
    const graphics::Image picture = testsupport::TestPictures::photoLike(40, 30);
    const std::string png = *FileStreame::getHeadPath("velora_tester", "http://h/face.png");
    // "100" has no extension, so this avatar is stored as JPEG.
    const std::string jpeg = *FileStreame::getHeadPath("velora_tester", "http://h/100");
    ASSERT_TRUE(FileStreame::saveHeadToFile(picture, png));
    ASSERT_TRUE(FileStreame::saveHeadToFile(picture, jpeg));
    ASSERT_TRUE(FileStreame::saveHeadToFile(picture, jpeg)) << "an existing avatar is replaced";
    const auto pngBytes = FileManager::defaultManager().contentsAtPath(png);
    const auto jpegBytes = FileManager::defaultManager().contentsAtPath(jpeg);
    EXPECT_TRUE(graphics::PngCodec::matches(*pngBytes));
    EXPECT_TRUE(graphics::JpegCodec::matches(*jpegBytes));
    // Quality 0.0 gives the smallest file; equal bytes show that the stored avatar was encoded
    // with just that setting.
    EXPECT_EQ(jpegBytes, graphics::JpegCodec::encode(picture, 0.0));
    // No temporary picture may remain once the avatars are saved.
    EXPECT_FALSE(exists(root + "/Head/cache/temp.jpg"));
    EXPECT_FALSE(FileStreame::saveHeadToFile(std::nullopt, png));
    EXPECT_FALSE(FileStreame::saveHeadToFile(picture, ""));
}

}  // namespace
}  // namespace velora::app
