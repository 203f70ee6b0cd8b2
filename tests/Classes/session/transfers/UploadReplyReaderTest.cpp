/*
 * Checks how the server's upload replies turn into records, and how a reported position turns into
 * a byte count. Malformed input yields an empty result, never a guess: no value from heldBytes(),
 * null from parseContentTaskInfo() and an empty list from parseFileTaskInfo().
 */
#include "Classes/session/transfers/UploadReplyReader.h"

#include <gtest/gtest.h>

#include "platform/foundation/Array.h"

using namespace velora::app;

namespace {

TEST(UploadReplyReaderTest, HeldBytesMustBeAWholeNumberWithinTheFile) {
    struct Case {
        std::string pgs;
        std::optional<std::int64_t> held;
    };
    // The file size itself is still accepted: 4096 of 4096 passes and 4097 does not. The whole
    // text must be a number, so "12a" and " 12" are refused instead of being read as 12, and the
    // last case is too large for 64 bits.
    const Case cases[] = {{"0", 0},     {"1000", 1000}, {"4096", 4096}, {"4097", std::nullopt}, {"-1", std::nullopt},
                          {"", std::nullopt}, {"12a", std::nullopt}, {" 12", std::nullopt}, {"99999999999999999999", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(UploadReplyReader::heldBytes(c.pgs, 4096), c.held) << c.pgs;
}

TEST(UploadReplyReaderTest, RepliesWithoutTheirListsOrWithEntriesOfTheWrongKindReadAsEmpty) {
    EXPECT_FALSE(UploadReplyReader::parseContentTaskInfo(Dict::make({{"TransFerResultCode", "0"}, {"uploadTaskID", "t"}})));
    EXPECT_FALSE(UploadReplyReader::parseContentTaskInfo(nullptr));
    EXPECT_FALSE(UploadReplyReader::parseContentTaskInfo(Dict::make({{"TransferResultArray", "not a list"}})));
    // The list is there, but its entry is a number and not a dictionary, so no task comes out of
    // it.
    EXPECT_TRUE(UploadReplyReader::parseFileTaskInfo(Dict::make({{"TransferResultArray", Array::make({Value(3)})}})).empty());

    auto entry = Dict::make({{"contentID", "c1"}, {"contentName", "a.jpg"}, {"IsNeedUpload", 0}});
    auto info = UploadReplyReader::parseContentTaskInfo(Dict::make(
        {{"uploadTaskID", "t1"}, {"redirectionUrl", "http://u"}, {"TransferResultArray", Array::make({Value(entry)})}}));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->taskID(), "t1");
    EXPECT_EQ(info->contentInfos()[0]->contentName(), "a.jpg");
    EXPECT_EQ(info->contentInfos()[0]->isNeedUpload(), 0);

    // The position stays text in the parsed record; heldBytes() is what checks it against a file
    // size.
    auto file = Dict::make({{"fName", "a.jpg"}, {"pgs", "12"}, {"contentID", "c1"}});
    auto task = Dict::make({{"taskID", "t1"}, {"uploadURL", "http://u"}, {"UploadInfos", Array::make({Value(file)})}});
    auto tasks = UploadReplyReader::parseFileTaskInfo(Dict::make({{"TransferResultArray", Array::make({Value(task)})}}));
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0]->fileUploadInfos()[0]->pgs(), "12");
}

}  // namespace
