/*
 * Drives a CloudManagerRequest queue against a loopback cloud and compares three things after each
 * request: the folder tree, the notifications posted and the texts shown on the progress overlay.
 * A test changes the server through cloud->store(), offers a request dictionary to the queue,
 * pumps the run loop until the queue is idle, and then looks the result up in the tree. The
 * fixture's observer records the outcome names, the user info they carry and any overlay text.
 * Tests start with loadTree, because later requests work on folders the tree has to know already.
 * Session user, network flags, overlay and notification centre are shared state, so SetUp and
 * TearDown set and reset what the tests touch.
 */
#include "Classes/cloudtree/CloudManagerRequest.h"

#include <gtest/gtest.h>

#include "Classes/cloudtree/CloudRequestStyles.h"
#include "Classes/cloudtree/YBProgressShow.h"
#include "Classes/session/core/AppContextManagement.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "support/cloud/ClientLoopbackFixture.h"

using namespace velora::app;
using namespace velora::testsupport;
using S = velora::app::CloudRequestStyles;

namespace {

// The observer strips this prefix before recording, so expectations read "success_FoldStruct" and
// not the full notification name.
constexpr const char* kNotificationPrefix = "CloudManager_notification_";

// Without parameters the dictionary still holds an empty parameter dictionary, which is how the
// tests ask for a style's default, such as the listing of the first folder.
DictRef request(const char* style, std::initializer_list<Dict::Entry> parameters = {}) {
    return Dict::make({{CloudManagerRequest::kStyleKey, style},
                       {CloudManagerRequest::kParameterKey, Dict::make(parameters)}});
}

// Keeps the order of the folders, so comparing two results checks order as well as content.
std::vector<std::string> idsOf(const std::vector<CloudFoldModelRef>& folders) {
    std::vector<std::string> ids;
    for (const auto& folder : folders) ids.push_back(folder->foldIDString());
    return ids;
}

// notifications and carried grow together, one entry for each notification with the prefix, so
// their last entries belong to the same outcome. shown grows only when a text was on the overlay
// and can be shorter. The tree is declared before the queue that works on it, so it is destroyed
// after it.
class CloudManagerRequestTest : public ClientLoopbackFixture {
protected:
    std::shared_ptr<ManualNetworkFlagsSource> network = ManualNetworkFlagsSource::install();
    CloudModelControl tree;
    std::unique_ptr<CloudManagerRequest> queue;
    std::vector<std::string> notifications;
    std::vector<DictRef> carried;
    std::vector<std::string> shown;

    // The same overlay serves one test after another, which is why SetUp empties its label before
    // the observer starts to read it.
    static ProgressHUD& overlay() { return *YBProgressShow::defaultProgress().progressHUD(); }

    void SetUp() override {
        // The base fixture goes first, since the next lines read its folder and its cloud.
        ClientLoopbackFixture::SetUp();
        Paths::setDataDirectory(folder.path().string());
        AppContextManagement::shareAppContextManagement().setUserID(cloud->account().mobileNumber());
        // System folders are recognised by IDs that begin with this string, so it has to match the
        // server's user ID for the photo folder to count as one.
        AppContextManagement::shareAppContextManagement().setLogOutIDString(cloud->store().userID());
        queue = std::make_unique<CloudManagerRequest>(tree);
        overlay().setLabelText("");
        NotificationCenter::defaultCenter().addObserver(this, "", nullptr, [this](const Notification& note) {
            if (!note.name.starts_with(kNotificationPrefix)) return;
            // A failure's text reaches the shared overlay before the queue posts.
            if (const auto text = overlay().labelText(); !text.empty()) shown.push_back(text);
            // Emptying the label ties a text to one outcome. Otherwise a success after a failure
            // would record the old text a second time.
            overlay().setLabelText("");
            notifications.push_back(note.name.substr(std::string(kNotificationPrefix).size()));
            carried.push_back(note.userInfo);
        });
    }
    void TearDown() override {
        // The handler captures this fixture, so it has to be gone before the members it writes to
        // are destroyed.
        NotificationCenter::defaultCenter().removeObserver(this);
        // The queue goes while the tree, the session values and the loopback cloud are still
        // there.
        queue.reset();
        AppContextManagement::shareAppContextManagement().setUserID(std::nullopt);
        AppContextManagement::shareAppContextManagement().setLogOutIDString(std::nullopt);
        ClientLoopbackFixture::TearDown();
    }

    // Offers the request and waits until the queue is idle again.
    std::string run(const DictRef& offered) {
        // Counted before the offer, because a refused request posts its failure inside
        // sendCloudMangerRequest. A count taken afterwards would include it, and the wait would
        // run out.
        const std::size_t before = notifications.size();
        queue->sendCloudMangerRequest(offered);
        // Both conditions are needed: a notification alone does not show that the queue is ready
        // for the next offer. On a timeout the test goes on and an older name or an empty string
        // is returned, so callers compare the name.
        EXPECT_TRUE(pumpUntil([&] { return notifications.size() > before && !queue->isLoading(); }));
        return notifications.empty() ? std::string() : notifications.back();
    }
    // Read from the server and not from the tree, so it can be used before anything is loaded.
    std::string top() { return cloud->store().topCatalogID(); }
    // Goes from ID to path to model. The result is null when the tree does not hold the ID, which
    // tests use to show that a folder is gone.
    CloudFoldModelRef treeFolder(const std::string& id) {
        const auto path = tree.getAbsolutePathByFoldID(id);
        return path ? tree.getFoldModelByFoldPath(*path) : nullptr;
    }
    // The structure comes first, so that the listing finds the folder it belongs to. A failed
    // ASSERT here leaves this helper only, and the calling test carries on.
    void loadTree() {
        ASSERT_EQ(run(request(S::kDropBoxStruct)), "success_CloudDropBoxStruct");
        ASSERT_EQ(run(request(S::kFoldStruct)), "success_FoldStruct");
    }
};

// Follows the paging by numbers. The first page holds 5 folders and 15 files, 20 entries. After
// one more folder the next 20 entries begin with a file already listed, so 15 + 19 = 34 files. The
// last page brings the remaining 6, which makes 40.
TEST_F(CloudManagerRequestTest, WholeTreeThenPagesWithAnEntryAddedBetween) {
    loadTree();
    EXPECT_EQ(tree.getDropBox()->foldIDString(), cloud->store().rootCatalogID());
    EXPECT_EQ(tree.getFirstFoldID(), top());
    const auto photos = treeFolder(cloud->store().systemCatalogID("00019700101000000061"));
    ASSERT_TRUE(photos);
    EXPECT_EQ(photos->foldIsSystemFold(), "1");

    auto& disk = cloud->store();
    // Changes made on the store bypass the queue, so the tree learns of them only from the
    // requests that follow.
    const std::string big = disk.createCatalog(top(), "大文件夹").value.catalogID;
    for (int i = 0; i < 5; ++i) disk.createCatalog(big, "sub" + std::to_string(i));
    for (int i = 0; i < 40; ++i) disk.addContent(big, "f" + std::to_string(i) + ".txt", Bytes{1, 2, 3});
    // The structure is fetched again to give the new folder a node. Without it the listing below
    // would have no folder to fill.
    ASSERT_EQ(run(request(S::kDropBoxStruct)), "success_CloudDropBoxStruct");
    ASSERT_EQ(run(request(S::kFoldStruct, {{"catalogID", big}})), "success_FoldStruct");
    const auto folder = treeFolder(big);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->subFoldArray().size(), 5u);
    EXPECT_EQ(folder->subFileArray().size(), 15u);
    EXPECT_TRUE(folder->isHaveMoreDataToLoad());

    // The folder is added between two pages on purpose: a next page counted from the old positions
    // returns the last known file again.
    disk.createCatalog(big, "later");  // a folder: it pushes every file one place on
    ASSERT_EQ(run(request(S::kGetMoreFoldStruct, {{"catalogID", big}})), "success_GetMoreFoldStruct");
    EXPECT_EQ(folder->subFileArray().size(), 34u);
    EXPECT_EQ(folder->addBeginStartNum(), 1) << "one returned file was known";
    ASSERT_EQ(run(request(S::kGetMoreFoldStruct, {{"catalogID", big}})), "success_GetMoreFoldStruct");
    EXPECT_EQ(folder->subFileArray().size(), 40u);
    EXPECT_FALSE(folder->isHaveMoreDataToLoad());
    // The array and the set both hold 40, so no ID occurs twice. The array's size alone would not
    // tell a repeated file from a new one.
    std::set<std::string> ids;
    for (const auto& file : folder->subFileArray()) ids.insert(file->fileIDString());
    EXPECT_EQ(ids.size(), 40u) << "no file twice";
}

// A control character in a name, which XML cannot carry, costs neither the
// tree nor the listing: every entry shows, the character as U+FFFD.
TEST_F(CloudManagerRequestTest, ANameWithAControlCharacterLeavesTheListingWhole) {
    loadTree();
    auto& disk = cloud->store();
    const std::string odd = disk.createCatalog(top(), "odd\x02").value.catalogID;
    // A hexadecimal escape runs on as long as hexadecimal digits follow. The dot ends \x01 here; a
    // letter from a to f in its place would become part of the character.
    for (const char* name : {"a.txt", "b\x01.txt", "c.txt"}) disk.addContent(odd, name, Bytes{1});
    ASSERT_EQ(run(request(S::kDropBoxStruct)), "success_CloudDropBoxStruct");
    ASSERT_TRUE(treeFolder(odd));
    EXPECT_EQ(treeFolder(odd)->foldNameString(), "odd\uFFFD");
    ASSERT_EQ(run(request(S::kFoldStruct, {{"catalogID", odd}})), "success_FoldStruct");
    std::vector<std::string> names;
    for (const auto& file : treeFolder(odd)->subFileArray()) names.push_back(file->fileWebNameString());
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b\uFFFD.txt", "c.txt"}));
    EXPECT_TRUE(shown.empty());
}

// One folder and one file go through the edits in turn, each step building on the one before: the
// folder is created, renamed, given the file and deleted last. After the edits the tree, the
// server's store or both are checked.
TEST_F(CloudManagerRequestTest, EditsChangeTheTreeBeforeTheirNotifications) {
    loadTree();
    const std::string content = cloud->store().addContent(top(), "note.txt", Bytes{7}).value.contentID;
    ASSERT_EQ(run(request(S::kFoldStruct)), "success_FoldStruct");

    std::vector<std::size_t> sizesSeen;
    // Measures the tree from inside the notification. Looking after run returns would not show
    // whether the change came before the posting or after it. The vector's address serves as the
    // observer's identity for the removal below.
    NotificationCenter::defaultCenter().addObserver(&sizesSeen, "CloudManager_notification_success_CreateFold", nullptr,
                                                    [&](const Notification&) {
                                                        sizesSeen.push_back(treeFolder(top())->subFoldArray().size());
                                                    });
    const std::size_t before = treeFolder(top())->subFoldArray().size();
    ASSERT_EQ(run(request(S::kCreateFold, {{"parentCatalogID", top()}, {"newcatalogName", "新建"}})),
              "success_CreateFold");
    NotificationCenter::defaultCenter().removeObserver(&sizesSeen);
    EXPECT_EQ(sizesSeen, std::vector<std::size_t>{before + 1}) << "observers find the tree changed";
    // A created folder is appended, so the last one is the new one. The pointer is kept for the
    // steps below.
    const auto created = treeFolder(top())->subFoldArray().back();
    EXPECT_EQ(created->foldNameString(), "新建");

    ASSERT_EQ(run(request(S::kRenameFold, {{"catalogID", created->foldIDString()}, {"catalogName", "改名"}})),
              "success_RenameFold");
    // Read through the pointer taken before the rename, so this also shows that the existing node
    // is changed and not replaced.
    EXPECT_EQ(created->foldNameString(), "改名");
    EXPECT_EQ(cloud->store().catalog(created->foldIDString())->catalogName, "改名");

    ASSERT_EQ(run(request(S::kSignFile, {{"ContentID", content}, {"RequestContentUpd_Name", "note.txt"},
                                         {"RequestContentUpd_TagList", Array::make({"重要"})}})),
              "success_SignFile");
    // A success carries the request it answers as its user info, so an observer can tell what was
    // asked.
    ASSERT_TRUE(carried.back());
    EXPECT_EQ(carried.back()->get(CloudManagerRequest::kStyleKey).string(), S::kSignFile);
    EXPECT_EQ(tree.getFileModelByFildPath(*tree.getAbsolutePathByFileID(content))->fileTAGString(), "重要");
    // The outcome of this style is named GetSignFold, which differs from the constant's own name.
    // Observers have to listen for the posted name.
    EXPECT_EQ(run(request(S::kGetSignFile)), "success_GetSignFold");
    // The file was tagged with another word, yet after this request the sign folder still holds
    // exactly that one file.
    EXPECT_EQ(run(request(S::kGetSignFile, {{"tag", "喜爱"}})), "success_GetSignFold");
    ASSERT_TRUE(tree.signFoldModel());
    ASSERT_EQ(tree.signFoldModel()->subFileArray().size(), 1u);
    EXPECT_EQ(tree.signFoldModel()->subFileArray()[0]->fileIDString(), content);

    ASSERT_EQ(run(request(S::kMoveFileOrFold, {{"newCatalogID", created->foldIDString()},
                                               {"contentInfoList", Array::make({content})}})),
              "success_MoveFileOrFold");
    // Paths are made of IDs, not of names: the new path is the folder's path, a slash and the
    // content ID. The rename above therefore left the folder's path usable.
    EXPECT_EQ(tree.getAbsolutePathByFileID(content), created->foldPathString() + "/" + content);
    EXPECT_EQ(cloud->store().content(content)->parentCatalogID, created->foldIDString());

    ASSERT_EQ(run(request(S::kDelFile, {{"contentIDList", Array::make({content})}})), "success_DelFile");
    EXPECT_EQ(tree.getAbsolutePathByFileID(content), std::nullopt);
    // The deleted file can no longer be found in the tree, so the parameters carried along are
    // what tells an observer which one it was.
    EXPECT_EQ(carried.back()->get(CloudManagerRequest::kParameterKey)["contentIDList"][std::size_t(0)].string(),
              content);
    ASSERT_EQ(run(request(S::kDelFold, {{"catalogIDList", Array::make({created->foldIDString()})}})),
              "success_DelFold");
    EXPECT_EQ(treeFolder(created->foldIDString()), nullptr);
    EXPECT_FALSE(cloud->store().catalog(created->foldIDString()));
    EXPECT_TRUE(shown.empty());
}

// The first request goes out at once and the other two wait, hence a waiting count of 2. Order
// matters here: folder "a" exists only on the server until the first reply brings it into the
// tree, and the listing and the rename need it there.
TEST_F(CloudManagerRequestTest, ThreeOfferedAtOnceGoOutOneAtATime) {
    loadTree();
    // Drops the two outcomes of loadTree, so that the wait for exactly three counts this test's
    // requests only.
    notifications.clear();
    const std::string a = cloud->store().createCatalog(top(), "a").value.catalogID;
    queue->sendCloudMangerRequest(request(S::kDropBoxStruct));
    queue->sendCloudMangerRequest(request(S::kFoldStruct, {{"catalogID", a}}));
    queue->sendCloudMangerRequest(request(S::kRenameFold, {{"catalogID", a}, {"catalogName", "b"}}));
    EXPECT_EQ(queue->waitingCount(), 2u);
    ASSERT_TRUE(pumpUntil([&] { return notifications.size() == 3 && !queue->isLoading(); }));
    EXPECT_EQ(notifications, (std::vector<std::string>{"success_CloudDropBoxStruct", "success_FoldStruct",
                                                       "success_RenameFold"}));
    EXPECT_EQ(treeFolder(a)->foldNameString(), "b");
}

TEST_F(CloudManagerRequestTest, ServerChangesAreReconciledAndTheTreeIsSaved) {
    loadTree();
    auto& disk = cloud->store();
    const std::string kept = disk.createCatalog(top(), "kept").value.catalogID;
    const std::string gone = disk.createCatalog(top(), "gone").value.catalogID;
    disk.createCatalog(gone, "inside");
    ASSERT_EQ(run(request(S::kDropBoxStruct)), "success_CloudDropBoxStruct");
    // Gives the folder one listed file, so that the later structure reply has something it could
    // wrongly wipe out.
    disk.addContent(kept, "k.txt", Bytes{1});
    ASSERT_EQ(run(request(S::kFoldStruct, {{"catalogID", kept}})), "success_FoldStruct");

    // Both changes happen on the server alone. The next structure reply has to rename one node and
    // take the other out together with its subfolder.
    disk.renameCatalog(kept, "renamed");
    disk.remove({}, {gone});
    ASSERT_EQ(run(request(S::kDropBoxStruct)), "success_CloudDropBoxStruct");
    EXPECT_EQ(treeFolder(kept)->foldNameString(), "renamed");
    EXPECT_EQ(treeFolder(kept)->subFileArray().size(), 1u) << "keeps its listed files";
    EXPECT_EQ(treeFolder(gone), nullptr);

    tree.saveFiles();
    // A new CloudModelControl reads the saved archive of the current user while it is constructed,
    // so the tree compared here comes from disk.
    CloudModelControl reopened;
    ASSERT_TRUE(reopened.getDropBox());
    EXPECT_EQ(idsOf(reopened.getFoldModelByFoldPath(*reopened.getFirstFoldPath())->subFoldArray()),
              idsOf(treeFolder(top())->subFoldArray()));
}

// Prepares the clashes first: "a" and "b" lie side by side in the top folder, "a" holds two files,
// and a second "b" lies inside "a", so that moving it up meets the first.
TEST_F(CloudManagerRequestTest, FailuresShowTheServiceText) {
    loadTree();
    auto& disk = cloud->store();
    const std::string a = disk.createCatalog(top(), "a").value.catalogID;
    disk.createCatalog(top(), "b");
    const std::string f = disk.addContent(a, "f.txt", Bytes{1}).value.contentID;
    disk.addContent(a, "g.txt", Bytes{1});
    const std::string nested = disk.createCatalog(a, "b").value.catalogID;
    std::string deep = a;
    // Counting the top folder as level 1 and "a" as level 2, the loop makes levels 3 to 10. A
    // folder created in the last one would be the eleventh level, one more than the text allows.
    for (int level = 3; level <= 10; ++level) deep = disk.createCatalog(deep, "d").value.catalogID;
    ASSERT_EQ(run(request(S::kDropBoxStruct)), "success_CloudDropBoxStruct");

    // One row is a request, the outcome it should post and the text it should show. Several rows
    // share an outcome and differ in text, so the text has to follow the reason for the failure
    // and not just the style.
    const struct {
        DictRef offered;
        const char* outcome;
        const char* text;
    } cases[] = {
        {request(S::kFoldStruct, {{"catalogID", "missing"}}), "fail_FoldStruct", "云端该文件夹不存在"},
        {request(S::kCreateFold, {{"parentCatalogID", top()}, {"newcatalogName", "a"}}), "fail_CreateFold",
         "云端已存在该名字文件夹"},
        {request(S::kCreateFold, {{"parentCatalogID", deep}, {"newcatalogName", "x"}}), "fail_CreateFold",
         "目录层数不能超过10层"},
        {request(S::kCreateFold, {{"parentCatalogID", top()}, {"newcatalogName", "a:b"}}), "fail_CreateFold",
         "目录名称不合法，请重新输入"},
        {request(S::kRenameFold, {{"catalogID", a}, {"catalogName", "b"}}), "fail_RenameFold",
         "云端已存在该名字文件夹"},
        {request(S::kRenameFold, {{"catalogID", a}, {"catalogName", "a|b"}}), "fail_RenameFold",
         "目录名称不合法，请重新输入"},
        {request(S::kRenameFile, {{"ContentID", f}, {"RequestContentUpd_Name", "x?.txt"}}), "fail_RenameFile",
         "非法文件名称，请尝试其他名称"},
        {request(S::kRenameFile, {{"ContentID", f}, {"RequestContentUpd_Name", "g.txt"}}), "fail_RenameFile",
         "云端已存在该名字文件"},
        {request(S::kMoveFileOrFold, {{"newCatalogID", top()}, {"catalogInfoList", Array::make({nested})}}),
         "fail_MoveFileOrFold", "已存在同名文件夹或文件"},
    };
    for (const auto& c : cases) {
        // Cleared for each row, so the comparison also fails if a request shows two texts or none.
        shown.clear();
        EXPECT_EQ(run(c.offered), c.outcome) << c.text;
        EXPECT_EQ(shown, std::vector<std::string>{c.text});
    }

    // The same style failed above with a text about equal names. A busy server gives another one,
    // so the reply decides the text.
    cloud->setBusyNext(1);
    shown.clear();
    EXPECT_EQ(run(request(S::kMoveFileOrFold, {{"newCatalogID", a}, {"contentInfoList", Array::make({f})}})),
              "fail_MoveFileOrFold");
    EXPECT_EQ(shown, std::vector<std::string>{"网络繁忙，请您稍后再试"});
}

TEST_F(CloudManagerRequestTest, OfflineRefusalsAndForeignListings) {
    loadTree();
    // No reachability flag is set, so requests are refused on the spot. The expectations below
    // therefore hold without pumping the run loop, and the queue is not left loading.
    network->setFlags(0);
    shown.clear();
    notifications.clear();
    queue->sendCloudMangerRequest(request(S::kFoldStruct));
    queue->sendCloudMangerRequest(request(S::kMoveFileOrFold));
    EXPECT_EQ(notifications, (std::vector<std::string>{"fail_FoldStruct", "fail_MoveFileOrFold"}));
    // The refusal text depends on the style: a move has a text of its own.
    EXPECT_EQ(shown, (std::vector<std::string>{"操作失败!", "移动失败"}));
    EXPECT_FALSE(queue->isLoading());
    network->setFlags(kReachabilityFlagReachable);

    // Another component lists the photo folder through the same request type.
    const std::string photos = cloud->store().systemCatalogID("00019700101000000061");
    notifications.clear();
    queue->sendCloudMangerRequest(request(S::kFoldStruct));
    // The reply is handed in directly while the queue waits for the top folder. Type and result
    // equal those of the queue's own listing in ALargeFirstPageIsBuiltWhileTheMainLoopServes, so
    // the parent ID is what marks it as foreign.
    queue->handleResponse(Dict::make({{"parentCatalogID", photos}, {"catalogList", Array::make()}}), 2001, 0);
    EXPECT_TRUE(queue->isLoading()) << "still waiting for its own reply";
    EXPECT_TRUE(notifications.empty());
    ASSERT_TRUE(pumpUntil([&] { return !queue->isLoading(); }));
    EXPECT_EQ(notifications, std::vector<std::string>{"success_FoldStruct"});
    // The foreign reply had an empty folder list. Had it been taken for the queue's own, the count
    // would not match the server's.
    EXPECT_EQ(treeFolder(top())->subFoldArray().size(), cloud->store().list(top(), 1, 0).value.catalogs.size())
        << "the queue's own listing was folded";

    notifications.clear();
    // The network is reachable again, so the failure comes from the missing parameter. It too is
    // posted before the call returns, without a wait.
    queue->sendCloudMangerRequest(request(S::kRenameFile, {{"RequestContentUpd_Name", "x"}}));
    EXPECT_EQ(notifications, std::vector<std::string>{"fail_RenameFile"}) << "no ContentID";
}

// A first page too large to build at once leaves the main run loop serving:
// work posted to it when the reply came runs before the page is attached and
// its success posted.
TEST_F(CloudManagerRequestTest, ALargeFirstPageIsBuiltWhileTheMainLoopServes) {
    loadTree();
    notifications.clear();
    ArrayRef contents = Array::make();
    // The comparison includes the limit, so the page has one entry more than may be built at once.
    // The last ID is f1000, which makes 1001 entries.
    for (std::size_t i = 0; i <= CloudReplyFolding::kLargestPageBuiltAtOnce; ++i) {
        const std::string id = "f" + std::to_string(i);
        contents->push(Value(Dict::make({{"contentID", id}, {"contentName", id + ".jpg"}})));
    }
    queue->sendCloudMangerRequest(request(S::kFoldStruct));
    queue->handleResponse(Dict::make({{"parentCatalogID", top()}, {"contentList", contents}}), 2001, 0);
    // Empty until the posted work has run, which keeps "not served yet" apart from "served and saw
    // 0 outcomes".
    std::optional<std::size_t> postedWhenServed;
    // Posted after the reply was handed in. If the page were built inside handleResponse, the
    // success would be out already and this would record 1.
    RunLoop::main().post([&] { postedWhenServed = notifications.size(); });
    ASSERT_TRUE(pumpUntil([&] { return postedWhenServed && !queue->isLoading(); }));
    EXPECT_EQ(postedWhenServed, 0u);
    EXPECT_EQ(notifications, std::vector<std::string>{"success_FoldStruct"});
    const auto folder = treeFolder(top());
    ASSERT_EQ(folder->subFileArray().size(), contents->size());
    EXPECT_EQ(folder->subFileArray().back()->filePathString(), folder->foldPathString() + "/f1000");
}

// The first request is already on its way when the user changes, and it still completes. The
// second is waiting and is dropped without any notification, not even a failure, so nobody should
// count on an outcome for each offer.
TEST_F(CloudManagerRequestTest, WaitingRequestsOfAnotherUserAreDropped) {
    loadTree();
    notifications.clear();
    queue->sendCloudMangerRequest(request(S::kDropBoxStruct));
    queue->sendCloudMangerRequest(request(S::kFoldStruct));
    AppContextManagement::shareAppContextManagement().setUserID("13900000000");
    // An idle queue alone is not enough for this wait; the completed request's outcome has to have
    // arrived too.
    ASSERT_TRUE(pumpUntil([&] { return !queue->isLoading() && !notifications.empty(); }));
    EXPECT_EQ(notifications, std::vector<std::string>{"success_CloudDropBoxStruct"});
    EXPECT_EQ(queue->waitingCount(), 0u);
}

}  // namespace
