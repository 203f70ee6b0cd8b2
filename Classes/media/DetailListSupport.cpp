#include "Classes/media/DetailListSupport.h"

#include "Classes/filemanager/OuterChainShareManagement.h"
#include "Classes/session/AppContextManagement.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/session/transfers/UpDownloaderViewController.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "Classes/Namespace.h"

namespace velora::app {

bool DetailListSupport::canReachCloud(bool alertWithoutNetwork) {
    const bool network = alertWithoutNetwork ? UpDownloaderCommon::isHaveNetWork() : UpDownloaderCommon::hasNetWork();
    return network && AppContextManagement::shareAppContextManagement().online() != std::optional<std::string>("0");
}

void DetailListSupport::setFirstWindowTakesTouches(bool takes) {
    const auto windows = UIApplication::sharedApplication().windows();
    if (!windows.empty()) windows.front()->setUserInteractionEnabled(takes);
}

bool DetailListSupport::isTemporaryName(const std::string& name) {
    constexpr std::string_view kTemp = "temp";
    return name.size() >= kTemp.size() && name.compare(name.size() - kTemp.size(), kTemp.size(), kTemp) == 0;
}

std::shared_ptr<UIPopoverController> DetailListSupport::presentTransferList(
    UIViewController& screen, std::weak_ptr<UIPopoverControllerDelegate> delegate) {
    auto navigation = std::make_shared<UINavigationController>(UpDownloaderViewController::create());
    auto popover = std::make_shared<UIPopoverController>(navigation);
    popover->setDelegate(std::move(delegate));
    popover->setPopoverContentSize(kPopoverSize);
    auto host = screen.navigationController();
    if (screen.view()->window()) {
        popover->presentPopoverFromRect(kTransferAnchor, host ? *host->view() : *screen.view(),
                                        UIPopoverArrowDirectionLeft, true);
    }
    return popover;
}

void DetailListSupport::shareLink(const ContentModel& item, UIViewController& screen,
                                  std::weak_ptr<OuterChainShareManagementDelegate> delegate) {
    const auto text = [](const std::optional<std::string>& value) { return value.value_or(std::string()); };
    auto& manager = OuterChainShareManagement::shareOuterChainShareManagement();
    manager.outerChainShareTwo(Dict::make({{"RequestPubType", "1"},
                                           {"RequestContentIdArray", Array::make({Value(text(item.contentID()))})},
                                           {"RequestFileName", Value(text(item.contentName()))},
                                           {"RequestFileType", Value(text(item.contentSuffix()))}}),
                               std::static_pointer_cast<UIViewController>(screen.shared_from_this()), nullptr);
    manager.setDelegate(std::move(delegate));
}

void DetailListSupport::insertRootPopoverItem(UIToolbar* toolbar, const std::shared_ptr<UIBarButtonItem>& item) {
    if (!toolbar || !item) return;
    auto items = toolbar->items();
    items.insert(items.begin(), item);
    toolbar->setItems(std::move(items), false);
}

void DetailListSupport::removeRootPopoverItem(UIToolbar* toolbar, const std::shared_ptr<UIBarButtonItem>& item) {
    if (!toolbar) return;
    auto items = toolbar->items();
    std::erase(items, item);
    toolbar->setItems(std::move(items), false);
}

}  // namespace velora::app
