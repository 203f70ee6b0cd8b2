/*
 * Connects the shared request queue and the shared folder tree to a signed-in loopback account.
 * Requests go through run, which sends one and then waits in idle, so the tree can be read as soon
 * as run returns. listTree fills the tree, and folderOf and fileIn look things up in it, so
 * listing has to come first. The download helpers ask the shared Downloader instead. Queue, tree
 * and session outlive a test, which is why SetUp and TearDown both empty the tree.
 */
#include "support/app/FileManagerLoopbackFixture.h"

#include <filesystem>
#include <fstream>

#include "Classes/cloudtree/CloudRequestStyles.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/transfers/Downloader.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/ResourceBundle.h"
#include "support/ui_testing/ClockedPump.h"

namespace velora::testsupport {

using app::AppContextManagement;
using S = app::CloudRequestStyles;

void FileManagerLoopbackFixture::SetUp() {
    ClientLoopbackFixture::SetUp();
    platform::ui::ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
    Paths::setDataDirectory(folder.path().string());
    // The session takes the account's mobile number as its user id and the store's user id as its
    // log-out id; TearDown clears both.
    AppContextManagement::shareAppContextManagement().setUserID(cloud->account().mobileNumber());
    AppContextManagement::shareAppContextManagement().setLogOutIDString(cloud->store().userID());
    tree.setDropBox(nullptr);
}

void FileManagerLoopbackFixture::TearDown() {
    tree.setDropBox(nullptr);
    AppContextManagement::shareAppContextManagement().setUserID(std::nullopt);
    AppContextManagement::shareAppContextManagement().setLogOutIDString(std::nullopt);
    ClientLoopbackFixture::TearDown();
}

void FileManagerLoopbackFixture::run(const char* style, std::initializer_list<Dict::Entry> parameters) {
    queue.sendCloudMangerRequest(Dict::make({{app::CloudManagerRequest::kStyleKey, style},
                                             {app::CloudManagerRequest::kParameterKey, Dict::make(parameters)}}));
    idle();
}

void FileManagerLoopbackFixture::idle() {
    // Both conditions are checked because a request may still be waiting at a moment when none is
    // loading.
    ASSERT_TRUE(pumpUntil([this] { return !queue.isLoading() && queue.waitingCount() == 0; }));
}

app::CloudFoldModelRef FileManagerLoopbackFixture::folderOf(const std::string& id) {
    // An id the tree has no path for is looked up with an empty path.
    return tree.getFoldModelByFoldPath(tree.getAbsolutePathByFoldID(id).value_or(""));
}

void FileManagerLoopbackFixture::listTree(std::initializer_list<std::string> folders) {
    // The order matters: the disk first, then its top folder, then the next page of that folder,
    // and only then the folders asked for. Each run ends before the next begins.
    run(S::kDropBoxStruct, {});
    run(S::kFoldStruct, {});
    // The system folders fill the first page.
    run(S::kGetMoreFoldStruct, {{"catalogID", cloud->store().topCatalogID()}});
    for (const auto& listed : folders) run(S::kFoldStruct, {{"catalogID", listed}});
}

app::CloudFileModelRef FileManagerLoopbackFixture::fileIn(const std::string& folderID, const std::string& name) {
    // The folder must already be in the tree, as its pointer is used unchecked. If two files share
    // the name, the first is returned.
    for (const auto& file : folderOf(folderID)->subFileArray()) {
        if (file->fileWebNameString() == name) return file;
    }
    return nullptr;
}

void FileManagerLoopbackFixture::writeLocalCopy(const app::CloudFileModel& file) {
    const std::string path = *tree.getLocalFilePathOfFileModel(file);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "kept";
}

std::optional<std::int32_t> FileManagerLoopbackFixture::queuedDownloadType(const std::string& contentID) {
    auto& downloads = app::Downloader::sharedDownloaderWithTarget(nullptr);
    // A download is looked for first among the waiting infos and then among the tasks. No value
    // means that it is in neither.
    if (const auto info = downloads.downloadInfoForContentID(contentID)) return info->type();
    if (const auto task = downloads.taskFromContentID(contentID)) return task->type();
    return std::nullopt;
}

bool FileManagerLoopbackFixture::downloadEnded(platform::ui::testing::UIDriver& driver, const std::string& contentID) {
    auto& downloads = app::Downloader::sharedDownloaderWithTarget(nullptr);
    const bool ended = ClockedPump::until(driver, [&] {
        const auto task = downloads.taskFromContentID(contentID);
        // Ended means that no info is left and that the task is gone or finished. Content that was
        // never queued therefore counts as ended at once.
        return !downloads.downloadInfoForContentID(contentID) && (!task || task->isFinished());
    });
    // Runs after a timeout too, so the task does not stay in the shared queue for the next test.
    if (const auto task = downloads.taskFromContentID(contentID)) downloads.removeDownloadTask(task);
    return ended;
}

}  // namespace velora::testsupport
