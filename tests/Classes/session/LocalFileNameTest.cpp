/*
 * Checks how a text such as an account becomes one file name: a text that can be a name is kept,
 * others are replaced by a digest of 32 characters. pathIn adds the folder and the suffix, and
 * gives nothing without an account.
 */
#include "Classes/session/LocalFileName.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/FileManager.h"

using namespace velora::app;

namespace {

TEST(LocalFileNameTest, ComponentsAndTheirDigests) {
    EXPECT_EQ(LocalFileName::component("photo.jpg"), "photo.jpg");
    EXPECT_EQ(LocalFileName::component("照片.jpg"), "照片.jpg");
    EXPECT_EQ(LocalFileName::component(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(LocalFileName::component(".."), "58b9e70b65a77700ba66e9c64d6b9f89");
    EXPECT_EQ(LocalFileName::component(std::string(255, 'a')), std::string(255, 'a'));
    // The last text needs its length spelled out, since the zero byte would otherwise end it after
    // the first letter.
    const std::string_view hostiles[] = {"../x.jpg", "a/b", ".", "..", "/", std::string_view("a\0b", 3)};
    for (std::string_view hostile : hostiles) {
        EXPECT_FALSE(LocalFileName::isComponent(hostile)) << hostile;
        EXPECT_EQ(LocalFileName::component(hostile).size(), 32u) << hostile;
    }
    EXPECT_FALSE(LocalFileName::isComponent(std::string(256, 'a')));
}

TEST(LocalFileNameTest, AccountTextsNameOneFileInsideTheFolder) {
    const std::string folder = "/data/Documents";
    // Marks the cases where just the form of the name is checked; it is no expected name itself.
    const std::string hashed = "32 hex digits, then the suffix";
    // The limit of 255 covers name and suffix together: 251 + 4 fits, 252 + 4 is one too many, so
    // that account is hashed although it would be a valid component alone.
    const std::pair<std::string, std::string> cases[] = {
        {"13800138000", "13800138000.out"},
        {"(null)", "(null).out"},
        {std::string(251, 'a'), std::string(251, 'a') + ".out"},
        {"../x", hashed},
        {"a/b", hashed},
        {"", "d41d8cd98f00b204e9800998ecf8427e.out"},
        {"..", "58b9e70b65a77700ba66e9c64d6b9f89.out"},
        {std::string(252, 'a'), hashed},  // only the suffix makes it too long
    };
    for (const auto& [account, file] : cases) {
        const auto path = LocalFileName::pathIn(folder, account, ".out");
        ASSERT_TRUE(path) << account;
        const std::filesystem::path placed(*path);
        EXPECT_EQ(placed.parent_path(), folder) << account;
        EXPECT_TRUE(velora::platform::FileManager::isInside(folder, *path)) << account;
        EXPECT_EQ(LocalFileName::pathIn(folder, account, ".out"), path) << "the same file every time";
        if (file == hashed) {
            EXPECT_EQ(placed.filename().string().size(), 36u) << account;
            EXPECT_EQ(placed.extension(), ".out") << account;
        } else {
            EXPECT_EQ(placed.filename(), file) << account;
        }
    }
    // Two unusable texts must not fall on one file, or two accounts would share their data.
    EXPECT_NE(LocalFileName::pathIn(folder, "../x", ".out"), LocalFileName::pathIn(folder, "a/b", ".out"));
    EXPECT_FALSE(LocalFileName::pathIn(folder, std::nullopt, ".out")) << "no account, no file";
}

}  // namespace
