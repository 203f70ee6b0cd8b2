/*
 * Runs the photo browser's data source against a loopback cloud: tests seed files in the server's
 * store, list them with a posted request, build records from the reply, and then show, delete or
 * export them. Replies arrive later, so the tests check the immediate state first and then pump
 * until a visible effect appears. The session, configuration, progress overlay, notification
 * center and download queue are shared objects that outlive a test. Set-up therefore prepares them
 * before each test, and tear-down clears the session, the cloud tree, the observer and finished
 * downloads.
 */
#include "Classes/photos/browser/CiWebImageDataSource.h"

#include <gtest/gtest.h>

#include "CloudClient/int/framework/Config.h"
#include "Classes/cloudtree/CloudModelControl.h"
#include "Classes/cloudtree/YBProgressShow.h"
#include "Classes/photos/browser/LocalPhotoFolders.h"
#include "Classes/photos/browser/PbPhotoView.h"
#include "Classes/photos/browser/PbThumbView.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/content/ContentModel.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "support/cloud/ClientLoopbackFixture.h"
#include "support/graphics/TestPictures.h"
#include "support/ui/VisibleAlerts.h"
#include "testserver/CloudAddresses.h"

using namespace velora::app;
using namespace velora::testsupport;
using Record = CiWebImageDataSource::Record;

namespace {

class CiWebImageDataSourceTest : public ClientLoopbackFixture {
protected:
    std::shared_ptr<ManualNetworkFlagsSource> network = ManualNetworkFlagsSource::install();
    AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    FileManager& files = FileManager::defaultManager();
    // Declared before the manager that is created from it: members are destroyed in reverse order,
    // so the fixture lets go of its manager before the cache.
    std::unique_ptr<CiImageCache> cache;
    CiWebImageManagerRef manager;
    std::string photos;
    // The label of this shared overlay is how the delete tests learn that the server has answered.
    static ProgressHUD& overlay() { return *YBProgressShow::defaultProgress().progressHUD(); }
    // One entry for each delete notification, so an empty list means that none was posted.
    std::vector<std::string> deleteStatuses;

    void SetUp() override {
        // The base set-up comes first because the lines below use its folder and its cloud.
        ClientLoopbackFixture::SetUp();
        ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
        Paths::setDataDirectory(folder / "data");
        cache = std::make_unique<CiImageCache>(folder / "ImageCache");
        manager = CiWebImageManager::create(*cache);
        session.setUserID(number());
        Config::getInstance().setStrMobileNumber(number());
        photos = cloud->store().systemCatalogID("00019700101000000061");
        // The delete tests wait for this label to become non-empty. Text left by an earlier test
        // would end their wait before the reply.
        overlay().setLabelText("");
        // The notification's sender is a pointer to the status text. The callback copies the text,
        // so the pointer need not outlive the call.
        NotificationCenter::defaultCenter().addObserver(
            this, CiWebImageDataSource::kDeletePhotoNotification, nullptr,
            [this](const Notification& note) { deleteStatuses.push_back(*static_cast<const std::string*>(note.sender)); });
    }
    void TearDown() override {
        // The callback captures this fixture, so it has to be unregistered before the fixture is
        // destroyed.
        NotificationCenter::defaultCenter().removeObserver(this);
        takeOutFinishedPhotoTasks();
        CloudModelControl::defaultCloudModelControl().setDropBox(nullptr);
        session.setUserID(std::nullopt);
        session.setOnline(std::nullopt);
        dismissVisibleAlerts();
        ClientLoopbackFixture::TearDown();
        Paths::setDataDirectory("");
    }

    // As the application delegate does once a photo is in the library: the
    // queue holds a finished photo as running until then, and would start
    // no later download.
    static void takeOutFinishedPhotoTasks() {
        Downloader& downloader = Downloader::sharedDownloaderWithTarget(nullptr);
        const auto tasks = downloader.downloadTaskInfos();
        for (const auto& task : tasks) {
            if (task->isFinished()) downloader.removeDownloadTask(task);
        }
    }
    std::string number() { return cloud->account().mobileNumber(); }
    static Bytes jpeg(int width, int height) { return *JpegCodec::encode(TestPictures::photoLike(width, height), 0.9); }
    // Puts the file straight into the server's store, without a client request, and returns the
    // content ID that the store assigned. The other helpers and the tests find the photo again by
    // that ID.
    std::string seed(const std::string& name, const Bytes& bytes) {
        return cloud->store().addContent(photos, name, bytes).value.contentID;
    }
    // Goes through a real request and the real reply parsing, so call it after seeding: a photo
    // added later is missing from the list.
    ArrayRef photoList() {
        const Reply reply = post(Dict::make({{"contentType", 1}, {"startNumber", 1}, {"endNumber", 50}}), 3003);
        return ContentModel::modelsOfReply(reply.dict);
    }
    // The type decides the shape of the records, not what is listed: the request asks for photos
    // whatever the type.
    std::shared_ptr<CiWebImageDataSource> source(int type = CiWebImageDataSource::kPhotoType) {
        return CiWebImageDataSource::initWithArr(photoList(), type, manager.get());
    }
    // A page as the pager builds it for the index.
    std::shared_ptr<PbPhotoView> pageFor(CiWebImageDataSource& source, int index) {
        // The small URL and the name are set on the page before the data source fills it, and both
        // come from the same record as the index.
        auto page = PbPhotoView::initWithFrame({{0, 0}, {984, 768}}, manager.get());
        const Record& record = source.getImagesArray()[static_cast<std::size_t>(index)];
        page->setSmallURL(record[1]);
        page->setBigThumbName(record[4]);
        source.imageAtIndexPhotoViewWithDefalutImage(index, *page, nullptr);
        return page;
    }
    // Counts small thumbnails and big pictures alike, as both are fetched under this prefix.
    std::size_t thumbnailGets() { return requestsTo(CloudAddresses::kThumbnailPrefix).size(); }
    // Joins title and message of the newest alert with a slash, so one comparison covers both, as
    // in "消息/图片下载完成". Without an alert the result is empty.
    static std::string alertMessage() {
        const auto alerts = UIAlertView::visibleAlerts();
        return alerts.empty() ? std::string() : alerts.back()->title() + "/" + alerts.back()->message();
    }
};

// The other tests index into records by the positions pinned here: 0 is the big URL, 1 the small
// URL, 2 the content ID and 4 the name, which is stored encoded.
TEST_F(CiWebImageDataSourceTest, PhotoRecordsCarryEightTextsAndVideoRecordsTwo) {
    const std::string id = seed("海边.JPG", jpeg(40, 30));
    const auto photoSource = source();
    ASSERT_EQ(photoSource->numberOfPhotos(), 1);
    const Record& record = photoSource->getImagesArray()[0];
    const auto content = cloud->store().content(id);
    ASSERT_EQ(record.size(), 8u);
    EXPECT_NE(record[0].find("size=big"), std::string::npos);
    EXPECT_NE(record[1].find("size=small"), std::string::npos);
    EXPECT_EQ(record[2], id);
    EXPECT_EQ(record[3], std::to_string(content->bytes->size()));
    EXPECT_EQ(ContentModel::redecodedName(record[4]), "海边.JPG");
    EXPECT_EQ(record[7], "JPG");

    // The same photo read as a video yields two texts, and both are the big URL.
    const auto videos = source(CiWebImageDataSource::kVideoType);
    EXPECT_EQ(videos->getImagesArray()[0], (Record{record[0], record[0]}));
    // Type 2 is neither photos nor videos, so the listed photo yields no record at all.
    EXPECT_EQ(source(2)->numberOfPhotos(), 0);

    // A model with nothing but an ID still gives eight texts. Missing values become empty ones, so
    // the fixed positions stay valid.
    auto model = std::make_shared<ContentModel>();
    model->setContentID("bare");
    const auto bare = CiWebImageDataSource::initWithArr(Array::make({Value(model)}), 1, manager.get());
    EXPECT_EQ(bare->getImagesArray()[0], (Record{"", "", "bare", "", "", "", "", ""}));
}

TEST_F(CiWebImageDataSourceTest, TheGridLoadsTheThumbnailWithItsPlaceholder) {
    seed("a.jpg", jpeg(400, 300));
    const auto photoSource = source();
    auto thumb = std::make_shared<PbThumbView>(CGRect{}, manager.get());
    photoSource->thumbImageAtIndexThumbView(0, *thumb);
    EXPECT_EQ(thumb->requestString(), photoSource->getImagesArray()[0][1]);
    ASSERT_TRUE(thumb->thumbImage()) << "photoDef";
    const UIImageRef placeholder = thumb->thumbImage();
    // The placeholder is there at once; a different image object means that the download has
    // replaced it.
    ASSERT_TRUE(pumpUntil([&] { return thumb->thumbImage() != placeholder; }));
    // The seeded photo is 400 wide, so a width of at most 160 shows that the thumbnail was loaded
    // and not the original.
    EXPECT_LE(thumb->thumbImage()->size().width, 160);
}

// Takes one photo through each case: a file on the device, a thumbnail in the cache, and neither.
// The first image of each page is checked right after the page is built, before pumping lets the
// big picture replace it.
TEST_F(CiWebImageDataSourceTest, ThePagerPrefersTheLocalBigThumbnailThenTheCachedThumbnail) {
    const std::string onDevice = seed("local.jpg", jpeg(300, 200));
    seed("cached.jpg", jpeg(300, 200));
    seed("bare.jpg", jpeg(300, 200));
    const auto photoSource = source();
    const auto& records = photoSource->getImagesArray();
    // Looks photos up by name, so the test does not depend on the order in which the server lists
    // them.
    auto indexOf = [&](const std::string& name) {
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (records[i][4] == name) return static_cast<int>(i);
        }
        return -1;
    };

    const Record& local = records[static_cast<std::size_t>(indexOf("local.jpg"))];
    ASSERT_EQ(local[2], onDevice);
    const auto thumbnailPath = CiWebImageDataSource::bigThumbnailPath(local, "local.jpg");
    ASSERT_TRUE(thumbnailPath);
    ASSERT_TRUE(files.createDirectory(*LocalPhotoFolders::syncDirThumbnail(), true));
    // The file is 64 wide while the server's picture is 300 wide, so the width checked below tells
    // which of the two is shown.
    ASSERT_TRUE(files.writeAtomically(*thumbnailPath, jpeg(64, 48)));
    auto localPage = pageFor(*photoSource, indexOf("local.jpg"));
    ASSERT_TRUE(localPage->image());
    EXPECT_EQ(localPage->image()->size().width, 64);
    EXPECT_FALSE(localPage->viewWithTag(PbPhotoView::kSpinnerTag));

    const Record& cached = records[static_cast<std::size_t>(indexOf("cached.jpg"))];
    auto thumb = std::make_shared<PbThumbView>(CGRect{}, manager.get());
    // Loading the small URL into a grid view first puts the thumbnail into the cache that the page
    // shares through the manager.
    thumb->setImageWithURL(Url::parse(cached[1]));
    ASSERT_TRUE(pumpUntil([&] { return thumb->thumbImage() != nullptr; }));
    auto cachedPage = pageFor(*photoSource, indexOf("cached.jpg"));
    // Compares the image objects themselves: the page shows the cached thumbnail while its spinner
    // marks the big picture as still loading.
    EXPECT_EQ(cachedPage->image(), thumb->thumbImage());
    EXPECT_TRUE(cachedPage->viewWithTag(PbPhotoView::kSpinnerTag));

    auto barePage = pageFor(*photoSource, indexOf("bare.jpg"));
    ASSERT_TRUE(barePage->image());
    EXPECT_EQ(barePage->image()->name(), CiWebImageDataSource::kBigPlaceholderImage);

    ASSERT_TRUE(pumpUntil([&] {
        return !cachedPage->viewWithTag(PbPhotoView::kSpinnerTag) && !barePage->viewWithTag(PbPhotoView::kSpinnerTag);
    }));
    EXPECT_EQ(barePage->image()->size().width, 300);
    // The sum is 1 small thumbnail for cached.jpg, plus 1 big picture each for cached.jpg and
    // bare.jpg, plus 0 for local.jpg.
    EXPECT_EQ(thumbnailGets(), 3u) << "one thumbnail and two big pictures; none for the local one";
}

TEST_F(CiWebImageDataSourceTest, DeleteRemovesThePhotoOnTheServerAndInTheTree) {
    const std::string id = seed("a.jpg", jpeg(40, 30));
    auto root = std::make_shared<CloudFoldModel>();
    const Dict rootKeys{{"FoldID", "root"}, {"FoldPath", "/root"}};
    root->initWithDic(&rootKeys);
    // The node carries the photo's content ID as its FileID, which links the tree entry to the
    // deleted photo.
    auto node = std::make_shared<CloudFileModel>();
    node->initWithDic(Dict{{"FileID", id}, {"FilePath", "/root/" + id}});
    root->subFileArray().push_back(node);
    CloudModelControl::defaultCloudModelControl().setDropBox(root);

    const auto photoSource = source();
    photoSource->deleteImageAtIndex(0);
    EXPECT_EQ(photoSource->numberOfPhotos(), 0) << "at once, before the reply";
    EXPECT_EQ(photoSource->deletePicturesContentIDArray(), std::vector<std::string>{id});
    ASSERT_TRUE(pumpUntil([&] { return !overlay().labelText().empty(); }));
    EXPECT_EQ(overlay().labelText(), CiWebImageDataSource::kDeleteSucceededText);
    // The status "0" goes with the success text; the refused delete in the next test posts no
    // status.
    EXPECT_EQ(deleteStatuses, std::vector<std::string>{"0"});
    EXPECT_FALSE(cloud->store().content(id));
    EXPECT_TRUE(root->subFileArray().empty());
}

// A refused delete puts the record back where it stood, so that the pager's
// pages still match the records.
TEST_F(CiWebImageDataSourceTest, ARefusedDeleteSaysSoKeepsTheRecordAndOfflineNothingIsSent) {
    seed("a.jpg", jpeg(40, 30));
    seed("b.jpg", jpeg(40, 30));
    seed("c.jpg", jpeg(40, 30));
    const auto photoSource = source();
    // A copy, so the removal and the return of the record cannot change what the end result is
    // compared with.
    const auto before = photoSource->getImagesArray();
    const std::string gone = before[1][2];
    // Removing the photo directly in the store makes the client's own delete fail. It is the
    // middle one of three, so a record put back at the front or the end would break the comparison
    // below.
    ASSERT_EQ(cloud->store().remove({gone}, {}), CloudStore::kOK);
    photoSource->deleteImageAtIndex(1);
    EXPECT_EQ(photoSource->numberOfPhotos(), 2) << "at once, before the reply";
    ASSERT_TRUE(pumpUntil([&] { return !overlay().labelText().empty(); }));
    EXPECT_EQ(overlay().labelText(), CiWebImageDataSource::kDeleteFailedText);
    EXPECT_TRUE(deleteStatuses.empty());
    EXPECT_EQ(photoSource->getImagesArray(), before);

    // With the session offline the record is not even taken out for a moment: the count stays 3
    // and no request is added.
    session.setOnline("0");
    const std::size_t posted = requestsTo("/").size();
    photoSource->deleteImageAtIndex(0);
    EXPECT_EQ(photoSource->numberOfPhotos(), 3);
    EXPECT_EQ(requestsTo("/").size(), posted);
}

TEST_F(CiWebImageDataSourceTest, ExportDownloadsTheServersBytesIntoTheSyncFolder) {
    const Bytes bytes = jpeg(500, 400);
    const std::string id = seed("Photo.JPG", bytes);
    const auto photoSource = source();
    ASSERT_TRUE(files.createDirectory(*LocalPhotoFolders::syncDir(), true));
    photoSource->exportImageAtIndex(0);
    const auto saved = CiWebImageDataSource::downloadPath(photoSource->getImagesArray()[0]);
    ASSERT_TRUE(saved);
    // The saved file is named after the content ID, not the photo's name, and the extension is in
    // lower case: "Photo.JPG" becomes the ID plus ".jpg".
    EXPECT_EQ(*saved, *LocalPhotoFolders::syncDir() + "/" + id + ".jpg");
    ASSERT_TRUE(pumpUntil([] { return !UIAlertView::visibleAlerts().empty(); }));
    EXPECT_EQ(alertMessage(), "消息/图片下载完成");
    // Equal bytes mean that the full picture arrived as stored, neither scaled down nor encoded
    // again.
    EXPECT_EQ(files.contentsAtPath(*saved), bytes);
}

// Only while the file it was uploaded from is there: otherwise the photo is
// downloaded, so that no finished record names a missing file.
TEST_F(CiWebImageDataSourceTest, APhotoUploadedFromThisDeviceIsRecordedWithoutATransfer) {
    const std::string id = seed("a.jpg", jpeg(40, 30));
    TestPictures::writeFile(folder / "a.jpg", jpeg(40, 30));
    // This record ties the content ID and the account's number to the file on the device, which
    // lets the export skip the download.
    session.localPhotoURLArr().append(LocalPhotoRecord{ManagedObjectID{}, number(), id, "assets-library://a", folder / "a.jpg"});
    const auto photoSource = source();
    const std::size_t posted = requestsTo("/").size();
    Downloader& downloader = Downloader::sharedDownloaderWithTarget(nullptr);
    // The queue is shared and may already hold tasks, so the checks below compare with these
    // counts and not with zero.
    const std::size_t finished = downloader.finishedTaskCount();
    const std::size_t tasks = downloader.taskCount();
    photoSource->exportImageAtIndex(0);
    EXPECT_EQ(alertMessage(), "消息/图片下载完成");
    ASSERT_EQ(downloader.finishedTaskCount(), finished + 1);
    // The new entry comes first in the finished list and names the original file, not a copy in
    // the sync folder.
    EXPECT_EQ(downloader.finishedTaskInfos()[0]->saveFilePath(), folder / "a.jpg");
    EXPECT_EQ(downloader.taskCount(), tasks);
    EXPECT_EQ(requestsTo("/").size(), posted);

    std::filesystem::remove(folder / "a.jpg");
    dismissVisibleAlerts();
    photoSource->exportImageAtIndex(0);
    EXPECT_EQ(downloader.finishedTaskCount(), finished + 1);
    // The photo may be waiting as download info or already have become a task, so either one
    // counts as queued.
    EXPECT_TRUE(downloader.downloadInfoForContentID(id) || downloader.taskFromContentID(id)) << "queued instead";
    // The shared queue outlives the test: what it took must not download into a later one.
    downloader.removeDownloadInfo(id);
    downloader.deleteDownloadTask(id);
}

TEST_F(CiWebImageDataSourceTest, AVideoListAnswersTheGridButHasNoActions) {
    const std::string id = seed("clip.mp4", Bytes(1000, 7));
    // Asks for content type 3, as the shared list helper requests type 1.
    const auto list = ContentModel::modelsOfReply(
        post(Dict::make({{"contentType", 3}, {"startNumber", 1}, {"endNumber", 50}}), 3003).dict);
    const auto videos = CiWebImageDataSource::initWithArr(list, CiWebImageDataSource::kVideoType, manager.get());
    ASSERT_EQ(videos->numberOfPhotos(), 1);
    const Record& record = videos->getImagesArray()[0];
    EXPECT_EQ(record, (Record{record[0], record[0]}));
    auto thumb = std::make_shared<PbThumbView>(CGRect{}, manager.get());
    videos->thumbImageAtIndexThumbView(0, *thumb);
    EXPECT_EQ(thumb->requestString(), record[0]);

    // The thumbnail asked for above may still arrive during the calls below. Subtracting those
    // requests leaves the ones that a delete or an export would add.
    const std::size_t posted = requestsTo("/").size() - thumbnailGets();
    const std::size_t alerts = UIAlertView::visibleAlerts().size();
    // A video record holds its URL twice and no content ID, so neither action has anything to name
    // to the server. Both leave the list, the store and the alerts as they were.
    videos->deleteImageAtIndex(0);
    videos->exportImageAtIndex(0);
    EXPECT_EQ(videos->numberOfPhotos(), 1);
    EXPECT_TRUE(cloud->store().content(id));
    EXPECT_EQ(UIAlertView::visibleAlerts().size(), alerts);
    EXPECT_EQ(requestsTo("/").size() - thumbnailGets(), posted);
}

}  // namespace
