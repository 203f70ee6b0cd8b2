/*
 * Gives list screens a shared set of helpers for cloud requests, paging, alerts and small pieces
 * of view set-up. Nothing is kept here between calls: the page start, the list, the requests and
 * the delegates are passed in by the caller. For paging, nextPage moves the start,
 * requestCloudPage asks for that range, and takePage stores the reply and tells whether to go on.
 * The request helpers replace missing account or item values with empty strings and hand a
 * dictionary to the object that sends it. The view helpers build a control and attach it to the
 * view they are given.
 */
#include "Classes/media/DetailListSupport.h"

#include <numbers>

#include "Classes/cloudtree/OuterChainShareManagement.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/transfermanager/UpDownloaderViewController.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The network is asked first, so an offline session is not looked at without one. Only the value
// "0" counts as offline; a session whose online value is missing passes.
bool DetailListSupport::canReachCloud(bool alertWithoutNetwork) {
    const bool network = alertWithoutNetwork ? UpDownloaderCommon::isHaveNetWork() : UpDownloaderCommon::hasNetWork();
    return network && AppContextManagement::shareAppContextManagement().online() != std::optional<std::string>("0");
}

bool DetailListSupport::isTemporaryName(const std::string& name) {
    constexpr std::string_view kTemp = "temp";
    // The length check comes first because the subtraction would wrap round for a shorter name and
    // make compare throw. "songtemp" and "temp" match, "temp.mp3" does not.
    return name.size() >= kTemp.size() && name.compare(name.size() - kTemp.size(), kTemp.size(), kTemp) == 0;
}

std::shared_ptr<UIPopoverController> DetailListSupport::presentTransferList(
    UIViewController& screen, std::weak_ptr<UIPopoverControllerDelegate> delegate) {
    auto navigation = std::make_shared<UINavigationController>(UpDownloaderViewController::create());
    auto popover = std::make_shared<UIPopoverController>(navigation);
    popover->setDelegate(std::move(delegate));
    popover->setPopoverContentSize(kPopoverSize);
    auto host = screen.navigationController();
    // Presenting needs a view that is in a window. The popover is returned in either case, so a
    // result does not mean that it is on screen.
    if (screen.view()->window()) {
        popover->presentPopoverFromRect(kTransferAnchor, host ? *host->view() : *screen.view(),
                                        UIPopoverArrowDirectionLeft, true);
    }
    return popover;
}

// The screen must be owned by a shared_ptr, since shared_from_this is called on it. Missing item
// fields go out as empty strings.
void DetailListSupport::shareLink(const ContentModel& item, UIViewController& screen,
                                  std::weak_ptr<OuterChainShareManagementDelegate> delegate) {
    const auto text = [](const std::optional<std::string>& value) { return value.value_or(std::string()); };
    auto& manager = OuterChainShareManagement::shareOuterChainShareManagement();
    manager.outerChainShareTwo(Dict::make({{"RequestPubType", "1"},
                                           {"RequestContentIdArray", Array::make({Value(text(item.contentID()))})},
                                           {"RequestFileName", Value(text(item.contentName()))},
                                           {"RequestFileType", Value(text(item.contentSuffix()))}}),
                               std::static_pointer_cast<UIViewController>(screen.shared_from_this()), nullptr);
    // The manager is shared by all callers, so this replaces the delegate an earlier screen set.
    manager.setDelegate(std::move(delegate));
}

// Either request may be null and is then skipped. Both the handler and the delegate are cleared,
// as each refers back to the screen.
void DetailListSupport::releaseRequests(ContentRequest* content, int listRequestType, CatalogRequest* catalog,
                                        int deleteRequestType) {
    if (content) {
        content->unregisterResponseHanderWithType(listRequestType);
        content->setDelegate({});
    }
    if (catalog) {
        catalog->unregisterResponseHanderWithType(deleteRequestType);
        catalog->setDelegate({});
    }
}

// With a page size of 20, a start of "1" becomes "21" and the result is "21" and "40", both
// inclusive. The start moves before any reply has come, and must hold a number, or std::stoi
// throws.
std::pair<std::string, std::string> DetailListSupport::nextPage(std::string& start, int pageSize) {
    const int first = std::stoi(start) + pageSize;
    start = std::to_string(first);
    return {start, std::to_string(first + pageSize - 1)};
}

void DetailListSupport::requestCloudPage(ContentRequest& request, const std::string& contentType,
                                         const std::string& start, const std::string& end) {
    const auto userID = AppContextManagement::shareAppContextManagement().userID().value_or(std::string());
    request.getFilesContentByType(Dict::make({{"userMSISDN", Value(userID)},
                                              {"isSumnum", "1"},
                                              {"contentType", Value(contentType)},
                                              {"contentSortType", "0"},
                                              {"sortDirection", "1"},
                                              {"startNumber", Value(start)},
                                              {"endNumber", Value(end)}}));
}

// Without appending, a null page still empties the list. With a page size of 20, 20 items give
// true and 7 give false; a total that is an exact multiple costs one more request, whose empty
// page ends the paging. The page must not be the same array as the list, which changes while the
// page is read.
bool DetailListSupport::takePage(Array& list, const ArrayRef& page, bool appending, int pageSize) {
    if (!appending) list.clear();
    if (!page) return false;
    for (std::size_t i = 0; i < page->size(); ++i) list.push(page->get(i));
    return page->size() == static_cast<std::size_t>(pageSize);
}

void DetailListSupport::tell(const std::string& message) {
    std::make_shared<UIAlertView>(kHintTitle, message, std::weak_ptr<UIAlertViewDelegate>(),
                                  std::optional<std::string>(kOkTitle), std::vector<std::string>{})
        ->show();
}

void DetailListSupport::alertListFailed() { tell(kListFailedText); }

int DetailListSupport::rowWithContentID(const Array& list, const std::string& contentID) {
    for (std::size_t row = 0; row < list.size(); ++row) {
        // Entries of another type are passed over but still counted, so the result is an index
        // into the whole list. The first match wins.
        const auto item = list.get(row).objectAs<ContentModel>();
        if (item && item->contentID().value_or(std::string()) == contentID) return static_cast<int>(row);
    }
    return -1;
}

void DetailListSupport::requestCloudDelete(CatalogRequest& request, const std::string& contentID) {
    constexpr const char* kRecycleCatalogID = "66285634895795151661";
    const auto userID = AppContextManagement::shareAppContextManagement().userID().value_or(std::string());
    // The catalog list is sent empty, so the request names just the one content item.
    request.removeCatalog(Dict::make({{"account", Value(userID)},
                                      {"contentIDList", Array::make({Value(contentID)})},
                                      {"catalogIDList", Array::make()},
                                      {"opr", "2"},
                                      {"virCatalogID", kRecycleCatalogID}}));
}

void DetailListSupport::askQuestion(const std::string& message, int tag,
                                    std::weak_ptr<UIAlertViewDelegate> delegate) {
    auto alert = std::make_shared<UIAlertView>(kHintTitle, message, std::move(delegate),
                                               std::optional<std::string>(kCancelTitle),
                                               std::vector<std::string>{kOkTitle});
    // Set before the alert shows, so the delegate can tell from the answer which question was
    // asked.
    alert->setTag(tag);
    alert->show();
}

// The indicator starts hidden and the caller shows it through the returned pointer. When it sits
// in the navigation controller's view it does not go away with the screen's own view, so the
// caller needs that pointer to remove it as well.
std::shared_ptr<ProgressHUD> DetailListSupport::addLoadingHUD(UIViewController& screen) {
    auto hud = std::make_shared<ProgressHUD>(kHUDFrame);
    hud->setLabelText(kLoadingText);
    hud->setBackgroundColor(UIColor::clearColor());
    hud->setHidden(true);
    auto host = screen.navigationController();
    (host ? host->view() : screen.view())->addSubview(hud);
    return hud;
}

void DetailListSupport::addToolbarPicture(UIToolbar* toolbar) {
    if (!toolbar) return;
    auto picture = std::make_shared<UIImageView>(UIImage::imageNamed("musicbar.png"));
    picture->setFrame(kToolbarPictureFrame);
    // Index 1 places the picture just above the rearmost subview instead of on top of the
    // toolbar's buttons. Each call adds another picture.
    toolbar->insertSubviewAtIndex(picture, 1);
}

// The action is called without a check, so it must not be empty. The button's frame is in the
// picture's coordinates.
void DetailListSupport::addFastUploadButton(UIImageView& picture, std::weak_ptr<void> owner,
                                            std::function<void()> action) {
    auto upload = UIButton::buttonWithType(UIButtonType::Custom);
    upload->setFrame(kFastUploadFrame);
    upload->addTarget(std::move(owner), [action = std::move(action)](UIControl&) { action(); });
    // An image view ignores touches by default, and the button inside it would then get none.
    picture.setUserInteractionEnabled(true);
    picture.addSubview(upload);
}

// The tapped button is held weakly and skipped if gone, while the closing one is kept alive by the
// block; it may be null when no other row is open. The rotation is set outright, not added to the
// transform a button already has.
void DetailListSupport::turnExpandButtons(UIControl& tapped, std::shared_ptr<UIView> closing) {
    std::weak_ptr<UIView> turned = std::static_pointer_cast<UIView>(tapped.shared_from_this());
    UIView::animateWithDuration(0.3, 0, UIViewAnimationOptionCurveEaseIn, [turned, closing] {
        const auto turn = CGAffineTransform::makeRotation(-std::numbers::pi);
        if (closing) closing->setTransform(turn);
        if (auto button = turned.lock()) button->setTransform(turn);
    });
}

void DetailListSupport::insertRootPopoverItem(UIToolbar* toolbar, const std::shared_ptr<UIBarButtonItem>& item) {
    if (!toolbar || !item) return;
    // This is a copy, so the change shows only once it is handed back through setItems. The item
    // goes in front of the others, and one already there is not looked for.
    auto items = toolbar->items();
    items.insert(items.begin(), item);
    toolbar->setItems(std::move(items), false);
}

void DetailListSupport::removeRootPopoverItem(UIToolbar* toolbar, const std::shared_ptr<UIBarButtonItem>& item) {
    if (!toolbar) return;
    auto items = toolbar->items();
    // Removes every entry that is this same object; when there is none, the items go back
    // unchanged.
    std::erase(items, item);
    toolbar->setItems(std::move(items), false);
}

}  // namespace velora::app
