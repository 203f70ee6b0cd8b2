#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Namespace.h"
#include "Classes/photos/CloudThumbsViewController.h"
#include "platform/ui/UILabel.h"

namespace velora::app {

// The cloud photo screen: every photo of the user's photo catalog in the
// grid, from one list request or, within kKeptListSeconds of the last
// opening, from the list the session kept. Without a network it keeps what
// it shows under a warning bar; select mode downloads the chosen photos
// into the number's "syncDir" folder or deletes them; the master list's
// transfer entry opens the transfer manager in a popover made once.
//
// A photo uploaded from this device is recorded as downloaded only while
// the file it was uploaded from exists; otherwise it is downloaded, so no
// finished download names a missing file.
//
// The upload button opens the album picker, uploading into the photo
// catalog that the grid lists. Make it with std::make_shared. Main thread.
class CloudViewController : public CloudThumbsViewController {
public:
    static constexpr const char* kTitle = "云端照片";
    static constexpr const char* kPickerTitle = "本地照片";
    static constexpr const char* kNothingSelectedText = "请点击选择图片再进行操作";
    static constexpr const char* kOfflineBarText = "网络连接不可用，当前查看信息为本地缓存信息";
    static constexpr const char* kBackOnlineBarText = "恢复网络连接，请下拉获取数据!";
    static constexpr const char* kBackupFinishedNotification = "notification_BackupFinishReloadUI";
    static constexpr const char* kImageFinishNotification = "UpDownloaderImageFinish";
    static constexpr std::int64_t kKeptListSeconds = 1800;
    static constexpr CGFloat kBarHeight = 28;
    static constexpr int kPhotoDownloadType = 0;

    explicit CloudViewController(std::optional<std::string> nibName = std::nullopt);
    ~CloudViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void helaoban() override;
    void toolBarBtn1Action() override;
    void toolBarBtn2Action() override;
    void startLoading() override;
    void stopLoading() override;
    void pushToProgressView() override;

    void getPicRequest();
    void setContentValue(const ArrayRef& contents, int status) override;
    void setCatalogValue(const ArrayRef& values, int type) override;
    void reachabilityChanged();
    void showCashInfomation(bool show);
    void downloadIMG(const std::vector<std::shared_ptr<ContentModel>>& photos);

    const std::shared_ptr<UIImageView>& infoView() const { return infoView_; }
    const std::shared_ptr<UILabel>& infoLabel() const { return infoLabel_; }
    const std::vector<std::string>& deletePicturesContentIDArray() const { return deletePicturesContentIDArray_; }

private:
    std::shared_ptr<UIImageView> infoView_;
    std::shared_ptr<UILabel> infoLabel_;
    std::vector<std::string> deletePicturesContentIDArray_;

    void buildInfoView();
    void takeKeptList();
    void showList(const ArrayRef& list);
    void observeNotifications();
    void deleteSelected() override;
    void dismissPopovers(bool animatedTransfer);
    std::optional<std::string> savedPathOf(const ContentModel& photo) const;
};

}  // namespace velora::app
