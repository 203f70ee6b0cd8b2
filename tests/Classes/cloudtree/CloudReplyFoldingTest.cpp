/*
 * Feeds hand-made replies to CloudReplyFolding and checks the folder tree it leaves in
 * CloudModelControl. A whole-tree reply sets up the folders, page replies then fill the folder
 * named by the posted catalogID, and edit replies change nodes already there. What the request
 * posted matters as much as the reply, since several edits come back empty. The last test covers
 * the texts and names that CloudRequestStyles gives for failed requests.
 */
#include "Classes/cloudtree/CloudReplyFolding.h"

#include <gtest/gtest.h>

#include "Classes/cloudtree/CloudRequestStyles.h"
#include "Classes/session/core/AppContextManagement.h"
#include "CloudClient/int/framework/ICloudProtocolUI.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/DateFormatter.h"

using namespace velora::app;
using S = velora::app::CloudRequestStyles;

namespace {

// The name falls back to the id, so tests spell out a name just where it matters.
DictRef catalog(const std::string& id, const std::string& name = "") {
    return Dict::make({{"catalogID", id}, {"catalogName", name.empty() ? id : name}, {"catalogLevel", "2"}});
}
// Carries no updateTime, so a file made from it has an empty update time.
DictRef content(const std::string& id) {
    return Dict::make({{"contentID", id}, {"contentName", id + ".jpg"}, {"contentType", 1}});
}
// One page of a folder, with both lists present even when they are empty.
DictRef listing(const std::vector<std::string>& folders, const std::vector<std::string>& files) {
    ArrayRef catalogs = Array::make(), contents = Array::make();
    for (const auto& id : folders) catalogs->push(Value(catalog(id)));
    for (const auto& id : files) contents->push(Value(content(id)));
    return Dict::make({{"catalogList", catalogs}, {"contentList", contents}});
}
// The whole-tree form of a folder: children are nested and there is no level and no file list.
DictRef node(const std::string& id, std::vector<DictRef> children = {}, const std::string& name = "") {
    ArrayRef list = Array::make();
    for (auto& child : children) list->push(Value(child));
    return Dict::make({{"catalogID", id}, {"catalogName", name.empty() ? id : name}, {"childNodeList", list}});
}
// Ids come in list order, so comparing the result checks the order as well as the members.
std::vector<std::string> subFolders(const CloudFoldModelRef& folder) {
    std::vector<std::string> ids;
    for (const auto& sub : folder->subFoldArray()) ids.push_back(sub->foldIDString());
    return ids;
}
std::vector<std::string> files(const CloudFoldModelRef& folder) {
    std::vector<std::string> ids;
    for (const auto& file : folder->subFileArray()) ids.push_back(file->fileIDString());
    return ids;
}

// Starts each test from /root/top with the subfolders A, B and C. The store is declared before the
// folding that is constructed with it, and posted plays the request parameters for a page of top.
class CloudReplyFoldingTest : public ::testing::Test {
protected:
    CloudModelControl store;
    CloudReplyFolding folding{store};
    const Dict posted{{"catalogID", "top"}};

    void SetUp() override {
        // The session is shared between tests, so a user ID left by another one is cleared first.
        AppContextManagement::shareAppContextManagement().setUserID(std::nullopt);
        folding.dealResponseDic(S::kDropBoxStruct, Dict(), *node("root", {node("top", {node("A"), node("B"), node("C")})}));
    }
    // Looked up by path on each call, because a reply may change or replace the tree in between.
    CloudFoldModelRef top() { return store.getFoldModelByFoldPath("/root/top"); }
};

TEST_F(CloudReplyFoldingTest, FirstPageKeepsKnownFoldersAndReplacesFiles) {
    folding.dealResponseDic(S::kFoldStruct, posted, *listing({"A", "B", "C"}, {"x", "y"}));
    folding.dealResponseDic(S::kFoldStruct, Dict{{"catalogID", "B"}}, *listing({}, {"inB"}));
    // B is listed again and keeps its node, with the file loaded into it; A and C go, D is new.
    // Files are not carried over: x and y give way to z.
    folding.dealResponseDic(S::kFoldStruct, posted, *listing({"B", "D"}, {"z"}));
    EXPECT_EQ(subFolders(top()), (std::vector<std::string>{"B", "D"}));
    EXPECT_EQ(files(top()), (std::vector<std::string>{"z"}));
    EXPECT_EQ(files(store.getFoldModelByFoldPath("/root/top/B")), (std::vector<std::string>{"inB"}));
    EXPECT_FALSE(top()->isHaveMoreDataToLoad());
    EXPECT_EQ(top()->addBeginStartNum(), 0);
    // The local name is the folder path, the file id, a plus sign and the file name.
    EXPECT_EQ(store.getFileModelByFildPath("/root/top/z")->fileLocalNameString(), "/root/top/z+z.jpg");
    EXPECT_EQ(store.getFileModelByFildPath("/root/top/z")->fileStyleString(), "1");

    // Folders and files count together towards a full page: 12 + 8 = 20 means there may be more,
    // while 12 + 7 = 19 ends the listing.
    std::vector<std::string> twelve, eight;
    for (int i = 0; i < 12; ++i) twelve.push_back("d" + std::to_string(i));
    for (int i = 0; i < 8; ++i) eight.push_back("f" + std::to_string(i));
    folding.dealResponseDic(S::kFoldStruct, posted, *listing(twelve, eight));
    EXPECT_TRUE(top()->isHaveMoreDataToLoad());
    eight.pop_back();
    folding.dealResponseDic(S::kFoldStruct, posted, *listing(twelve, eight));
    EXPECT_FALSE(top()->isHaveMoreDataToLoad());
}

TEST_F(CloudReplyFoldingTest, NextPageCountsRepeatedItems) {
    std::vector<std::string> first, second;
    for (int i = 0; i < 20; ++i) first.push_back("f" + std::to_string(i));
    // Starts two ids early, so f18 and f19 come twice: 20 + 20 entries give 38 files, and the
    // start number records the 2 repeats.
    for (int i = 18; i < 38; ++i) second.push_back("f" + std::to_string(i));
    folding.dealResponseDic(S::kFoldStruct, posted, *listing({}, first));
    folding.dealResponseDic(S::kGetMoreFoldStruct, posted, *listing({}, second));
    EXPECT_EQ(top()->subFileArray().size(), 38u);
    EXPECT_EQ(top()->addBeginStartNum(), 2);
    EXPECT_TRUE(top()->isHaveMoreDataToLoad());
}

// Pages of a large folder with repeated ids: each entry merges as in a small
// page, the folder's files are read into the id index once in all, and no date
// formatter is opened (both grew with every entry).
TEST_F(CloudReplyFoldingTest, LargePagesMergeInOnePassWithoutFormatters) {
    constexpr int kDistinct = 2900, kRepeated = 100;
    std::vector<std::string> folders, firstPage, nextPage, expected;
    for (int i = 0; i < 100; ++i) folders.push_back("d" + std::to_string(i));
    // 3000 entries for 2900 ids: the last hundred repeat f0 to f99. The next page starts at f2800,
    // so it brings 100 known ids and 400 new ones, 3300 in all.
    for (int i = 0; i < kDistinct + kRepeated; ++i) firstPage.push_back("f" + std::to_string(i % kDistinct));
    for (int i = kDistinct - 100; i < kDistinct + 400; ++i) nextPage.push_back("f" + std::to_string(i));
    for (int i = 0; i < kDistinct + 400; ++i) expected.push_back("f" + std::to_string(i));
    DictRef page = listing(folders, firstPage);
    const ArrayRef contents = page->get("contentList").array();
    // Marks just the second entries of f0 to f99. A repeat must therefore update the file already
    // merged: f5 ends up with this time, while f200, which came once, stays without one.
    for (int i = kDistinct; i < kDistinct + kRepeated; ++i) contents->get(i).dict()->set("updateTime", "20260101000000");

    // The counter is static, so it is compared with its value before the folding and not with
    // zero.
    const std::size_t formatters = velora::platform::DateFormatter::openedCount();
    folding.dealResponseDic(S::kFoldStruct, posted, *page);
    folding.dealResponseDic(S::kGetMoreFoldStruct, posted, *listing({}, nextPage));
    EXPECT_EQ(velora::platform::DateFormatter::openedCount(), formatters);
    // Read before the lists are taken below, which drops the index.
    EXPECT_LE(top()->fileIndex().nodesRead(), expected.size());
    EXPECT_EQ(subFolders(top()), folders);
    EXPECT_EQ(files(top()), expected);
    EXPECT_EQ(store.getFileModelByFildPath("/root/top/f5")->fileUpdateTime(), "20260101000000");
    EXPECT_EQ(store.getFileModelByFildPath("/root/top/f200")->fileUpdateTime(), "");
    // Counts the repeats of the next page alone; the hundred within the first page do not add to
    // it.
    EXPECT_EQ(top()->addBeginStartNum(), 100);
}

// A page built apart from the tree finds its folder again by path: the
// builder is left with the files the folder had, and a folder gone meanwhile
// takes nothing.
TEST_F(CloudReplyFoldingTest, APageBuiltApartAttachesToTheFolderAtItsPath) {
    folding.dealResponseDic(S::kFoldStruct, posted, *listing({"A"}, {"x"}));
    const auto page = listing({"A"}, {"y", "z", "y"});
    // Needs no store, just the page and the path its files will have. The repeated y is already
    // merged here.
    const auto built = CloudReplyFolding::filesOfPage(*page, "/root/top");
    folding.attachFirstPage("/root/top", *page, *built);
    EXPECT_EQ(files(top()), (std::vector<std::string>{"y", "z"}));
    // Lookup by path has to work for the attached files too, with local names built from the path
    // given above.
    EXPECT_EQ(store.getFileModelByFildPath("/root/top/z")->fileLocalNameString(), "/root/top/z+z.jpg");
    EXPECT_EQ(files(built), std::vector<std::string>{"x"});

    // No folder has this path, so w is dropped and the builder still holds x from the attachment
    // before.
    folding.attachFirstPage("/root/gone", *listing({}, {"w"}), *built);
    EXPECT_EQ(files(built), std::vector<std::string>{"x"});
    EXPECT_EQ(files(top()), (std::vector<std::string>{"y", "z"}));
}

TEST_F(CloudReplyFoldingTest, WholeTreeReconcilesWithTheTreeOnTheDevice) {
    folding.dealResponseDic(S::kFoldStruct, Dict{{"catalogID", "A"}}, *listing({"A1"}, {"a"}));
    // Compared with the device, A has a new name, B is missing and E is new. Whole-tree nodes list
    // no files, so their absence must not empty A.
    folding.dealResponseDic(S::kDropBoxStruct, Dict(),
                            *node("root", {node("top", {node("A", {node("A1")}, "改名"), node("C"), node("E")})}));
    EXPECT_EQ(subFolders(top()), (std::vector<std::string>{"A", "C", "E"}));
    const auto a = store.getFoldModelByFoldPath("/root/top/A");
    EXPECT_EQ(a->foldNameString(), "改名");
    EXPECT_EQ(files(a), (std::vector<std::string>{"a"})) << "keeps its listed files";
    // The nodes here carry no level, so 2 is the folding's own default; a bare CloudFoldModel
    // starts with 0.
    EXPECT_EQ(store.getFoldModelByFoldPath("/root/top/E")->foldStyleString(), "2");

    // The root id decides between merging and replacing: with other instead of root, nothing of
    // the old tree is kept.
    folding.dealResponseDic(S::kDropBoxStruct, Dict(), *node("other", {node("o1")}));
    EXPECT_EQ(store.getDropBox()->foldIDString(), "other") << "a reply of another root replaces the tree";
    EXPECT_EQ(store.getFirstFoldPath(), "/other/o1");
}

TEST_F(CloudReplyFoldingTest, TreesFoldToTheDepthBound) {
    DictRef deepest = node("n0");
    // Built from the inside out: n0 to n199 plus the root make 201 levels, and those beyond the
    // bound are cut off.
    for (int level = 1; level < 200; ++level) deepest = node("n" + std::to_string(level), {deepest});
    folding.dealResponseDic(S::kDropBoxStruct, Dict(), *node("deep", {deepest}));
    int depth = 0;
    for (auto folder = store.getDropBox(); !folder->subFoldArray().empty(); folder = folder->subFoldArray()[0]) ++depth;
    // The loop counts steps below the root, so one is added for the root's own level.
    EXPECT_EQ(depth + 1, CloudReplyFolding::kDeepestLevel);
}

TEST_F(CloudReplyFoldingTest, EditsApplyThePostedParameters) {
    folding.dealResponseDic(S::kFoldStruct, posted, *listing({"A", "B", "C"}, {"x", "y"}));
    // Creating takes the new folder and its parent from the reply, so nothing needs to be posted.
    // The numeric level 3 becomes the style 3.
    folding.dealResponseDic(S::kCreateFold, Dict(),
                            Dict{{"catalogInfo", Dict::make({{"catalogID", "N"}, {"parentCatalogID", "top"},
                                                             {"catalogName", "新"}, {"catalogLevel", 3}})}});
    EXPECT_EQ(store.getFoldModelByFoldPath("/root/top/N")->foldStyleString(), "3");
    // Renaming works the other way round: the reply is empty and the new name comes from the
    // posted parameters.
    folding.dealResponseDic(S::kRenameFold, Dict{{"catalogID", "N"}, {"catalogName", "新名"}}, Dict());
    EXPECT_EQ(store.getFoldModelByFoldPath("/root/top/N")->foldNameString(), "新名");
    // Signing can change the name along with the tags, and the local name has to follow, from
    // x+x.jpg to x+x2.jpg.
    folding.dealResponseDic(S::kSignFile,
                            Dict{{"ContentID", "x"}, {"RequestContentUpd_Name", "x2.jpg"},
                                 {"RequestContentUpd_TagList", Array::make({"重要"})}},
                            Dict());
    const auto x = store.getFileModelByFildPath("/root/top/x");
    EXPECT_EQ(x->fileTAGString(), "重要");
    EXPECT_EQ(x->fileLocalNameString(), "/root/top/x+x2.jpg");
    // The unknown id zz is passed over and does not stop the others from being deleted.
    folding.dealResponseDic(S::kDelFold, Dict{{"catalogIDList", Array::make({"A", "B", "C", "zz"})}}, Dict());
    EXPECT_EQ(subFolders(top()), (std::vector<std::string>{"N"}));
    // Moving changes the file's path as well, so a lookup by id now leads into N.
    folding.dealResponseDic(S::kMoveFileOrFold,
                            Dict{{"newCatalogID", "N"}, {"contentInfoList", Array::make({"y"})}}, Dict());
    EXPECT_EQ(store.getAbsolutePathByFileID("y"), "/root/top/N/y");
    // Signed files live in a folder of their own outside the tree, so they have no path and
    // repeated ids are not merged.
    folding.dealResponseDic(S::kGetSignFile, Dict(), *listing({}, {"s1", "s1"}));
    EXPECT_EQ(store.signFoldModel()->subFileArray().size(), 2u) << "repeats are kept";
    EXPECT_EQ(store.signFoldModel()->subFileArray()[0]->filePathString(), "");
}

TEST(CloudRequestStylesTest, ErrorTexts) {
    // The text depends on style and status together: 9156 reads differently for creating and
    // renaming, and 9513 for signing and renaming a file. A status without a text of its own falls
    // back to a general one, such as -100 for a move.
    const struct {
        const char* style;
        int status;
        const char* text;
    } cases[] = {
        {S::kCreateFold, 9156, "目录名称不合法，请重新输入"},
        {S::kRenameFold, 9156, "非法目录名称，请尝试其他名称"},
        {S::kFoldStruct, 200000503, "网络繁忙，请您稍后再试"},
        {S::kMoveFileOrFold, 200000503, "网络繁忙，请您稍后再试"},
        {S::kMoveFileOrFold, 9405, "已存在同名文件夹或文件"},
        {S::kMoveFileOrFold, -100, "移动失败"},
        {S::kDelFile, 9405, "操作失败!"},
        {S::kFoldStruct, 9406, "云端该文件夹不存在"},
        {S::kSignFile, 9513, "此云文件可能在云端存在多个，无法标星/取消标星"},
        {S::kRenameFile, 9513, "云端已存在该名字文件"},
        {S::kFoldStruct, velora::cloud::ICloudProtocolUI::kReplyTooLarge, "云端返回的内容过多，无法显示"},
        {S::kGetMoreFoldStruct, velora::cloud::ICloudProtocolUI::kReplyTooLarge, "云端返回的内容过多，无法显示"},
    };
    for (const auto& c : cases) EXPECT_EQ(S::errorText(c.style, c.status), c.text) << c.style << " " << c.status;
    // Status 0 yields no text at all, which callers must tell apart from an empty one.
    EXPECT_EQ(S::errorText(S::kCreateFold, 0), std::nullopt);
    // The name ends in GetSignFold although the style is kGetSignFile, so it cannot be guessed
    // from the constant.
    EXPECT_EQ(S::failName(S::kGetSignFile), "CloudManager_notification_fail_GetSignFold");
    EXPECT_EQ(S::typeOf("nonsense"), S::kUnknownStyle);
}

}  // namespace
