#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes/SDK/TencentMicroblogSDK/RelayModule/UINoteView.h"
#include "platform/ui/text/UISearchBar.h"
#include "platform/ui/text/UISearchBarDelegate.h"
#include "platform/ui/tables/UITableView.h"
#include "platform/ui/controllers/UIViewController.h"
#include "Classes/Namespace.h"

namespace velora::app {

class TMBRebroadcastMsgViewController;

// The compose screen's topic picker: the recently used topics, filtered by
// the typed text (which itself comes first); a chosen one goes into the
// compose screen between "#" marks. Drawn 320 points wide, portrait only.
// Make it with std::make_shared. Main thread.
class TMBTopicViewController : public UIViewController,
                               public UITableViewDataSource,
                               public UITableViewDelegate,
                               public UISearchBarDelegate {
public:
    static constexpr int kSearchBarTag = 11;
    static constexpr int kTableTag = 12;
    static constexpr int kNoteTag = 14;
    static constexpr double kNoNetworkNoteDelaySeconds = 1.0;
    static constexpr CGFloat kRowHeight = 44;

    // False, keeping the topics, for an empty list.
    bool setTopic(std::vector<std::string> topics);
    // False for none. The compose screen is not owned.
    bool setRebroadcatstMsgViewController(const std::shared_ptr<TMBRebroadcastMsgViewController>& screen);
    void showNoteView(const std::string& text);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;

    int tableViewNumberOfRowsInSection(UITableView& tableView, int section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                    const NSIndexPath& indexPath) override;
    std::optional<CGFloat> tableViewHeightForRowAtIndexPath(UITableView& tableView,
                                                            const NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void searchBarTextDidChange(UISearchBar& searchBar, const std::string& searchText) override;
    void searchBarCancelButtonClicked(UISearchBar& searchBar) override;

    const std::shared_ptr<UITableView>& tableView() const { return tableView_; }
    const std::shared_ptr<UISearchBar>& searchBar() const { return searchBar_; }
    const std::shared_ptr<UINoteView>& noteView() const { return noteView_; }
    // The rows shown.
    const std::vector<std::string>& shownTopics() const { return bSearching_ ? arrSearchedTopic_ : arrTopic_; }

private:
    std::vector<std::string> arrTopic_;
    std::vector<std::string> arrSearchedTopic_;
    bool bSearching_ = false;
    std::weak_ptr<TMBRebroadcastMsgViewController> rebroadcastviewController_;
    std::shared_ptr<UITableView> tableView_;
    std::shared_ptr<UISearchBar> searchBar_;
    std::shared_ptr<UINoteView> noteView_;
};

}  // namespace velora::app
