/*
 * Checks how the rows of a folder list are made from the tree: folders before files, newest first,
 * with one more section when a next page can be asked for. The fixture fills a folder on the
 * loopback service, lists it into the tree and stamps the entries by hand, so the expected order
 * does not hang on when they were created. The tests set up the models or the network flags first,
 * then call hold(), and read the rows last.
 */
#include "Classes/filemanager/folderlist/FolderListRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/cloudtree/CloudModelControl.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "support/app/FileManagerLoopbackFixture.h"

namespace velora::app {
namespace {

// The top folder holds "A"; A holds the folders "Old" and "New" and the
// files "a.txt", "b.txt" and "c.txt", stamped newest "b.txt", then "c.txt".
class FolderListRowsTest : public testsupport::FileManagerLoopbackFixture {
protected:
    std::shared_ptr<platform::net::ManualNetworkFlagsSource> network = platform::net::ManualNetworkFlagsSource::install();
    FolderListRows rows;
    std::string a, aPath;

    void SetUp() override {
        FileManagerLoopbackFixture::SetUp();
        auto& disk = cloud->store();
        a = disk.createCatalog(disk.topCatalogID(), "A").value.catalogID;
        const std::string newFolder = disk.createCatalog(a, "New").value.catalogID;
        disk.createCatalog(a, "Old");
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) disk.addContent(a, name, Bytes{1});
        listTree({a});
        // The stamps are put on the tree's models, so this has to follow listTree(), which brings
        // the entries into the tree.
        for (const auto& sub : folderOf(a)->subFoldArray()) {
            sub->setFoldUpdateTimeString(sub->foldIDString() == newFolder ? "20130101000000" : "20120101000000");
        }
        for (const auto& file : folderOf(a)->subFileArray()) {
            const std::string& name = file->fileWebNameString();
            // Newest first gives b (03), c (02), a (01), which is neither the order of the names
            // nor the order of creation, so an unsorted list would not pass.
            file->setFileUpdateTime(name == "b.txt" ? "20130101000003" : name == "c.txt" ? "20130101000002" : "20130101000001");
        }
        aPath = *tree.getAbsolutePathByFoldID(a);
    }

    // Each section is asked for both a folder and a file; one that answered with both, or with
    // neither, would change the list of names and fail the comparison.
    std::vector<std::string> shown() const {
        std::vector<std::string> names;
        for (int section = 0; section < rows.itemCount(); ++section) {
            if (const auto folder = rows.folderAt(section)) names.push_back(folder->foldNameString());
            if (const auto file = rows.fileAt(section)) names.push_back(file->fileWebNameString());
        }
        return names;
    }
};

TEST_F(FolderListRowsTest, FoldersComeFirstThenFilesEachNewestFirstAndTheTreeKeepsTheOrder) {
    rows.hold(aPath);
    ASSERT_EQ(rows.folder(), folderOf(a));
    EXPECT_EQ(rows.folderID(), a);
    EXPECT_EQ(shown(), (std::vector<std::string>{"New", "Old", "b.txt", "c.txt", "a.txt"}));
    EXPECT_EQ(folderOf(a)->subFileArray().front()->fileWebNameString(), "b.txt");
    // With five items these are sections -1 and 5, the first ones past either end: both lookups
    // answer null there.
    for (const int outside : {-1, rows.itemCount()}) {
        EXPECT_EQ(rows.folderAt(outside), nullptr);
        EXPECT_EQ(rows.fileAt(outside), nullptr);
    }

    // A path that leads nowhere also drops the folder held before, so no old rows stay behind.
    rows.hold("/no/such/folder");
    EXPECT_EQ(rows.folder(), nullptr);
    EXPECT_EQ(rows.folderID(), "");
    EXPECT_EQ(rows.sectionCount(), 0);
}

TEST_F(FolderListRowsTest, TheMoreRowShowsWhileMoreCanBeAskedFor) {
    const struct {
        bool more, online;
        // Two folders and three files make 5 sections; the sixth is the "more" row, which needs
        // both flags.
        int sections;
    } cases[] = {{true, true, 6}, {true, false, 5}, {false, true, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.more << c.online);
        network->setFlags(c.online ? std::uint32_t{platform::net::kReachabilityFlagReachable} : 0);
        folderOf(a)->setIsHaveMoreDataToLoad(c.more);
        rows.hold(aPath);
        EXPECT_EQ(rows.sectionCount(), c.sections);
    }
}

// The starred files come without a folder id: a repeat is dropped, and no
// "more" row asks for a next page.
TEST_F(FolderListRowsTest, AnEmptyPathHoldsTheStarredFiles) {
    auto starred = std::make_shared<CloudFoldModel>();
    starred->setIsHaveMoreDataToLoad(true);
    starred->subFileArray() = folderOf(a)->subFileArray();
    // The first file is now listed twice, four entries in all, of which three are to be counted.
    starred->subFileArray().push_back(folderOf(a)->subFileArray().front());
    tree.setSignFoldModelFinish(starred);
    rows.hold("");
    EXPECT_EQ(rows.folder(), starred);
    EXPECT_EQ(rows.fileCount(), 3);
    EXPECT_EQ(rows.sectionCount(), 3);
    tree.setSignFoldModelFinish(nullptr);
}

}  // namespace
}  // namespace velora::app
