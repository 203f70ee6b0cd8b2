// How a file-manager level opens a tapped file: pictures in the pager,
// music as a stream after its icon flies to the player, videos from the
// local copy or through the loading screen, documents in the viewer, unknown
// kinds after a question.
#include "Classes/filemanager/folderlist/CloudManagerRootVC.h"

#include "Classes/cloudtree/CloudModelControl.h"
#include "Classes/filemanager/FileManagerNotice.h"
#include "Classes/media/DocDetailViewController.h"
#include "Classes/photos/browser/CiWebImageDataSource.h"
#include "Classes/photos/movies/CloudMovieDownLoadPreVC.h"
#include "Classes/photos/browser/PbPhotoScrollViewController.h"
#include "Classes/session/content/ContentModel.h"
#include "platform/foundation/Array.h"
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
// In the coordinates of the view the icon flies over. Only the origin is given, as the icon keeps
// its size on the way.
constexpr CGPoint kPlayerCorner{12, 690};

// The empty delegate means no button press is reported back: the single button just closes the
// alert, and no tag is needed.
void offlineAlert() {
    std::make_shared<UIAlertView>("网络故障", "请先确保网络畅通", std::weak_ptr<UIAlertViewDelegate>{}, "确认",
                                  std::vector<std::string>{})
        ->show();
}

// The picture pager and the video loading screen work on ContentModel, not on the tree's file
// model, so each file is converted into a new object that they can share.
std::shared_ptr<ContentModel> contentOf(const CloudFileModel& file) {
    auto content = std::make_shared<ContentModel>();
    CloudModelControl::convertFileModelToContentModel(file, *content);
    return content;
}

}  // namespace

// The pager gets every picture of the folder, not just the tapped one, so the tapped file's
// position among the pictures has to be worked out along the way.
void CloudManagerRootVC::CloudFileFoldManagerVShowBigImage(CloudFileFoldManagerV&, const CloudFileModelRef& tapped) {
    auto pictures = Array::make();
    // Stays 0 when the tapped file is not found in the folder, so the pager then opens on the
    // first picture.
    int start = 0;
    if (const auto folder = shownFolder()) {
        for (const auto& file : folder->subFileArray()) {
            if (file->fileStyleString() != "1") continue;
            // Read before the push, so the size equals the index this picture is about to get.
            // With a picture, a video and a second picture in the folder, a tap on the last gives
            // 1, its place among the pictures, and not 2, its place in the folder.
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
    // A folder of three files accepts 0 to 2. The test for a negative index must stay ahead of the
    // cast below, which would turn -1 into a huge position.
    if (folder && playIndex >= 0 && playIndex < static_cast<int>(folder->subFileArray().size())) {
        file = folder->subFileArray()[static_cast<std::size_t>(playIndex)];
    }
    // A bad index, a null folder and a file that cannot be streamed all end in the same message,
    // before any icon is added to the screen.
    if (!file || !MusicIconFlights::isStreamable(*file)) return message("音乐文件播放失败", true);
    const auto split = splitViewController();
    // Inside a split view the icon is placed on the split's own view, so that it can cross from
    // the list's pane to the player. The row's rectangle is in the list's coordinates and is
    // converted to match.
    const std::shared_ptr<UIView> stage = split ? split->view() : view();
    icon->setFrame(split ? list.convertRectToView(fromRect, stage.get()) : CGRect{});
    stage->addSubview(icon);
    // Counted before the animation starts, so that the landing in the completion block always has
    // a take-off to settle.
    musicFlights_.takeOff();
    const CGSize size = icon->frame().size;
    // The flight holds the level, the icon and the file until it lands.
    auto level = self();
    UIView::animateWithDuration(
        kMusicFlightSeconds, [icon, size] { icon->setFrame({kPlayerCorner, size}); },
        [level, icon, file](bool) {
            // The completion flag is ignored on purpose of balance: even an interrupted flight
            // must remove its icon and land, or the count would never come down.
            icon->removeFromSuperview();
            level->musicFlights_.land(*file);
        });
}

// The local copy is tried first, so a video already on the device plays without a network. Only a
// remote one needs the connection, the loading screen and a download.
void CloudManagerRootVC::CloudFileFoldManagerVClickMovieCell(CloudFileFoldManagerV&, const CloudFileModelRef& file) {
    if (const auto local = TappedFileDownload::localCopy(*file)) {
        return presentMoviePlayerViewControllerAnimated(
            *this, std::make_shared<MPMoviePlayerViewController>(Url::fileURLWithPath(*local)));
    }
    if (!FileManagerNotice::isOnline()) return message("本地没该视频缓存，请先确保网络畅通", true);
    auto loading = std::make_shared<CloudMovieDownLoadPreVC>();
    loading->setMovieFileModel(contentOf(*file));
    if (auto navigation = navigationController()) navigation->pushViewController(loading, true);
    tappedDownload_.startVideo(file);
}

// No network test: a remote document without network fails in the viewer.
void CloudManagerRootVC::CloudFileFoldManagerVClickDocCell(CloudFileFoldManagerV&, const CloudFileModelRef& file) {
    auto viewer = std::make_shared<DocDetailViewController>();
    const auto local = TappedFileDownload::localCopy(*file);
    viewer->setIsLocalFile(local.has_value());
    // Holds either a path on the device or a web address. The viewer learns which from
    // setIsLocalFile(), so both calls must rest on the same lookup.
    viewer->setDocURL(local ? local : std::optional<std::string>(file->filePresentURL()));
    viewer->setTitle(file->fileWebNameString());
    // This is the level's own title, not the viewer's; UIKit labels the back button of the next
    // pushed screen with it.
    navigationItem().setTitle("云文件管理");
    if (auto navigation = navigationController()) navigation->pushViewController(viewer, true);
}

void CloudManagerRootVC::CloudFileFoldManagerVClickUnKnowCell(CloudFileFoldManagerV&, const CloudFileModelRef& file) {
    // Comes before the look at the device, so without a network even a file with a local copy gets
    // the offline alert.
    if (!FileManagerNotice::isOnline()) return offlineAlert();
    const bool archive = TappedFileDownload::isArchive(*file);
    if (TappedFileDownload::localCopy(*file)) {
        std::make_shared<UIAlertView>(archive ? "提示：" : "未知文件", archive ? "该压缩包无法打开" : "无法打开",
                                      std::weak_ptr<UIAlertViewDelegate>{}, "确定", std::vector<std::string>{})
            ->show();
        return;
    }
    // Keeps the file for the later answer and supplies the wording, so it has to run before the
    // question is built.
    const auto asked = tappedDownload_.ask(file);
    auto question = std::make_shared<UIAlertView>(asked.title, asked.message, self(), "取消",
                                                  std::vector<std::string>{"下载"});
    question->setTag(kUnknownFileAlertTag);
    question->show();
}

void CloudManagerRootVC::alertViewClickedButtonAtIndex(UIAlertView& alert, int buttonIndex) {
    // Button 0 is the cancel button and the extra titles count from 1, so 1 is the download
    // button. Any other button or tag leaves the remembered file alone.
    if (alert.tag() == kUnknownFileAlertTag && buttonIndex == 1) tappedDownload_.downloadAsked();
}

}  // namespace velora::app
