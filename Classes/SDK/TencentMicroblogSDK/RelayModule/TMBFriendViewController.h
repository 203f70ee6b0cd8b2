#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/SDK/TencentMicroblogSDK/RelayModule/UINoteView.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/Dict.h"
#include "platform/ui/text/UISearchBar.h"
#include "platform/ui/text/UISearchBarDelegate.h"
#include "platform/ui/tables/UITableView.h"
#include "platform/ui/controllers/UIViewController.h"
#include "Classes/Namespace.h"

namespace velora::app {

class TMBRebroadcastMsgViewController;

// The compose screen's friend picker: the mutual friends in sections by the
// pinyin initial of their nicknames, the frequent contacts in a section on
// top, a search by typed initials, avatars from the account's cache or
// downloaded once the table stands still. A chosen friend goes into the
// compose screen as "@name ". A nickname that is missing or empty, or whose
// initial is not printable ASCII, files under "#". Drawn 320 points wide,
// portrait only. Make it with std::make_shared. Main thread.
class TMBFriendViewController : public UIViewController,
                                public UITableViewDataSource,
                                public UITableViewDelegate,
                                public UISearchBarDelegate {
public:
    static constexpr const char* kIndexKey = "index";
    static constexpr const char* kIndexFriendKey = "indexFriend";
    static constexpr const char* kPortraitKey = "friendPortrait";
    static constexpr const char* kFrequentSection = "常用联系人";
    static constexpr const char* kFrequentIndexTitle = "常";
    static constexpr const char* kOtherSection = "#";
    static constexpr const char* kSearchPlaceholder = "搜索";
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kFriendCellIdentifier = "friendCell";
    static constexpr const char* kKeyCellIdentifier = "keyCell";
    static constexpr const char* kAvatarSize = "/100";
    static constexpr int kTableTag = 11;
    static constexpr int kSearchBarTag = 20;
    static constexpr int kDimmingTag = 21;
    static constexpr int kNoteTag = 24;
    static constexpr double kNoNetworkNoteDelaySeconds = 1.0;
    static constexpr CGFloat kRowHeight = 55;

    // The section key of a nickname: its first character's pinyin initial, upper-cased.
    static std::string sectionKeyOf(const std::string& nick);
    // The initials a search compares, one byte per UTF-16 unit.
    static std::string searchInitialsOf(const std::string& text);

    // False for an empty name.
    bool setUserName(const std::string& name);
    // False for none. The compose screen is not owned.
    bool setRebroadcatstMsgViewController(const std::shared_ptr<TMBRebroadcastMsgViewController>& screen);
    // False, changing nothing, when either list is missing.
    bool setFriend(const ArrayRef& mutual, const ArrayRef& intimate);
    void showNoteView(const std::string& text);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;
    void onButtonBack();
    void backgroundTap();

    int numberOfSectionsInTableView(UITableView& tableView) override;
    int tableViewNumberOfRowsInSection(UITableView& tableView, int section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                    const NSIndexPath& indexPath) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(UITableView& tableView, int section) override;
    std::vector<std::string> sectionIndexTitlesForTableView(UITableView& tableView) override;
    int tableViewSectionForSectionIndexTitle(UITableView& tableView, const std::string& title, int index) override;
    std::optional<CGFloat> tableViewHeightForRowAtIndexPath(UITableView& tableView,
                                                            const NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void scrollViewWillBeginDragging(UIScrollView& scrollView) override;
    void scrollViewDidEndDragging(UIScrollView& scrollView, bool decelerate) override;
    void scrollViewDidEndDecelerating(UIScrollView& scrollView) override;
    void searchBarTextDidBeginEditing(UISearchBar& searchBar) override;
    void searchBarTextDidChange(UISearchBar& searchBar, const std::string& searchText) override;
    void searchBarSearchButtonClicked(UISearchBar& searchBar) override;
    void searchBarCancelButtonClicked(UISearchBar& searchBar) override;

    const std::vector<DictRef>& arrIndexFriend() const { return arrIndexFriend_; }
    const std::vector<DictRef>& arrFriend() const { return arrFriend_; }
    const std::vector<DictRef>& arrSearchFriend() const { return arrSearchFriend_; }
    bool isSearching() const { return bSearchFriend_; }
    const std::shared_ptr<UITableView>& tableView() const { return tableView_; }
    const std::shared_ptr<UISearchBar>& searchBar() const { return searchBar_; }
    const std::shared_ptr<UIView>& dimmingView() const { return dimmingView_; }

private:
    std::vector<DictRef> arrMutualFriend_;
    std::vector<DictRef> arrIntimateFriend_;
    std::vector<DictRef> arrFriend_;
    std::vector<DictRef> arrIndexFriend_;
    std::vector<DictRef> arrSearchFriend_;
    bool bSearchFriend_ = false;
    std::string strUserName_;
    std::weak_ptr<TMBRebroadcastMsgViewController> rebroadcastviewController_;
    std::shared_ptr<UITableView> tableView_;
    std::shared_ptr<UISearchBar> searchBar_;
    std::shared_ptr<UIView> dimmingView_;
    std::shared_ptr<UINoteView> noteView_;

    void buildTopBar();
    void placeInSection(const DictRef& friendEntry);
    // The entry of a row in the table's current mode.
    DictRef entryAt(const NSIndexPath& indexPath) const;
    std::shared_ptr<UITableViewCell> createFriendCell(UITableView& tableView, const NSIndexPath& indexPath,
                                                      const DictRef& data);
    std::shared_ptr<UITableViewCell> createKeyCell(UITableView& tableView, const DictRef& data);
    // Starts the avatar downloads of the visible rows that have none yet.
    void loadHeadForOnScreen(bool searching);
    void startAvatarDownload(UITableViewCell& cell, const DictRef& entry);
    void hideKeyboardAndDimming();
};

}  // namespace velora::app
