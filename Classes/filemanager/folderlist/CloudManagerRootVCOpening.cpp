// How a file-manager level opens a tapped file: pictures in the pager,
// music as a stream after its icon flies to the player, videos from the
// local copy or through the loading screen, documents in the viewer, unknown
// kinds after a question.
#include "Classes/filemanager/folderlist/CloudManagerRootVC.h"

#include <algorithm>

#include "Classes/cloudtree/CloudModelControl.h"
#include "Classes/filemanager/FileManagerNotice.h"
#include "Classes/media/AudioStreamPlayer.h"
#include "Classes/media/DocDetailViewController.h"
#include "Classes/media/MusicPlayerSlots.h"
#include "Classes/photos/webimages/CiWebImageDataSource.h"
#include "Classes/photos/movies/CloudMovieDownLoadPreVC.h"
#include "Classes/photos/browser/PbPhotoScrollViewController.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/Common.h"
#include "Classes/session/content/ContentModel.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/transfers/DownloaderInfo.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/Value.h"
#include "platform/media/MPMoviePlayerViewController.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/controllers/UISplitViewController.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr double kMusicFlightSeconds = 1.0;
constexpr CGPoint kPlayerCorner{12, 690};
constexpr int kRunning = 1;
constexpr int kUnknownDownloadType = 4;

void offlineAlert() {
    std::make_shared<UIAlertView>("网络故障", "请先确保网络畅通", std::weak_ptr<UIAlertViewDelegate>{}, "确认",
                                  std::vector<std::string>{})
        ->show();
}

std::shared_ptr<ContentModel> contentOf(const CloudFileModel& file) {
    auto content = std::make_shared<ContentModel>();
    CloudModelControl::convertFileModelToContentModel(file, *content);
    return content;
}

std::optional<std::string> existingLocalCopy(const CloudFileModel& file) {
    const auto path = CloudModelControl::defaultCloudModelControl().getLocalFilePathOfFileModel(file);
    return path && FileManager::defaultManager().fileExists(*path) ? path : std::nullopt;
}

}  // namespace

void CloudManagerRootVC::CloudFileFoldManagerVShowBigImage(CloudFileFoldManagerV&, const CloudFileModelRef& tapped) {
    auto pictures = Array::make();
    int start = 0;
    if (const auto folder = shownFolder()) {
        for (const auto& file : folder->subFileArray()) {
            if (file->fileStyleString() != "1") continue;
            if (file->fileIDString() == tapped->fileIDString()) start = static_cast<int>(pictures->size());
            pictures->push(Value(contentOf(*file)));
        }
    }
    auto source = CiWebImageDataSource::initWithArr(pictures, CiWebImageDataSource::kPhotoType);
    auto pager = PbPhotoScrollViewController::initWithDataSource(source, start);
    presentModalViewController(std::make_shared<UINavigationController>(pager), true);
}

void CloudManagerRootVC::CloudFileFoldManagerVGotoPlayMusic(CloudFileFoldManagerV& list, const CloudFoldModelRef& folder,
                                                           int playIndex, const std::shared_ptr<UIImageView>& icon,
                                                           CGRect fromRect) {
    if (!FileManagerNotice::isOnline()) return offlineAlert();
    CloudFileModelRef file;
    if (folder && playIndex >= 0 && playIndex < static_cast<int>(folder->subFileArray().size())) {
        file = folder->subFileArray()[static_cast<std::size_t>(playIndex)];
    }
    if (!file || Value(file->fileStyleString()).intValue() != 2 ||
        !AudioStreamPlayer::streamAddress(file->filePresentURL())) {
        return message("音乐文件播放失败", true);
    }
    const auto split = splitViewController();
    const std::shared_ptr<UIView> stage = split ? split->view() : view();
    icon->setFrame(split ? list.convertRectToView(fromRect, stage.get()) : CGRect{});
    stage->addSubview(icon);
    ++g_musicQueueNum_;
    const CGSize size = icon->frame().size;
    // The flight holds the level, the icon and the file until it lands.
    auto level = self();
    UIView::animateWithDuration(
        kMusicFlightSeconds, [icon, size] { icon->setFrame({kPlayerCorner, size}); },
        [level, icon, file](bool) {
            icon->removeFromSuperview();
            if (--level->g_musicQueueNum_ == 0) level->startStream(file);
        });
}

void CloudManagerRootVC::startStream(const CloudFileModelRef& file) {
    const auto address = AudioStreamPlayer::streamAddress(file->filePresentURL());
    if (!address) return;
    if (const auto& streamer = MusicPlayerSlots::streamPlayer()) streamer->stop();
    MusicPlayerSlots::setStreamPlayer(nullptr);
    if (const auto& local = MusicPlayerSlots::localPlayer()) local->stop();
    MusicPlayerSlots::setLocalPlayer(nullptr);
    auto streamer = AudioStreamPlayer::initWithURL(*address);
    MusicPlayerSlots::setStreamPlayer(streamer);
    streamer->start();
    streamer->setCurrentMusicName(file->fileWebNameString());
    auto& context = AppContextManagement::shareAppContextManagement();
    context.setIsNetWorkMusicPlay(true);
    context.setPlayMusicNmae(file->fileWebNameString());
}

void CloudManagerRootVC::CloudFileFoldManagerVClickMovieCell(CloudFileFoldManagerV&, const CloudFileModelRef& file) {
    if (const auto local = existingLocalCopy(*file)) {
        return presentMoviePlayerViewControllerAnimated(
            *this, std::make_shared<MPMoviePlayerViewController>(Url::fileURLWithPath(*local)));
    }
    if (!FileManagerNotice::isOnline()) return message("本地没该视频缓存，请先确保网络畅通", true);
    g_currentFileModel_ = file;
    auto loading = std::make_shared<CloudMovieDownLoadPreVC>();
    loading->setMovieFileModel(contentOf(*file));
    if (auto navigation = navigationController()) navigation->pushViewController(loading, true);

    const std::string& id = file->fileIDString();
    Downloader& downloader = Downloader::sharedDownloaderWithTarget(nullptr);
    const auto& tasks = downloader.downloadTaskInfos();
    if (std::any_of(tasks.begin(), tasks.end(), [&](const auto& task) { return task->contentID() == id; })) {
        if (downloader.contentStaticOfContentID(id) != kRunning) downloader.resumeDownloadTask(id);
        return;
    }
    // The same place the local copy is looked for, so a name cannot lead elsewhere.
    const auto path = CloudModelControl::defaultCloudModelControl().getLocalFilePathOfFileModel(*file);
    if (!path) return;
    downloader.addDownloadInfo(std::make_shared<DownloaderInfo>(
        *path, AppContextManagement::shareAppContextManagement().userID().value_or(""), id,
        Value(file->fileSizeString()).longLongValue(), std::optional<std::string>(file->fileThumbnailURL()),
        TransferTypeVideo));
    downloader.download();
}

// No network test: a remote document without network fails in the viewer.
void CloudManagerRootVC::CloudFileFoldManagerVClickDocCell(CloudFileFoldManagerV&, const CloudFileModelRef& file) {
    auto viewer = std::make_shared<DocDetailViewController>();
    const auto local = existingLocalCopy(*file);
    viewer->setIsLocalFile(local.has_value());
    viewer->setDocURL(local ? local : std::optional<std::string>(file->filePresentURL()));
    viewer->setTitle(file->fileWebNameString());
    navigationItem().setTitle("云文件管理");
    if (auto navigation = navigationController()) navigation->pushViewController(viewer, true);
}

void CloudManagerRootVC::CloudFileFoldManagerVClickUnKnowCell(CloudFileFoldManagerV&, const CloudFileModelRef& file) {
    if (!FileManagerNotice::isOnline()) return offlineAlert();
    const bool archive = file->fileSuffix() == "rar" || file->fileSuffix() == "zip";
    if (existingLocalCopy(*file)) {
        std::make_shared<UIAlertView>(archive ? "提示：" : "未知文件", archive ? "该压缩包无法打开" : "无法打开",
                                      std::weak_ptr<UIAlertViewDelegate>{}, "确定", std::vector<std::string>{})
            ->show();
        return;
    }
    g_currentFileModel_ = file;
    const std::string details =
        "文件名：" + Common::getMovieNameByFullName(file->fileWebNameString()) + "\n" +
        "大小：" + UpDownloaderCommon::sizePresent(Value(file->fileSizeString()).longLongValue());
    auto question = std::make_shared<UIAlertView>(archive ? "是否下载该压缩包" : "是否下载该未知文件", details, self(),
                                                  "取消", std::vector<std::string>{"下载"});
    question->setTag(kUnknownFileAlertTag);
    question->show();
}

void CloudManagerRootVC::alertViewClickedButtonAtIndex(UIAlertView& alert, int buttonIndex) {
    if (alert.tag() != kUnknownFileAlertTag || buttonIndex != 1 || !g_currentFileModel_) return;
    const CloudFileModel& file = *g_currentFileModel_;
    const auto path = CloudModelControl::defaultCloudModelControl().getLocalFilePathOfFileModel(file);
    if (!path) return;
    Downloader& downloader = Downloader::sharedDownloaderWithTarget(nullptr);
    downloader.addDownloadInfo(std::make_shared<DownloaderInfo>(
        *path, AppContextManagement::shareAppContextManagement().userID().value_or(""), file.fileIDString(),
        Value(file.fileSizeString()).longLongValue(), Common::sharedManager().getLogoBySuffix(file.fileSuffix()),
        kUnknownDownloadType));
    downloader.download();
}

}  // namespace velora::app
