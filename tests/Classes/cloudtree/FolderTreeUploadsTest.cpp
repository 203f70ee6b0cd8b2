#include "Classes/cloudtree/FolderTreeUploads.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <set>

#include "Classes/cloudtree/CloudRequestStyles.h"
#include "Classes/filemanager/folderlist/FolderListRows.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/transfers/TransferStateRestore.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/session/transfers/UploadTask.h"
#include "Classes/session/transfers/Uploader.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "support/app/FileManagerLoopbackFixture.h"
#include "support/transport/RetriedRequests.h"

namespace velora::app {
namespace {

using S = CloudRequestStyles;

class FolderTreeUploadsTest : public testsupport::FileManagerLoopbackFixture {
protected:
    std::shared_ptr<platform::net::ManualNetworkFlagsSource> network = platform::net::ManualNetworkFlagsSource::install();
    std::shared_ptr<Uploader> uploads;

    void SetUp() override {
        FileManagerLoopbackFixture::SetUp();
        AppContextManagement::shareAppContextManagement().setGuestUser("1");
        uploads = std::make_shared<Uploader>();
        uploads->reloadUploadData();
        uploads->setHooks(FolderTreeUploads::hooks());
    }
    void TearDown() override {
        uploads.reset();
        AppContextManagement::shareAppContextManagement().setGuestUser(std::nullopt);
        AppContextManagement::shareAppContextManagement().setDocCatalogID(std::nullopt);
        FileManagerLoopbackFixture::TearDown();
    }

    // A document request for the folder; the path of its file.
    std::string queueUpload(const std::string& name, const std::string& folderID) {
        const std::string path = folder / name;
        std::ofstream(path, std::ios::binary) << "uploaded";
        auto info = std::make_shared<UploadInfo>(*AppContextManagement::shareAppContextManagement().userID(),
                                                 std::nullopt, folderID, nullptr, TransferTypeDocument);
        info->addUploadConent(std::make_shared<UploadContentInfo>(path, name, ""));
        uploads->addUploadInfo(info);
        return path;
    }
    void upload(const std::string& name, const std::string& folderID) {
        const std::size_t finished = uploads->finishedTaskInfos().size();
        queueUpload(name, folderID);
        uploads->upload();
        ASSERT_TRUE(pumpUntil([&] { return uploads->finishedTaskInfos().size() > finished; }));
    }
    // A folder of 49 files, listed to its first page.
    std::string listedFolderOf49(const std::string& name) {
        auto& disk = cloud->store();
        const std::string id = disk.createCatalog(disk.topCatalogID(), name).value.catalogID;
        for (int i = 10; i < 59; ++i) disk.addContent(id, "f" + std::to_string(i) + ".txt", Bytes{1});
        run(S::kDropBoxStruct, {});
        run(S::kFoldStruct, {{"catalogID", id}});
        return id;
    }
    // As the file manager pages on: the list is put in order (which the tree
    // keeps) before each page is asked for.
    void pageToTheEnd(const std::string& folderID) {
        for (int page = 0; page < 5 && folderOf(folderID)->isHaveMoreDataToLoad(); ++page) {
            FolderListRows().hold(*tree.getAbsolutePathByFoldID(folderID));
            run(S::kGetMoreFoldStruct, {{"catalogID", folderID}});
        }
    }
    void expectEveryFileOnce(const std::string& folderID) {
        std::set<std::string> onDisk;
        for (const auto& content : cloud->store().list(folderID, 1, 0).value.contents) onDisk.insert(content.contentID);
        EXPECT_EQ(heldIDs(folderID), onDisk);
        EXPECT_EQ(folderOf(folderID)->subFileArray().size(), onDisk.size()) << "none twice";
        EXPECT_FALSE(folderOf(folderID)->isHaveMoreDataToLoad());
    }
    std::set<std::string> heldIDs(const std::string& folderID) {
        std::set<std::string> ids;
        for (const auto& file : folderOf(folderID)->subFileArray()) ids.insert(file->fileIDString());
        return ids;
    }
};

// Page one of 27 files, an upload into the folder, then the next page:
// every file is held once and no page is left to ask for, wherever the
// service lists the new file.
TEST_F(FolderTreeUploadsTest, AnUploadBetweenTwoPagesLosesNoEntry) {
    const struct {
        const char* where;
        const char* uploaded;
        std::optional<int> contentSortType;
    } cases[] = {{"listed last", "upload.bin", std::nullopt}, {"listed first", "0-upload.bin", 0}};
    auto& disk = cloud->store();
    run(S::kDropBoxStruct, {});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const std::string id = disk.createCatalog(disk.topCatalogID(), c.where).value.catalogID;
        for (int i = 10; i < 37; ++i) disk.addContent(id, "f" + std::to_string(i) + ".txt", Bytes{1});
        run(S::kDropBoxStruct, {});
        const auto listing = [&](const char* style) {
            if (c.contentSortType) run(style, {{"catalogID", id}, {"contentSortType", *c.contentSortType}});
            else run(style, {{"catalogID", id}});
        };
        listing(S::kFoldStruct);
        ASSERT_EQ(folderOf(id)->subFileArray().size(), 20u);
        ASSERT_TRUE(folderOf(id)->isHaveMoreDataToLoad());

        upload(c.uploaded, id);
        ASSERT_EQ(folderOf(id)->subFileArray().size(), 21u) << "the upload shows at once";
        listing(S::kGetMoreFoldStruct);

        std::set<std::string> onDisk;
        for (const auto& content : disk.list(id, 1, 0).value.contents) onDisk.insert(content.contentID);
        ASSERT_EQ(onDisk.size(), 28u);
        EXPECT_EQ(heldIDs(id), onDisk);
        EXPECT_EQ(folderOf(id)->subFileArray().size(), 28u) << "none twice";
        EXPECT_FALSE(folderOf(id)->isHaveMoreDataToLoad());
    }
}

// The folder listed to its first page is stored as the application goes to
// the background; an upload into it is cut midway and the process dies. The
// next life reads the tree and the queue back, the restore after sign-in
// resumes the upload, and paging on then holds each of the 50 files once.
TEST_F(FolderTreeUploadsTest, AnUploadResumedAfterARestartIsHeldOnceAsTheFolderPagesOn) {
    run(S::kDropBoxStruct, {});
    const std::string id = listedFolderOf49("paged");
    ASSERT_EQ(folderOf(id)->subFileArray().size(), 20u);
    tree.saveFiles();

    cloud->transferFaults().breakNextChunk(testserver::TransferFaults::Break::Close, 1000,
                                           testsupport::kDroppedAndRetried);
    const std::string path = folder / "large.bin";
    std::ofstream(path, std::ios::binary) << std::string(3 * Uploader::kChunkSize + 7, 'u');
    const std::string account = *AppContextManagement::shareAppContextManagement().userID();
    auto info = std::make_shared<UploadInfo>(account, std::nullopt, id, nullptr, TransferTypeDocument);
    info->addUploadConent(std::make_shared<UploadContentInfo>(path, "large.bin", ""));
    uploads->addUploadInfo(info);
    uploads->upload();
    ASSERT_TRUE(pumpUntil([&] { return uploads->uploadTasks().size() == 1 && uploads->uploadTasks()[0]->isPaused(); }));
    cloud->transferFaults().clear();
    ASSERT_TRUE(uploads->saveTaskInfo());

    tree.setDropBox(nullptr);
    uploads = std::make_shared<Uploader>();
    uploads->reloadUploadData();
    uploads->setHooks(FolderTreeUploads::hooks());
    TransferStateRestore(*uploads, Downloader::sharedDownloaderWithTarget(nullptr)).restore(account);
    ASSERT_TRUE(pumpUntil([&] { return uploads->uploadTasks().empty(); }));
    ASSERT_NE(fileIn(id, "large.bin"), nullptr) << "the upload shows at once";

    pageToTheEnd(id);
    ASSERT_EQ(cloud->store().list(id, 1, 0).value.contents.size(), 50u);
    expectEveryFileOnce(id);
}

// Wherever the finished upload falls among the pages of a folder read back
// from its store (its page sent and not yet answered, or between two), each
// file is held once when paging ends.
TEST_F(FolderTreeUploadsTest, AnUploadFinishingAtAnyMomentOfPagingIsHeldOnce) {
    enum Moment { BeforePaging, WhilePageTwoIsAsked, BetweenPages, WhilePageThreeIsAsked, AfterPaging };
    const struct {
        const char* what;
        Moment moment;
    } cases[] = {{"before paging", BeforePaging},
                 {"while page two is asked", WhilePageTwoIsAsked},
                 {"between pages", BetweenPages},
                 {"while page three is asked", WhilePageThreeIsAsked},
                 {"after paging", AfterPaging}};
    run(S::kDropBoxStruct, {});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string id = listedFolderOf49(c.what);
        tree.saveFiles();
        tree.setDropBox(nullptr);
        // On the server as the last chunk arrives; in the tree once the queue hears of it.
        const std::string uploadedID = cloud->store().addContent(id, "large.bin", Bytes{1}).value.contentID;
        const auto finishUpload = [&](Moment now) {
            if (now != c.moment) return;
            UploadTask task(folder / "large.bin", "large.bin", 1, "task", "", 0, nullptr, TransferTypeDocument);
            task.setParentCatalogID(id);
            task.setTaskContentID(uploadedID);
            FolderTreeUploads::hooks().addToFolderTree(task);
        };
        const auto askNextPage = [&] {
            FolderListRows().hold(*tree.getAbsolutePathByFoldID(id));
            queue.sendCloudMangerRequest(Dict::make({{CloudManagerRequest::kStyleKey, S::kGetMoreFoldStruct},
                                                     {CloudManagerRequest::kParameterKey, Dict::make({{"catalogID", id}})}}));
        };
        finishUpload(BeforePaging);
        askNextPage();
        finishUpload(WhilePageTwoIsAsked);
        idle();
        finishUpload(BetweenPages);
        askNextPage();
        finishUpload(WhilePageThreeIsAsked);
        idle();
        pageToTheEnd(id);
        finishUpload(AfterPaging);
        ASSERT_EQ(cloud->store().list(id, 1, 0).value.contents.size(), 50u);
        expectEveryFileOnce(id);
    }
}

// Uploads queued without network wait as deferred tasks and are registered
// in a row once it is back, as after a sign-in. A file put into a folder of
// the file manager lands there and shows there; one that names no folder
// goes to the folder of its type, and shows there.
TEST_F(FolderTreeUploadsTest, ADeferredUploadLandsAndShowsInTheFolderItNamedOrElseInItsTypesFolder) {
    auto& disk = cloud->store();
    auto& session = AppContextManagement::shareAppContextManagement();
    const std::string chosen = disk.createCatalog(disk.topCatalogID(), "chosen").value.catalogID;
    const std::string documents = disk.createCatalog(disk.topCatalogID(), "documents").value.catalogID;
    session.setDocCatalogID(documents);
    run(S::kDropBoxStruct, {});
    run(S::kFoldStruct, {{"catalogID", chosen}});
    run(S::kFoldStruct, {{"catalogID", documents}});

    const struct {
        const char* name;
        std::string namedFolder;
        std::string expectedFolder;
    } cases[] = {{"into-chosen.txt", chosen, chosen}, {"into-nothing.txt", "", documents}};
    network->setFlags(0);
    std::vector<std::string> paths;
    for (const auto& c : cases) paths.push_back(queueUpload(c.name, c.namedFolder));
    uploads->upload();
    ASSERT_EQ(uploads->offlineUploadInfo().size(), 2u);

    network->setFlags(platform::net::kReachabilityFlagReachable);
    uploads->beginOffLineTasksArray(paths, *session.userID());
    ASSERT_TRUE(pumpUntil([&] { return uploads->finishedTaskInfos().size() == 2; }));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto stored = disk.contentsNamed(c.name);
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].parentCatalogID, c.expectedFolder);
        const auto shown = fileIn(c.expectedFolder, c.name);
        ASSERT_NE(shown, nullptr) << "the tree shows it where it went";
        EXPECT_EQ(shown->fileIDString(), stored[0].contentID);
    }
}

// A file just uploaded opens as a listed one does: its entry has the kind
// the folder's listing gives it, a text file one the file manager opens.
TEST_F(FolderTreeUploadsTest, AnUploadedFileHasTheKindItsListingGives) {
    auto& disk = cloud->store();
    run(S::kDropBoxStruct, {});
    const std::string id = disk.createCatalog(disk.topCatalogID(), "kinds").value.catalogID;
    run(S::kDropBoxStruct, {});
    run(S::kFoldStruct, {{"catalogID", id}});
    const char* names[] = {"notes.txt", "Photo.JPG", "tone.mp3", "clip.mov", "book.epub", "sheet.xlsx",
                           "data.xyz", "no-extension"};
    std::map<std::string, std::string> uploadedKinds;
    for (const char* name : names) {
        upload(name, id);
        const auto file = fileIn(id, name);
        ASSERT_NE(file, nullptr) << name;
        uploadedKinds[name] = file->fileStyleString();
    }
    EXPECT_EQ(uploadedKinds["notes.txt"], "5") << "a document the file manager opens";

    run(S::kFoldStruct, {{"catalogID", id}});
    for (const char* name : names) {
        const auto listed = fileIn(id, name);
        ASSERT_NE(listed, nullptr) << name;
        EXPECT_EQ(uploadedKinds[name], listed->fileStyleString()) << name;
    }
}

}  // namespace
}  // namespace velora::app
