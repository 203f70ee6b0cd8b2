#pragma once

#include <memory>
#include <string>

#include "Classes/filemanager/OuterChainShareManagementDelegate.h"
#include "Classes/session/content/ContentModel.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIPopoverController.h"
#include "platform/ui/UIToolbar.h"
#include "platform/ui/UIViewController.h"
#include "Classes/Namespace.h"

namespace velora::app {

// What the music, documents and e-book screens of the detail pane do alike:
// reach the cloud, block touches while a list is asked, open the transfer
// list, ask a share link, and carry the split view's bar item. Main thread.
class DetailListSupport {
public:
    static constexpr CGRect kTransferAnchor{{0, 578}, {1, 1}};
    static constexpr CGSize kPopoverSize{320, 480};

    DetailListSupport() = delete;

    // The network is up (alerting when `alertWithoutNetwork` and it is not)
    // and the session is not offline.
    static bool canReachCloud(bool alertWithoutNetwork);
    static void setFirstWindowTakesTouches(bool takes);
    // A local name the lists leave out: it ends in "temp" (a transfer's part).
    static bool isTemporaryName(const std::string& name);
    // The transfer list in a popover at the left edge of the screen's
    // navigation view; shown only while the screen is in a window.
    static std::shared_ptr<UIPopoverController> presentTransferList(UIViewController& screen,
                                                                    std::weak_ptr<UIPopoverControllerDelegate> delegate);
    static void shareLink(const ContentModel& item, UIViewController& screen,
                          std::weak_ptr<OuterChainShareManagementDelegate> delegate);
    static void insertRootPopoverItem(UIToolbar* toolbar, const std::shared_ptr<UIBarButtonItem>& item);
    static void removeRootPopoverItem(UIToolbar* toolbar, const std::shared_ptr<UIBarButtonItem>& item);
};

}  // namespace velora::app
