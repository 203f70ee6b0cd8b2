/*
 * Checks how the starred files are gathered from two lists and then shown. request() empties the
 * gathered files and sends two requests; replied() is called for each list that comes back, and
 * the second call copies the gathered files into the shown model and starts the count again. The
 * text after a star request depends only on the kind set last.
 */
#include "Classes/filemanager/folderlist/StarredLists.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Classes/cloudtree/CloudFoldModel.h"
#include "support/app/FileManagerLoopbackFixture.h"

namespace velora::app {
namespace {

TEST(StarredListsTextTest, OnlyAStarRequestSaysItStarred) {
    StarredLists lists;
    EXPECT_STREQ(lists.starredText(), "取消标星成功") << "before any request";
    lists.setRequestKind(StarredLists::kStar);
    EXPECT_STREQ(lists.starredText(), "标星成功");
    // A kind other than kStar gives the same text as no request at all.
    lists.setRequestKind(2);
    EXPECT_STREQ(lists.starredText(), "取消标星成功");
    EXPECT_EQ(lists.requestKind(), 2);
}

// The tree's gathered starred files and the shown ones, set by each test.
class StarredListsTest : public testsupport::FileManagerLoopbackFixture {
protected:
    StarredLists lists;
    CloudFoldModelRef gathered = std::make_shared<CloudFoldModel>();
    CloudFoldModelRef shown = std::make_shared<CloudFoldModel>();

    void SetUp() override {
        FileManagerLoopbackFixture::SetUp();
        // Two separate models, so a test can see when the files pass from the gathered one to the
        // shown one.
        tree.setSignFoldModel(gathered);
        tree.setSignFoldModelFinish(shown);
    }
    void TearDown() override {
        tree.setSignFoldModel(nullptr);
        tree.setSignFoldModelFinish(nullptr);
        FileManagerLoopbackFixture::TearDown();
    }
    static CloudFileModelRef file(const std::string& id) {
        auto made = std::make_shared<CloudFileModel>();
        made->setFileIDString(id);
        return made;
    }
};

TEST_F(StarredListsTest, TheSecondListBackShowsTheGatheredFilesAndStartsAgain) {
    gathered->appendFile(file("one"));
    gathered->appendFile(file("two"));
    EXPECT_FALSE(lists.replied());
    EXPECT_EQ(lists.replies(), 1);
    EXPECT_TRUE(shown->subFileArray().empty()) << "one list is not enough";
    EXPECT_TRUE(lists.replied());
    // The count returns to zero within the call that fills the shown files.
    EXPECT_EQ(lists.replies(), 0);
    ASSERT_EQ(shown->subFileArray().size(), 2u);
    EXPECT_EQ(shown->subFileArray()[1]->fileIDString(), "two");

    EXPECT_FALSE(lists.replied());
    // One list was back already; without the restart the next reply would be the second and answer
    // true.
    lists.restart();
    EXPECT_EQ(lists.replies(), 0);
    EXPECT_FALSE(lists.replied()) << "a restarted count needs both lists again";
}

TEST_F(StarredListsTest, ARequestEmptiesTheGatheredFilesAndAsksForBothLists) {
    gathered->appendFile(file("old"));
    const std::size_t before = requestsTo(testserver::CloudService::kDevAppPrefix).size();
    lists.request();
    // The list may be empty or hold newly gathered files by now; only the old entry must be gone.
    EXPECT_TRUE(gathered->subFileArray().empty() || gathered->subFileArray()[0]->fileIDString() != "old");
    idle();
    // Counted as a difference, since the fixture may have sent requests of its own before.
    EXPECT_EQ(requestsTo(testserver::CloudService::kDevAppPrefix).size(), before + 2);
}

}  // namespace
}  // namespace velora::app
