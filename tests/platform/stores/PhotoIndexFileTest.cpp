/*
 * Checks the text format of the photo index by a round trip and by a list of texts that must be
 * refused. Parsing is all or nothing: a single bad line yields no result, not a shorter list.
 */
#include "platform/stores/PhotoIndexFile.h"

#include <gtest/gtest.h>

namespace velora::platform::stores {
namespace {

constexpr const char* kID = "6E5438ED-9A8C-4ED0-9DEA-AB2D8F8A9360";

PhotoIndexFile::Contents sample() {
    // Chosen to strain the format: percent signs, tabs and line breaks must be escaped, negative
    // numbers must survive, and the 19-digit value would lose digits if it passed through a
    // double.
    return {"/home/u/Pictures 100%",
            {{kID, "IMG_0001.JPG", 12, 3456, 1370836800123456789, 1370836800.5, 3264, 2448},
             {kID, "Holiday/a\tb\n%.jpg", 13, 1, -5, -86400, 0, 0}}};
}

TEST(PhotoIndexFileTest, WhatIsWrittenReadsBackTheSame) {
    auto read = PhotoIndexFile::parse(PhotoIndexFile::serialize(sample()));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->folder, sample().folder);
    EXPECT_EQ(read->entries, sample().entries);
    auto empty = PhotoIndexFile::parse(PhotoIndexFile::serialize({"/p", {}}));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->entries.empty());
}

TEST(PhotoIndexFileTest, AnyDamageOrAPathLeavingTheFolderRefusesTheWholeFile) {
    std::string good = PhotoIndexFile::serialize(sample());
    // A valid start of an entry with six numbers, so that in the cases using it only the path
    // appended can cause the refusal.
    std::string line = std::string(kID) + "\t1\t2\t3\t4\t5\t6\t";
    const std::string damaged[] = {
        "",
        good.substr(0, good.size() - 1),
        "velora-photo-index 2\nfolder /p\n",
        "velora-photo-index 1\n",
        "velora-photo-index 1\nfolder /p\n" + line + "../escape.jpg\n",
        "velora-photo-index 1\nfolder /p\n" + line + "/etc/passwd\n",
        "velora-photo-index 1\nfolder /p\n" + line + "a//b.jpg\n",
        "velora-photo-index 1\nfolder /p\n" + line + "\n",
        "velora-photo-index 1\nfolder /p\n" + line + "bad%2.jpg\n",
        "velora-photo-index 1\nfolder /p\nnot-an-id\t1\t2\t3\t4\t5\t6\tx.jpg\n",
        "velora-photo-index 1\nfolder /p\n" + std::string(kID) + "\t-1\t2\t3\t4\t5\t6\tx.jpg\n",
        "velora-photo-index 1\nfolder /p\n" + std::string(kID) + "\t1\t2\t3\tnan\t5\t6\tx.jpg\n",
        "velora-photo-index 1\nfolder /p\n" + std::string(kID) + "\t1\t2\t3\t4\t5\tx.jpg\n",
    };
    for (const std::string& text : damaged) EXPECT_FALSE(PhotoIndexFile::parse(text)) << text;
}

}  // namespace
}  // namespace velora::platform::stores
