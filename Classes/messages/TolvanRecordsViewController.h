/*
 * Declares a paged record screen that is its own table data source, table delegate and pager
 * delegate. The state behind all three roles is small: the rows of one page, the current page and
 * the page count, which the pager's reply updates together. The views and the pager exist from
 * viewDidLoad on, and the page bar only between appearing and disappearing. The public accessors
 * expose this state read-only.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/messages/MessageRequest.h"
#include "Classes/messages/MessageRequestDelegate.h"
#include "Classes/messages/RecordsScreenParts.h"
#include "Classes/messages/UniMessage.h"
#include "Classes/uikit/ProgressHUD.h"
#include "Classes/uikit/SubstitutableDetailViewController.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/tables/UITableView.h"
#include "platform/ui/controllers/UIViewController.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The instant-messaging records the service keeps for the user, twenty a
// page, text only, asked again each time the screen shows. A detail screen
// of the split view, landscape only; nothing in the application opens it
// yet. Main thread.
class TolvanRecordsViewController : public UIViewController,
                                    public UITableViewDataSource,
                                    public UITableViewDelegate,
                                    public MessageRequestDelegate,
                                    public SubstitutableDetailViewController {
public:
    // Used for the range asked for, for the number of pages and as the cap on rows, so all three
    // change together.
    static constexpr int kPageSize = 20;
    // Width of the web view and of the line under it, and the width at which row heights are
    // measured.
    static constexpr CGFloat kMeasureWidth = 806;
    // Wrapping width used when the web view's own height is computed.
    static constexpr CGFloat kTextWidth = 807;
    static constexpr const char* kTitle = "Tolvan记录";
    static constexpr const char* kEmptyPicture = "tolvanDefault";
    static constexpr const char* kUsageEvent = "30300008";

    explicit TolvanRecordsViewController(std::optional<std::string> nibName = std::nullopt);
    ~TolvanRecordsViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;

    // Called by name from RecordsScreenParts::pageBarOf, so these two must stay public and keep
    // their names.
    void pageToolBarFrontBtnPressed();
    void pageToolBarNextBtnPressed();
    void checkBtnEnable();

    int tableViewNumberOfRowsInSection(UITableView& tableView, int section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                    const NSIndexPath& indexPath) override;
    std::optional<CGFloat> tableViewHeightForRowAtIndexPath(UITableView& tableView,
                                                            const NSIndexPath& indexPath) override;
    void tableViewWillDisplayCell(UITableView& tableView, UITableViewCell& cell, const NSIndexPath& indexPath) override;

    // Ends every request, failed ones included; the overlay and the touch lock are lifted here.
    void messageResponse(const std::optional<std::vector<UniMessageRef>>& messages, int totalCount, int requestType,
                         int status) override;

    const std::shared_ptr<UITableView>& mainTableView() const { return mainTableView_; }
    const std::shared_ptr<UIImageView>& coverView() const { return coverView_; }
    const RecordsScreenParts::PageBar& pageBar() const { return pageBar_; }
    const std::vector<UniMessageRef>& valueArray() const { return valueArray_; }
    int firstPage() const { return firstPage_; }
    int lastPage() const { return lastPage_; }
    // The overlay doubles as the loading flag; there is no separate state to keep in step.
    bool isLoading() const { return progressHUD_ != nullptr; }

private:
    std::shared_ptr<UITableView> mainTableView_;
    // Null unless the loading overlay is up.
    std::shared_ptr<ProgressHUD> progressHUD_;
    std::shared_ptr<UIImageView> coverView_;
    std::shared_ptr<UIToolbar> titleBar_;
    // All members are null while the screen is off display, so code that a late reply can reach
    // must test them first.
    RecordsScreenParts::PageBar pageBar_;
    // The rows of the current page only. Each reply replaces the list, and a failed one empties
    // it.
    std::vector<UniMessageRef> valueArray_;
    // Null until viewDidLoad. Owned here, so it goes away with the screen and withdraws its
    // registrations and its scheduled request.
    std::unique_ptr<MessageRequest> msgReq_;
    // The page being shown, not the first of a range; 0 after an empty or failed reply.
    int firstPage_ = 0;
    // Number of pages by the latest reply; 0 before the first one and when there are no records.
    int lastPage_ = 0;

    std::weak_ptr<TolvanRecordsViewController> weakSelf();
    void addPageToolbar();
    void askPage(int page);
    // Moves to the page, kept within 1 to lastPage.
    void turnTo(int page);
    // Blocks input on this view, the page bar and the window; setProgressHUDHide is its
    // counterpart and must follow.
    void loadProgressHUD();
    void setProgressHUDHide();
    void showNoNetwork();
    // Needs both a network and a user who is online.
    static bool mayLoad();
    static CGFloat textHeight(const UniMessage& message, CGFloat width);
};

}  // namespace velora::app
