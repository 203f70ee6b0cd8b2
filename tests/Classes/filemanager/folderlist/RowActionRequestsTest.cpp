/*
 * Checks the parameters built for the actions on a row: making, renaming, deleting, starring and
 * sharing. Apart from sharing, a test builds them from the models in the tree, sends them through
 * the request queue under the matching style, waits, and then reads the service's store, so what
 * is checked is the effect on the service and not the form of the dictionary. The share parameters
 * are compared key by key without being sent.
 */
#include "Classes/filemanager/folderlist/RowActionRequests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Classes/cloudtree/CloudRequestStyles.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/Value.h"
#include "support/app/FileManagerLoopbackFixture.h"

namespace velora::app {
namespace {

using S = CloudRequestStyles;

// The folder "A" on the loopback service holds the folders "Old" and "Keep"
// and the files "a.txt", "b.txt" and "c.txt", listed into the tree: each
// request goes to the service as the folder list sends it.
class RowActionRequestsTest : public testsupport::FileManagerLoopbackFixture {
protected:
    std::string a, oldFolder, keptFolder, aText, bText, cText;

    void SetUp() override {
        FileManagerLoopbackFixture::SetUp();
        auto& disk = cloud->store();
        a = disk.createCatalog(disk.topCatalogID(), "A").value.catalogID;
        oldFolder = disk.createCatalog(a, "Old").value.catalogID;
        keptFolder = disk.createCatalog(a, "Keep").value.catalogID;
        aText = disk.addContent(a, "a.txt", Bytes{1}).value.contentID;
        bText = disk.addContent(a, "b.txt", Bytes{2}).value.contentID;
        cText = disk.addContent(a, "c.txt", Bytes{3}).value.contentID;
        // Listed last, since the builders take models from the tree and these must already hold
        // the entries created above.
        listTree({a});
    }

    void sendAndWait(const char* style, const DictRef& parameters) {
        // The queue only accepts the request here; idle() waits for it, so that the store can be
        // read as soon as this returns.
        queue.sendCloudMangerRequest(
            Dict::make({{CloudManagerRequest::kStyleKey, style}, {CloudManagerRequest::kParameterKey, parameters}}));
        idle();
    }
    // Looked up anew in the tree on each call, as a request may change what the tree holds. An
    // unknown id gives null, and the tests dereference the result, so the id must still be listed.
    CloudFoldModelRef subFolder(const std::string& id) {
        for (const auto& folder : folderOf(a)->subFoldArray()) {
            if (folder->foldIDString() == id) return folder;
        }
        return nullptr;
    }
    CloudFileModelRef file(const std::string& id) {
        for (const auto& listed : folderOf(a)->subFileArray()) {
            if (listed->fileIDString() == id) return listed;
        }
        return nullptr;
    }
    // The content must still exist on the service, as the lookup is dereferenced unchecked.
    std::vector<std::string> tagsOf(const std::string& id) { return cloud->store().content(id)->tags; }
};

TEST_F(RowActionRequestsTest, FoldersAreMadeRenamedAndDeleted) {
    sendAndWait(S::kCreateFold, RowActionRequests::createFolder(*folderOf(a), "New"));
    // "Old" and "Keep" were there, and "New" makes three.
    EXPECT_EQ(cloud->store().catalog(a)->childCatalogIDs.size(), 3u);

    sendAndWait(S::kRenameFold, RowActionRequests::renameFolder(*subFolder(keptFolder), "Kept"));
    EXPECT_EQ(cloud->store().catalog(keptFolder)->catalogName, "Kept");

    sendAndWait(S::kDelFold, RowActionRequests::deleteFolder(*subFolder(oldFolder)));
    EXPECT_FALSE(cloud->store().catalog(oldFolder).has_value());
    // The folder renamed just before is the neighbour that must outlive the deletion.
    EXPECT_TRUE(cloud->store().catalog(keptFolder).has_value());
}

TEST_F(RowActionRequestsTest, FilesAreDeletedOneOrTickedTogether) {
    sendAndWait(S::kDelFile, RowActionRequests::deleteFile(*file(aText)));
    EXPECT_FALSE(cloud->store().content(aText).has_value());
    EXPECT_TRUE(cloud->store().content(bText).has_value());

    FolderListSelection ticked;
    // A folder and a file are ticked together and go in one request under the file style; the
    // item's flag tells which kind each id is.
    ticked.tick(0, {true, oldFolder});
    ticked.tick(3, {false, cText});
    sendAndWait(S::kDelFile, RowActionRequests::deleteTicked(ticked));
    EXPECT_FALSE(cloud->store().catalog(oldFolder).has_value());
    EXPECT_FALSE(cloud->store().content(cText).has_value());
    // What was not ticked stays, both a folder and a file.
    EXPECT_TRUE(cloud->store().catalog(keptFolder).has_value());
    EXPECT_TRUE(cloud->store().content(bText).has_value());
}

// A rename keeps the file's tag; in the starred files' list a file without
// one is starred, since it is shown starred there.
TEST_F(RowActionRequestsTest, ARenameKeepsTheTagOrStarsInTheStarredList) {
    const struct {
        const char* tag;
        bool inStarredList;
        // Only an empty tag in the starred list gains the star. A file with a tag of its own keeps
        // just that one, in either list.
        std::vector<std::string> sent;
    } cases[] = {{"", false, {}}, {"", true, {"重要"}}, {"喜爱", false, {"喜爱"}}, {"喜爱", true, {"喜爱"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.tag << c.inStarredList);
        const auto listed = file(bText);
        // Set on the tree's model and not on the service, so a tag found on the service afterwards
        // came with the rename. It also replaces what was there: the second case leaves "重要", and
        // the third expects "喜爱" alone.
        listed->setFileTAGString(c.tag);
        // Each case gets a name of its own, such as "renamed0.txt" and then "renamed1.txt", so a
        // rename that did nothing cannot pass on the name left by the case before.
        const std::string name = std::string("renamed") + c.tag + (c.inStarredList ? "1" : "0") + ".txt";
        sendAndWait(S::kRenameFile, RowActionRequests::renameFile(*listed, name, c.inStarredList));
        EXPECT_EQ(cloud->store().content(bText)->contentName, name);
        EXPECT_EQ(tagsOf(bText), c.sent);
    }
}

TEST_F(RowActionRequestsTest, AStarIsSetAndTakenAwayUnderTheSameName) {
    sendAndWait(S::kSignFile, RowActionRequests::star(*file(bText), true));
    EXPECT_EQ(tagsOf(bText), (std::vector<std::string>{"重要"}));
    // The name is checked because starring a file must leave it as it was.
    EXPECT_EQ(cloud->store().content(bText)->contentName, "b.txt");
    sendAndWait(S::kSignFile, RowActionRequests::star(*file(bText), false));
    const auto tags = tagsOf(bText);
    // Only the star's own tag is counted, so the check does not depend on what else the list of
    // tags holds.
    EXPECT_EQ(std::count(tags.begin(), tags.end(), "重要"), 0);
}

// A folder's link is asked for by its directory id, a file's by its content
// id with its suffix as the type.
TEST(RowActionShareRequestsTest, FoldersAndFilesAreSharedByTheirOwnIds) {
    CloudFoldModel folder;
    folder.setFoldIDString("f1");
    folder.setFoldNameString("Photos");
    CloudFileModel file;
    file.setFileIDString("c1");
    file.setFileWebNameString("report.pdf");
    file.setFileSuffix("pdf");
    const struct {
        DictRef share;
        const char *idKey, *otherIdKey, *id, *name, *type;
    } cases[] = {
        {RowActionRequests::shareFolder(folder), "RequestDirectoryIdArray", "RequestContentIdArray", "f1", "Photos", "folder"},
        {RowActionRequests::shareFile(file), "RequestContentIdArray", "RequestDirectoryIdArray", "c1", "report.pdf", "pdf"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Even a single id travels inside an array.
        EXPECT_EQ(c.share->get(c.idKey), Value(Array::make({Value(c.id)})));
        // The key for the other kind must be absent altogether, or the request would name both a
        // folder and a file.
        EXPECT_FALSE(c.share->get(c.otherIdKey));
        EXPECT_EQ(c.share->get("RequestFileName").string(), c.name);
        EXPECT_EQ(c.share->get("RequestFileType").string(), c.type);
        EXPECT_EQ(c.share->get("RequestPubType").string(), "1");
    }
}

}  // namespace
}  // namespace velora::app
