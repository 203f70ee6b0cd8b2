#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Namespace.h"
#include "Classes/photos/browser/CiWebImageDataSource.h"
#include "Classes/photos/browser/PbThumbsViewController.h"
#include "Classes/session/content/CatalogDelegate.h"
#include "Classes/session/content/CatalogRequest.h"
#include "Classes/session/content/ContentDelegate.h"
#include "Classes/session/content/ContentModel.h"
#include "Classes/session/content/ContentRequest.h"
#include "Classes/uikit/ProgressHUD.h"
#include "Classes/uikit/SubstitutableDetailViewController.h"
#include "platform/ui/controls/UIActivityIndicatorView.h"
#include "platform/ui/alerts/UIAlertViewDelegate.h"
#include "platform/ui/controllers/UIPopoverController.h"

namespace velora::app {

// What the cloud photo and video screens share over the grid: the title in
// the top toolbar, the empty-state picture with its upload button, the
// "加载中..." overlay, the spinner while the grid reloads, the first window
// that takes no touches while a list request is out (a request the adapter
// ends itself gives them back too), the list of contents behind the grid,
// the delete request of the selected contents, the transfer manager's
// popover and the "提示" alerts. Main thread.
class CloudThumbsViewController : public PbThumbsViewController,
                                  public SubstitutableDetailViewController,
                                  public ContentDelegate,
                                  public CatalogDelegate,
                                  public UIAlertViewDelegate,
                                  public UIPopoverControllerDelegate {
public:
    static constexpr const char* kLoadingText = "加载中...";
    static constexpr const char* kHintTitle = "提示";
    static constexpr const char* kListFailedText = "网络错误,获取失败!";
    static constexpr const char* kConfirmDeleteText = "请确定删除操作！";
    static constexpr const char* kOkTitle = "确定";
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kTransferTitle = "传输管理";
    static constexpr int kDeleteAlertTag = 902;
    static constexpr int kListReplyType = 3003;
    static constexpr int kPhotoListReplyType = 3004;
    static constexpr int kDeleteReplyType = 2009;
    static constexpr int kDeleteResultType = 2005;
    static constexpr CGRect kDefaultViewFrame{{0, 80}, {816, 623}};
    static constexpr CGRect kDefaultUploadFrame{{363, 376}, {144, 55}};
    static constexpr CGRect kTransferAnchor{{0, 578}, {1, 1}};
    static constexpr CGRect kPickerAnchor{{0, 40}, {100, 76}};
    static constexpr CGSize kPopoverSize{320, 480};

    explicit CloudThumbsViewController(std::optional<std::string> nibName = std::nullopt);
    ~CloudThumbsViewController() override;

    void setLocation(bool location) { isLocation_ = location; }
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;
    void willLoadThumbs() override;
    void didLoadThumbs() override;
    void contentRequestEndedWithoutValue(int status) override;
    void alertViewClickedButtonAtIndex(UIAlertView& alertView, int buttonIndex) override;

    const std::shared_ptr<UIImageView>& defaultView() const { return defaultView_; }
    const std::shared_ptr<ProgressHUD>& progressHUD() const { return progressHUD_; }
    const ArrayRef& downloadArr() const { return downloadArr_; }
    bool isScrolling() const { return isScrolling_; }
    const std::shared_ptr<UIPopoverController>& upDownloadPopover() const { return upDownloadPopover_; }
    // The upload button's picker popover, the last one opened.
    const std::shared_ptr<UIPopoverController>& popover() const { return popover_; }

protected:
    std::shared_ptr<UIImageView> defaultView_;
    std::shared_ptr<ProgressHUD> progressHUD_;
    std::shared_ptr<CatalogRequest> catalogRequest_;
    std::shared_ptr<ContentRequest> contentReqst_;
    ArrayRef downloadArr_;
    bool isScrolling_ = false;
    std::shared_ptr<CiWebImageDataSource> images_;
    std::shared_ptr<UIPopoverController> upDownloadPopover_;
    std::shared_ptr<UIPopoverController> popover_;
    bool isLocation_ = false;

    std::weak_ptr<CloudThumbsViewController> weakCloudSelf();
    // The title in the top toolbar, the hidden empty-state picture and the
    // two request adapters.
    void buildCloudScreen(const char* title);
    void loadProgressHUD();
    void setProgressHUDHide();
    // The overlay's own hide, which leaves the select button as it was.
    void hideHUDKeepingEditOff();
    // The end of a list request: the window's touches and the overlay come
    // back; a refusal alerts and answers null, else the list (empty for
    // none), with the empty-state picture shown exactly when it is empty.
    ArrayRef acceptListReply(const ArrayRef& contents, int status);
    // No network or an offline session: the no-network picture, an empty
    // grid and the refresh ended; no alert.
    void showNoNetwork();
    static void showAlert(const char* message);
    // The "请确定删除操作！" question; its "确定" runs deleteSelected.
    void confirmDelete();
    virtual void deleteSelected() = 0;
    // The selected contents, in the order they were chosen.
    std::vector<std::shared_ptr<ContentModel>> selectedContents() const;
    // Sends the delete of the contents; false when one is being downloaded.
    bool sendDelete(const std::vector<std::string>& contentIDs);
    // The transfer manager in `popover`, shown from the toolbar's corner
    // while the screen is in a window.
    void presentTransferPopover(const std::shared_ptr<UIPopoverController>& popover);
    std::shared_ptr<UIPopoverController> makeTransferPopover();
    // The upload picker in `popover_`, shown under the upload button while
    // the screen is in a window.
    void presentPickerPopover();
    // Runs `reload` each time an upload of that transfer type completes, so
    // that what was sent shows without leaving the screen.
    void reloadWhenUploaded(std::int32_t type, std::function<void()> reload);

private:
    std::shared_ptr<UIActivityIndicatorView> activityIndicatorView_;
};

}  // namespace velora::app
