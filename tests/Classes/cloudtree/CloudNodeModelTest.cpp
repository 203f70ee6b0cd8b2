/*
 * Checks how cloud file and folder models fill themselves from a dictionary, which defaults stand
 * in for absent keys, and how they survive archiving. Files derive their kind and suffix from the
 * web name, while folders hold lists of shared child nodes along with their paging state. Two
 * static helpers of the file model are covered as well: the device time pattern and the repair of
 * names whose UTF-8 bytes arrived as separate characters.
 */
#include <gtest/gtest.h>

#include "Classes/cloudtree/CloudFileModel.h"
#include "Classes/cloudtree/CloudFoldModel.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

using namespace velora::app;

namespace {

CloudFileModelRef fileOf(std::initializer_list<Dict::Entry> entries) {
    auto file = std::make_shared<CloudFileModel>();
    file->initWithDic(Dict(entries));
    return file;
}

// The name as the client library hands it over: one character per UTF-8 byte.
std::string asLatin1Characters(const std::string& utf8) {
    std::string carried;
    for (unsigned char byte : utf8) {
        // ASCII is the same in both forms. A higher byte becomes a two-byte character: 0xE7 turns
        // into C3 A7, so the three bytes of 照 are carried as six.
        if (byte < 0x80) {
            carried += char(byte);
        } else {
            carried += char(0xC0 | (byte >> 6));
            carried += char(0x80 | (byte & 0x3F));
        }
    }
    return carried;
}

TEST(CloudNodeModelTest, FileKindsDefaultsAndExtensions) {
    // The size is given as a number but read back as text, and the suffix starts after the last
    // dot, so a.b.png gives png. No time is given, yet a 14-character one is filled in and the
    // update time falls back to it.
    const auto uploaded = fileOf({{"FileID", "c1"}, {"FilePath", "/r/f/c1"}, {"FileSize", 2048}, {"FileWebName", "a.b.png"}});
    EXPECT_EQ(uploaded->fileStyleString(), "1");
    EXPECT_EQ(uploaded->fileSuffix(), "png");
    EXPECT_EQ(uploaded->fileSizeString(), "2048");
    EXPECT_EQ(uploaded->fileTimeString().size(), 14u);
    EXPECT_EQ(uploaded->fileUpdateTime(), uploaded->fileTimeString());
    EXPECT_EQ(uploaded->fileTAGString(), "");
    EXPECT_EQ(uploaded->fileLocalThumbnailPath(), "");

    // The suffix keeps its case, and the two names with capital suffixes get kind 0. A leading dot
    // counts as a separator, so .hidden has the suffix hidden; without a dot the suffix is empty.
    const struct {
        const char* name;
        const char* kind;
        const char* suffix;
    } cases[] = {{"report.PDF", "0", "PDF"}, {"photo.JPG", "0", "JPG"}, {"song.midi", "2", "midi"},
                 {"clip.3gp", "3", "3gp"}, {"sheet.xlsx", "4", "xlsx"}, {".hidden", "0", "hidden"},
                 {"noextension", "0", ""}, {"x.mov", "3", "mov"}};
    for (const auto& c : cases) {
        const auto file = fileOf({{"FileWebName", c.name}});
        EXPECT_EQ(file->fileStyleString(), c.kind) << c.name;
        EXPECT_EQ(file->fileSuffix(), c.suffix) << c.name;
    }
    EXPECT_EQ(fileOf({{"FileWebName", "a.png"}, {"FileStyle", ""}})->fileStyleString(), "")
        << "a given kind wins, even empty";
    EXPECT_EQ(fileOf({{"FileWebName", "a.png"}, {"FileStyle", 13}})->fileStyleString(), "13");
}

TEST(CloudNodeModelTest, FolderDefaultsAndCopiedLists) {
    CloudFoldModel empty;
    // A null dictionary is accepted and leaves the defaults. A folder that was never loaded
    // reports more data to load, so a first request is not ruled out.
    empty.initWithDic(nullptr);
    EXPECT_EQ(empty.foldIDString(), "");
    EXPECT_EQ(empty.foldStyleString(), "0");
    EXPECT_EQ(empty.foldIsSystemFold(), "0");
    EXPECT_TRUE(empty.subFoldArray().empty());
    EXPECT_FALSE(empty.isHaveEverLoadData());
    EXPECT_TRUE(empty.isHaveMoreDataToLoad());
    EXPECT_EQ(empty.addBeginStartNum(), 0);

    const auto child = std::make_shared<CloudFoldModel>();
    ArrayRef given = Array::make({Value(child)});
    CloudFoldModel parent;
    const Dict keys{{"FoldID", 7}, {"SubFoldArray", given}};
    parent.initWithDic(&keys);
    EXPECT_EQ(parent.foldIDString(), "7");
    ASSERT_EQ(parent.subFoldArray().size(), 1u);
    EXPECT_EQ(parent.subFoldArray()[0], child) << "the node is shared";
    // Clearing goes through the reference subFoldArray returns, so it empties the folder's own
    // list while the array it was filled from keeps its child.
    parent.subFoldArray().clear();
    EXPECT_EQ(given->size(), 1u) << "the list is a copy";
}

TEST(CloudNodeModelTest, DeviceTimesUseTheWeekBasedYear) {
    // 30 December 2024, noon in Shanghai, lies in week 1 of 2025.
    const Date december30{1735531200};
    // The pattern takes the year from the week but the month and day from the calendar, so this
    // date reads as 2025-12-30, not 2024-12-30. Code that compares these strings has to expect
    // that around New Year.
    EXPECT_EQ(DateFormatter(CloudFileModel::kDeviceTimePattern).stringFromDate(december30), "20251230120000");
}

TEST(CloudNodeModelTest, RedecodingNamesAndTags) {
    const std::string name = "照片 2024.jpg";
    EXPECT_EQ(CloudFileModel::redecoded(asLatin1Characters(name)), name);
    // Characters above U+00FF cannot stand for single bytes, so such a name has nothing to put
    // back together.
    EXPECT_EQ(CloudFileModel::redecoded(name), name) << "already decoded CJK stays";
    // FF and FE never occur in UTF-8, so joining these bytes gives no valid text and the input is
    // returned as it came.
    const std::string invalid = asLatin1Characters("\xff\xfe");
    EXPECT_EQ(CloudFileModel::redecoded(invalid), invalid) << "bytes that are not UTF-8 stay";
    EXPECT_EQ(CloudFileModel::redecoded("plain.txt"), "plain.txt");
}

TEST(CloudNodeModelTest, ArchivedTreeReadsBackWithItsPagingAndMutableLists) {
    auto root = std::make_shared<CloudFoldModel>();
    const Dict rootKeys{{"FoldID", "r"}, {"FoldPath", "/r"}, {"FoldName", "根目录"}};
    root->initWithDic(&rootKeys);
    auto sub = std::make_shared<CloudFoldModel>();
    const Dict subKeys{{"FoldID", "s"}, {"FoldPath", "/r/s"}, {"FoldStyle", "2"}};
    sub->initWithDic(&subKeys);
    // A negative start number is a legal state and must keep its sign in the archive.
    sub->setAddBeginStartNum(-3);
    sub->setIsHaveEverLoadData(true);
    sub->setIsHaveMoreDataToLoad(false);
    sub->subFileArray().push_back(fileOf({{"FileID", "f"}, {"FileWebName", "歌.mp3"}, {"fileLocalThumbnailPath", "/t"}}));
    root->subFoldArray().push_back(sub);

    // Reading back uses the same key as writing.
    const auto bytes = KeyedArchiver::archivedDataWithRootObject(Value(root), "CloudModel_DropBoxDic");
    ASSERT_TRUE(bytes);
    const auto back = KeyedUnarchiver::unarchiveObjectWithData(*bytes, "CloudModel_DropBoxDic").objectAs<CloudFoldModel>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->foldNameString(), "根目录");
    ASSERT_EQ(back->subFoldArray().size(), 1u);
    // A reference to the node inside the tree, not a copy, which is why the file pushed below
    // shows up through it.
    const auto& readSub = *back->subFoldArray()[0];
    EXPECT_EQ(readSub.foldStyleString(), "2");
    EXPECT_EQ(readSub.addBeginStartNum(), -3);
    EXPECT_TRUE(readSub.isHaveEverLoadData());
    EXPECT_FALSE(readSub.isHaveMoreDataToLoad());
    ASSERT_EQ(readSub.subFileArray().size(), 1u);
    EXPECT_EQ(readSub.subFileArray()[0]->fileWebNameString(), "歌.mp3");
    // No kind was given for this file; 2 was derived from the mp3 suffix.
    EXPECT_EQ(readSub.subFileArray()[0]->fileStyleString(), "2");
    EXPECT_EQ(readSub.subFileArray()[0]->fileLocalThumbnailPath(), "/t");
    back->subFoldArray()[0]->subFileArray().push_back(fileOf({{"FileID", "g"}}));
    EXPECT_EQ(readSub.subFileArray().size(), 2u);
}

}  // namespace
