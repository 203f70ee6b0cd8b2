#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Classes/cloudtree/OuterChainShareManagementDelegate.h"
#include "Classes/session/content/CatalogRequest.h"
#include "Classes/session/content/ContentModel.h"
#include "Classes/session/content/ContentRequest.h"
#include "Classes/uikit/ProgressHUD.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/alerts/UIAlertViewDelegate.h"
#include "platform/ui/controllers/UIBarButtonItem.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/controllers/UIPopoverController.h"
#include "platform/ui/controllers/UIToolbar.h"
#include "platform/ui/controllers/UIViewController.h"
#include "Classes/Namespace.h"

namespace velora::app {

// What the music, documents and e-book screens of the detail pane do alike:
// reach the cloud, page the cloud list, block touches while a list is asked,
// ask questions, open the transfer list, ask a share link, and carry the
// split view's bar item. Main thread.
class DetailListSupport {
public:
    static constexpr CGRect kTransferAnchor{{0, 578}, {1, 1}};
    static constexpr CGSize kPopoverSize{320, 480};
    static constexpr CGRect kHUDFrame{{0, 0}, {816, 740}};
    static constexpr CGRect kFastUploadFrame{{34, 381}, {112, 42}};
    static constexpr CGRect kToolbarPictureFrame{{0, 0}, {320, 48}};
    static constexpr CGFloat kSegmentLead = 85;
    static constexpr const char* kLoadingText = "加载中...";
    static constexpr const char* kHintTitle = "提示";
    static constexpr const char* kOkTitle = "确定";
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kListFailedText = "网络错误,获取失败!";

    DetailListSupport() = delete;

    // Runs `action` on the screen after `delay` seconds, unless it is gone.
    template <typename Screen>
    static void after(std::weak_ptr<Screen> screen, double delay, std::function<void(Screen&)> action) {
        RunLoop::main().performAfter(seconds(delay), [screen = std::move(screen), action = std::move(action)] {
            if (auto alive = screen.lock()) action(*alive);
        });
    }
    // Points a row button at `operation` on the screen; a reused cell's
    // earlier action is dropped first. No operation leaves it without one.
    template <typename Screen>
    static void wireRowButton(UIButton& button, int tag, std::weak_ptr<Screen> screen,
                              void (Screen::*operation)(UIControl&)) {
        button.setTag(tag);
        button.removeTarget(nullptr, UIControlEventTouchUpInside);
        if (!operation) return;
        button.addTarget(screen, [screen, operation](UIControl& sender) {
            if (auto alive = screen.lock()) ((*alive).*operation)(sender);
        });
    }

    // The network is up (alerting when `alertWithoutNetwork` and it is not)
    // and the session is not offline.
    static bool canReachCloud(bool alertWithoutNetwork);
    // A local name the lists leave out: it ends in "temp" (a transfer's part).
    static bool isTemporaryName(const std::string& name);
    // The transfer list in a popover at the left edge of the screen's
    // navigation view; shown only while the screen is in a window.
    static std::shared_ptr<UIPopoverController> presentTransferList(UIViewController& screen,
                                                                    std::weak_ptr<UIPopoverControllerDelegate> delegate);
    static void shareLink(const ContentModel& item, UIViewController& screen,
                          std::weak_ptr<OuterChainShareManagementDelegate> delegate);
    // Lets go of the screen's requests so no reply reaches it after it ends.
    static void releaseRequests(ContentRequest* content, int listRequestType, CatalogRequest* catalog,
                                int deleteRequestType);
    // Moves `start` to the page after the one it began; the first and last
    // number of that page.
    static std::pair<std::string, std::string> nextPage(std::string& start, int pageSize);
    // Asks the account's cloud files of `contentType` from `start` to `end`.
    static void requestCloudPage(ContentRequest& request, const std::string& contentType, const std::string& start,
                                 const std::string& end);
    // Puts a reply's page into `list` (after what it holds when `appending`);
    // true when the page was full, so that more may follow.
    static bool takePage(Array& list, const ArrayRef& page, bool appending, int pageSize);
    // A notice with an OK button only.
    static void tell(const std::string& message);
    static void alertListFailed();
    // The row of the cloud item with `contentID` in `list`, or -1.
    static int rowWithContentID(const Array& list, const std::string& contentID);
    // Asks to delete one cloud item, into the recycle catalog.
    static void requestCloudDelete(CatalogRequest& request, const std::string& contentID);
    // An OK/cancel question whose answer goes to `delegate`, told by `tag`.
    static void askQuestion(const std::string& message, int tag, std::weak_ptr<UIAlertViewDelegate> delegate);
    // The hidden loading indicator over the screen's navigation view.
    static std::shared_ptr<ProgressHUD> addLoadingHUD(UIViewController& screen);
    static void addToolbarPicture(UIToolbar* toolbar);
    // The invisible button over the empty-list picture's upload hint.
    static void addFastUploadButton(UIImageView& picture, std::weak_ptr<void> owner, std::function<void()> action);
    // Half-turns the tapped expand button and the one of the row it closes.
    static void turnExpandButtons(UIControl& tapped, std::shared_ptr<UIView> closing);
    static void insertRootPopoverItem(UIToolbar* toolbar, const std::shared_ptr<UIBarButtonItem>& item);
    static void removeRootPopoverItem(UIToolbar* toolbar, const std::shared_ptr<UIBarButtonItem>& item);
};

}  // namespace velora::app
