/*
 * Checks how message parts get a name and a place on disk. A part's name is worked out first and
 * then combined with the message's descriptor, which picks a folder directly under Documents;
 * saving has to end at the very path that placing predicts. Names and descriptors come from
 * messages, so they are tried with path separators, dots, a NUL byte, excessive length and names
 * that the program's own stores use. Each test works in its own temporary data directory.
 */
#include "Classes/messages/MessageFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "support/system/TempDirectory.h"

using namespace velora::app;
using velora::testsupport::TempDirectory;

namespace {

class MessageFilesTest : public ::testing::Test {
protected:
    TempDirectory data;
    // The data directory is shared by the whole process, and the Documents path follows from it,
    // so it has to be set before a test asks for any path.
    void SetUp() override { Paths::setDataDirectory(data.path().string()); }
    void TearDown() override { Paths::setDataDirectory(""); }

    static Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

    // No name at all and an empty name are different cases: nullopt leaves the field unset, while
    // "" sets it to zero bytes.
    static PduPart named(std::optional<std::string_view> name, std::string_view data = "data") {
        PduPart part;
        if (name) part.setName(bytesOf(*name));
        part.setContentType(bytesOf("image/jpeg"));
        part.setMPartData(bytesOf(data));
        return part;
    }

    // Whether the path is a direct child of the folder.
    static bool directlyIn(const std::string& folder, const std::string& path) {
        return std::filesystem::path(path).parent_path() == std::filesystem::path(folder);
    }
};

TEST_F(MessageFilesTest, HostileNamesLandInsideTheFolder) {
    const std::string documents = Paths::documentsDirectory();
    const std::string tooLong(300, 'x');
    // The explicit length of 7 keeps the NUL byte and what follows; a plain C string would end
    // after "a". The name of 300 characters is longer than the 255 bytes that common file systems
    // allow.
    const std::string_view names[] = {"../x.jpg", "a/b", "", ".", "..", std::string_view("a\0b.jpg", 7), tooLong,
                                      "same.jpg", "same.jpg"};
    for (const std::string& descriptor : {std::string("../../escape"), std::string("mms-1")}) {
        // The index serves as the part's number and as its content. The two parts named "same.jpg"
        // have indexes 7 and 8, which is how the check at the end knows which was kept.
        for (std::size_t i = 0; i < std::size(names); ++i) {
            const std::string name = MessageFiles::partName(named(names[i]), i);
            const auto placement = MessageFiles::place(descriptor, name);
            EXPECT_TRUE(directlyIn(documents, placement.folder)) << placement.folder;
            EXPECT_EQ(placement.folder, MessageFiles::folder(descriptor));
            auto saved = MessageFiles::save(descriptor, name, bytesOf("part " + std::to_string(i)));
            ASSERT_TRUE(saved) << i;
            EXPECT_EQ(*saved, placement.file);
            EXPECT_TRUE(directlyIn(placement.folder, *saved)) << *saved;
            EXPECT_EQ(FileManager::defaultManager().contentsAtPath(*saved), bytesOf("part " + std::to_string(i)));
        }
    }
    EXPECT_FALSE(std::filesystem::exists(data.path() / "escape"));
    // The last of two parts named alike is the one kept.
    EXPECT_EQ(FileManager::defaultManager().contentsAtPath(documents + "/mms-1/same.jpg"), bytesOf("part 8"));
}

// A message named like a store the program keeps in Documents has its parts
// apart from it, so the store's own file can still be written there.
TEST_F(MessageFilesTest, AMessageNamedLikeAStoreKeepsItsPartsApart) {
    const std::string documents = Paths::documentsDirectory();
    const std::string account = "13800138000";
    const std::string stores[] = {
        account + ".uploader",     account + ".downloader",       "localMusic.out",
        account + "a.out",         account + ".out",              "MbShareKit.delegate",
        account + "syncDir",       account + "syncDirThumbnail",  account + "syncDirThumbnailCell",
        "musicDir",                "docFile",                     "unKnowFile",
        account + "FileManagerThumbnailImage", "quindleplancoredata.sqlite", "quindleplancoredata.sqlite-wal",
        "SystemOperationLog.out",  "CashLog.txt",                 "Logs",
        "TecentMicroBlogSdk",      "." + account + ".uploader.Ab12Cd", account + ".uploader.damaged",
    };
    for (const std::string& store : stores) {
        ASSERT_TRUE(MessageFiles::save(store, "photo.jpg", bytesOf("part"))) << store;
        EXPECT_TRUE(directlyIn(documents, MessageFiles::folder(store))) << store;
        // The folder is still directly under Documents but must not bear the store's own name, or
        // a directory would stand where the store writes its file.
        EXPECT_FALSE(std::filesystem::exists(documents + "/" + store)) << store;
    }
    // Writes a store's file after messages have used its name. Replacing a directory with a file
    // would fail, so this succeeds only if the parts went elsewhere.
    EXPECT_TRUE(FileManager::defaultManager().writeAtomically(documents + "/" + account + ".uploader",
                                                              bytesOf("archive")));
    EXPECT_EQ(MessageFiles::folder("mms-1.jpg"), documents + "/mms-1.jpg") << "any other name stays";
}

TEST_F(MessageFilesTest, APartWithoutANameTakesItsFileNameLocationOrIndex) {
    PduPart withFilename = named(std::nullopt);
    withFilename.setFilename(bytesOf("photo.jpg"));
    withFilename.setContentLocation(bytesOf("loc.jpg"));
    // Both fallbacks are set, which shows that the file name goes before the content location.
    EXPECT_EQ(MessageFiles::partName(withFilename, 0), "photo.jpg");

    PduPart withLocation = named(std::nullopt);
    withLocation.setContentLocation(bytesOf("loc.jpg"));
    EXPECT_EQ(MessageFiles::partName(withLocation, 0), "loc.jpg");

    struct Case {
        std::string location;
        std::string type;
        std::string file;
    };
    // A location that is not a plain file name is passed over. The name is then "part", the index
    // 2 and a suffix from the content type, and a type such as "application/smil" gets no suffix.
    const Case cases[] = {{"../loc.jpg", "image/jpeg", "part2.jpg"}, {"", "audio/amr", "part2.amr"},
                          {"", "text/plain", "part2.txt"},           {"", "audio/mpeg", "part2.mp3"},
                          {"", "image/png", "part2.png"},            {"", "application/smil", "part2"}};
    for (const auto& c : cases) {
        PduPart part;
        part.setContentType(bytesOf(c.type));
        if (!c.location.empty()) part.setContentLocation(bytesOf(c.location));
        EXPECT_EQ(MessageFiles::partName(part, 2), c.file) << c.type;
    }
}

}  // namespace
