/*
 * Checks two ways of turning outside text into one safe path component. Account texts that cannot
 * serve as a file name are replaced by a digest, so the same text leads to the same file each
 * time. Cloud names stay readable instead: unusable characters become underscores, and a changed
 * name gets the content id added so that it stays distinct.
 */
#include "Classes/session/core/LocalFileName.h"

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
    // The last entry needs its explicit length of 3. Built from the plain literal, the view would
    // end at the zero byte and hold a harmless "a".
    const std::string_view hostiles[] = {"../x.jpg", "a/b", ".", "..", "/", std::string_view("a\0b", 3)};
    for (std::string_view hostile : hostiles) {
        EXPECT_FALSE(LocalFileName::isComponent(hostile)) << hostile;
        EXPECT_EQ(LocalFileName::component(hostile).size(), 32u) << hostile;
    }
    // The limit is 255 bytes: the 255 letters above are returned as they are, and one more is
    // refused.
    EXPECT_FALSE(LocalFileName::isComponent(std::string(256, 'a')));
}

TEST(LocalFileNameTest, AccountTextsNameOneFileInsideTheFolder) {
    const std::string folder = "/data/Documents";
    // A marker for the table and not an expected name. Rows that carry it are checked by shape: 32
    // digits plus the 4 characters of ".out" make 36.
    const std::string hashed = "32 hex digits, then the suffix";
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
    // Both texts are replaced, yet they must not meet in one file, or two accounts would share
    // their data.
    EXPECT_NE(LocalFileName::pathIn(folder, "../x", ".out"), LocalFileName::pathIn(folder, "a/b", ".out"));
    EXPECT_FALSE(LocalFileName::pathIn(folder, std::nullopt, ".out")) << "no account, no file";
}

}  // namespace

namespace {

TEST(LocalFileNameTest, CloudNamesKeepTheirLookAndNeverShareAFile) {
    // The id goes in front of the last dot. "../../x" first becomes ".._.._x", whose last dot is
    // the one before "_x", which gives ".._." + "-42" + "._x". An empty name and names made only
    // of dots shrink to a single underscore.
    const struct {
        std::string name;
        std::string component;
    } cases[] = {
        {"报告.pdf", "报告.pdf"},
        {"../../x", ".._.-42._x"},
        {"a/b.txt", "a_b-42.txt"},
        {"..", "_-42"},
        {".", "_-42"},
        {"", "_-42"},
        {std::string("a\0b.txt", 7), "a_b-42.txt"},
        {"tab\t.mp3", "tab_-42.mp3"},
    };
    for (const auto& c : cases) EXPECT_EQ(LocalFileName::cloudComponent(c.name, "42"), c.component) << c.name;

    // The name has 250 + 6 + 5 = 261 bytes, as each of the two Chinese characters takes three in
    // UTF-8. It has to lose bytes from the stem to make room for the id and the extension.
    const std::string longName = std::string(250, 'a') + "文字.docx";
    const std::string cut = LocalFileName::cloudComponent(longName, "42");
    EXPECT_LE(cut.size(), LocalFileName::kLongestComponent);
    EXPECT_TRUE(cut.ends_with("-42.docx")) << cut;
    const std::string cjk = LocalFileName::cloudComponent(std::string(99, 'b') + "照片照片照片照片照片照片照片照片照片照片照片照片"
                                                                                 "照片照片照片照片照片照片照片照片照片照片照片照片照片照片照片照片照片照片照片照片照片照片照片照片照片照片照片照片照片照片照片照片.jpg",
                                                          "7");
    EXPECT_LE(cjk.size(), LocalFileName::kLongestComponent);
    EXPECT_TRUE(cjk.ends_with("-7.jpg")) << "cut at a character, extension kept";
    // Taking away the 99 letters and the 6 bytes of "-7.jpg" leaves only three-byte characters, so
    // a remainder would mean a split one.
    EXPECT_EQ((cjk.size() - 99 - 6) % 3, 0u) << "no character cut in half";

    EXPECT_EQ(LocalFileName::cloudPathIn("/data/docFile", "a/b", "1"), "/data/docFile/a_b-1");
    // The id is cleaned like the name, since it too could carry slashes: "../.." becomes ".._..".
    EXPECT_EQ(LocalFileName::cloudPathIn("/data/docFile", "..", "../.."), "/data/docFile/_-.._..");
    // Both names read "a_b" once cleaned, and only the added id keeps them apart.
    EXPECT_NE(LocalFileName::cloudComponent("a/b", "1"), LocalFileName::cloudComponent("a_b", "2"));
    EXPECT_EQ(LocalFileName::cloudComponent("a_b", "2"), "a_b") << "an unchanged name keeps no id";
}

}  // namespace
