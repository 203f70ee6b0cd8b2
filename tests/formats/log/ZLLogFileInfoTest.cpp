/*
 * Checks how ZLLogFileInfo marks a log file as archived and how it follows the file when its name
 * changes. The mark is either an extended attribute or an archived part in the file name, and both
 * read as archived. Each test works on a real file in its own temporary folder.
 */
#include "formats/log/ZLLogFileInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/system/TempDirectory.h"

using namespace velora::formats::log;
using namespace velora::testsupport;

namespace {

TEST(ZLLogFileInfoTest, ArchivedMarkIsAnExtendedAttributeThatComesAndGoes) {
    TempDirectory temp;
    std::ofstream(temp / "log-3F2A9C.txt") << "line\n";
    ZLLogFileInfo info(temp / "log-3F2A9C.txt");
    EXPECT_FALSE(info.isArchived());
    info.setIsArchived(true);
    EXPECT_TRUE(info.hasExtendedAttributeWithName(ZLLogFileInfo::kArchivedAttributeName));
    // A second info for the same path sees the mark, so it lives with the file and not in the
    // object.
    EXPECT_TRUE(ZLLogFileInfo(temp / "log-3F2A9C.txt").isArchived());
    info.setIsArchived(false);
    EXPECT_FALSE(info.isArchived());
    EXPECT_EQ(info.fileName(), "log-3F2A9C.txt");
}

TEST(ZLLogFileInfoTest, ArchivedNameOfFileSystemsWithoutAttributesCountsAndIsUndone) {
    TempDirectory temp;
    std::ofstream(temp / "log-3F2A9C.archived.txt") << "line\n";
    ZLLogFileInfo info(temp / "log-3F2A9C.archived.txt");
    EXPECT_TRUE(info.isArchived());
    EXPECT_EQ(info.fileSize(), 5u);
    // Here the mark is in the name, so clearing it renames the file, and the info must answer with
    // the new path.
    info.setIsArchived(false);
    EXPECT_FALSE(info.isArchived());
    EXPECT_EQ(info.filePath(), temp / "log-3F2A9C.txt");
    EXPECT_TRUE(std::filesystem::exists(info.filePath()));
}

TEST(ZLLogFileInfoTest, RenameMovesTheFileAndKeepsItsSize) {
    TempDirectory temp;
    std::ofstream(temp / "log-000001.txt") << "abc\n";
    ZLLogFileInfo info(temp / "log-000001.txt");
    ASSERT_EQ(info.fileSize(), 4u);
    info.renameFile("log-000002.txt");
    // Infos compare equal when they name the same file, so this shows that info moved along with
    // the rename.
    EXPECT_EQ(info, ZLLogFileInfo(temp / "log-000002.txt"));
    EXPECT_FALSE(std::filesystem::exists(temp / "log-000001.txt"));
    EXPECT_EQ(info.fileSize(), 4u);
    EXPECT_TRUE(info.creationDate().has_value());
}

}  // namespace
