/*
 * Keeps the friends in three lists that share the same entry dictionaries: arrFriend_ is the flat
 * list a search scans, arrIndexFriend_ holds the sections, and arrSearchFriend_ the rows of the
 * current search. setFriend rebuilds the first two and the search bar callbacks the third.
 * bSearchFriend_ decides which list the table methods read, so whoever changes it must reload the
 * table. A portrait read from disk is kept in its entry under kPortraitKey; other avatars are
 * downloaded only while the table rests and no search is on.
 */
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/TMBFriendViewController.h"

#include <filesystem>

#include "Classes/SDK/TencentMicroblogSDK/FileStreame.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/ComposeTopBar.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/NetworkOutage.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/TMBRebroadcastMsgViewController.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/UITableViewFriendCell.h"
#include "Classes/SDK/TencentMicroblogSDK/TMBCarriedValue.h"
#include "platform/foundation/PinyinInitials.h"
#include "platform/foundation/Text.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr const char* kStringTable = "Language";
constexpr const char* kPlaceholderPortrait = "friendPortrait.png";

// The pinyin initial of an ideograph, else the unit's low byte.
char initialOfUnit(char16_t unit) {
    // For ASCII the low byte is the character itself, but other units without a pinyin initial are
    // cut down as well: U+0141 gives 0x41, 'A'.
    return PinyinInitials::initialOf(unit).value_or(static_cast<char>(unit & 0xFF));
}

std::string nickOf(const DictRef& entry) {
    // A missing nickname and one of another type both come back as the empty string.
    const Value nick = entry->get("nick");
    return nick.isString() ? nick.string() : std::string();
}

}  // namespace

std::string TMBFriendViewController::sectionKeyOf(const std::string& nick) {
    const std::u16string wide = Text::toUtf16(nick);
    if (wide.empty()) return kOtherSection;
    // Only the first UTF-16 unit counts: "bob" gives 'b' and files under "B", "7up" under "7".
    char initial = initialOfUnit(wide[0]);
    if (initial >= 'a' && initial <= 'z') initial = static_cast<char>(initial - 'a' + 'A');
    // A space (0x20) falls below the range. Bytes from 0x80 up fail one of the two tests whether
    // char is signed or not.
    if (initial < 0x21 || initial > 0x7E) return kOtherSection;
    return std::string(1, initial);
}

std::string TMBFriendViewController::searchInitialsOf(const std::string& text) {
    std::string initials;
    // Case is kept, unlike in sectionKeyOf, so a typed "A" does not match the nickname "ab".
    for (char16_t unit : Text::toUtf16(text)) initials += initialOfUnit(unit);
    return initials;
}

bool TMBFriendViewController::setUserName(const std::string& name) {
    if (name.empty()) return false;
    strUserName_ = name;
    return true;
}

bool TMBFriendViewController::setRebroadcatstMsgViewController(
    const std::shared_ptr<TMBRebroadcastMsgViewController>& screen) {
    if (!screen) return false;
    rebroadcastviewController_ = screen;
    return true;
}

bool TMBFriendViewController::setFriend(const ArrayRef& mutual, const ArrayRef& intimate) {
    if (!mutual || !intimate) return false;
    const auto entriesOf = [](const ArrayRef& list) {
        std::vector<DictRef> entries;
        for (std::size_t i = 0; i < list->size(); ++i) {
            // List items that are not dictionaries are dropped, so later code can use each entry
            // without a null test.
            if (const DictRef entry = list->get(i).dict()) entries.push_back(entry);
        }
        return entries;
    };
    arrMutualFriend_ = entriesOf(mutual);
    arrIntimateFriend_ = entriesOf(intimate);
    // With no mutual friends the flat list is simply the intimate contacts, and only the frequent
    // section will exist.
    arrFriend_ = arrMutualFriend_.empty() ? arrIntimateFriend_ : arrMutualFriend_;
    if (!arrMutualFriend_.empty()) {
        for (const DictRef& contact : arrIntimateFriend_) {
            bool known = false;
            // Entries are matched by "name", not by nickname. Mutual a, b and intimate b, c give
            // a, b, c. Since arrFriend_ grows during the loop, a contact repeated in the intimate
            // list is also added just once.
            for (const DictRef& listed : arrFriend_) known = known || listed->get("name") == contact->get("name");
            if (!known) arrFriend_.push_back(contact);
        }
    }
    arrIndexFriend_.clear();
    for (const DictRef& mutualFriend : arrMutualFriend_) {
        // Forgetting the stored portrait makes createFriendCell look at the avatar file again
        // after new lists arrive.
        mutualFriend->remove(kPortraitKey);
        placeInSection(mutualFriend);
    }
    if (!arrIntimateFriend_.empty()) {
        auto frequent = std::make_shared<Array>();
        for (const DictRef& contact : arrIntimateFriend_) {
            contact->remove(kPortraitKey);
            frequent->push(contact);
        }
        // The frequent section goes in after all mutual friends are placed. Its key starts with a
        // byte above ASCII, so placeInSection would treat it as greater than the other keys and
        // insert their sections ahead of it.
        arrIndexFriend_.insert(arrIndexFriend_.begin(),
                               Dict::make({{kIndexKey, kFrequentSection}, {kIndexFriendKey, frequent}}));
    }
    // The lists may be set before the view is loaded, when there is no table yet.
    if (tableView_) tableView_->reloadData();
    return true;
}

// Sections stay in ascending key order; friends keep the list's order within one.
void TMBFriendViewController::placeInSection(const DictRef& friendEntry) {
    const std::string key = sectionKeyOf(nickOf(friendEntry));
    for (auto it = arrIndexFriend_.begin(); it != arrIndexFriend_.end(); ++it) {
        const std::string sectionKey = (*it)->get(kIndexKey).string();
        if (sectionKey == key) return (*it)->get(kIndexFriendKey).array()->push(friendEntry);
        // The first greater key shows that this key has no section and marks its place: with
        // sections B and M, a friend under K goes in before M. The insert invalidates the
        // iterator, so the method must return at once.
        if (sectionKey > key) {
            arrIndexFriend_.insert(it, Dict::make({{kIndexKey, key}, {kIndexFriendKey, Array::make({friendEntry})}}));
            return;
        }
    }
    // Reached when no section has an equal or greater key, which includes the very first friend.
    arrIndexFriend_.push_back(Dict::make({{kIndexKey, key}, {kIndexFriendKey, Array::make({friendEntry})}}));
}

bool TMBFriendViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientation::Portrait;
}

void TMBFriendViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    // The bar from buildTopBar takes the place of the navigation bar.
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
    view()->setBackgroundColor(UIColor::whiteColor());
    buildTopBar();
    auto self = shared_from_this();
    searchBar_ = std::make_shared<UISearchBar>(CGRect{{0, 44}, {320, 44}});
    searchBar_->setTag(kSearchBarTag);
    searchBar_->setPlaceholder(kSearchPlaceholder);
    // shared_from_this returns the base class pointer, so each delegate role needs its own cast.
    searchBar_->setDelegate(std::dynamic_pointer_cast<UISearchBarDelegate>(self));
    view()->addSubview(searchBar_);

    tableView_ = std::make_shared<UITableView>(CGRect{{0, 88}, {320, 460}});
    tableView_->setTag(kTableTag);
    tableView_->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    tableView_->setDataSource(std::dynamic_pointer_cast<UITableViewDataSource>(self));
    tableView_->setDelegate(std::dynamic_pointer_cast<UITableViewDelegate>(self));
    view()->addSubview(tableView_);

    // Added after the table so that it covers it. It starts at 88, below the top bar and the
    // search bar (44 + 44), which leaves both of them usable while the list is dimmed.
    dimmingView_ = std::make_shared<UIView>(CGRect{{0, 88}, {320, 372}});
    dimmingView_->setTag(kDimmingTag);
    dimmingView_->setBackgroundColor(UIColor::blackColor());
    dimmingView_->setAlpha(0.7);
    dimmingView_->setHidden(true);
    auto tap = UIButton::buttonWithType(UIButtonType::Custom);
    tap->setFrame(dimmingView_->bounds());
    // The picker owns the dimming view, which holds the button and its closure; a strong pointer
    // here would close a cycle and keep the picker alive.
    std::weak_ptr<TMBFriendViewController> weak = std::dynamic_pointer_cast<TMBFriendViewController>(self);
    tap->addTarget(weak, [weak](UIControl&) {
        if (auto picker = weak.lock()) picker->backgroundTap();
    });
    dimmingView_->addSubview(tap);
    view()->addSubview(dimmingView_);

    // Added last, so a note shows above the table and the dimming.
    noteView_ = std::make_shared<UINoteView>(CGRect{{80, 85}, {160, 160}});
    noteView_->setTag(kNoteTag);
    view()->addSubview(noteView_);
}

void TMBFriendViewController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    // Needs the note view from viewDidLoad, and tests the network again each time the screen
    // appears.
    NetworkOutage::noteIfOffline(*noteView_, kNoNetworkNoteDelaySeconds);
}

void TMBFriendViewController::buildTopBar() {
    auto bar = ComposeTopBar::make(NSLocalizedStringFromTable("Friends", kStringTable));
    view()->addSubview(bar);
    std::weak_ptr<TMBFriendViewController> weak = std::dynamic_pointer_cast<TMBFriendViewController>(shared_from_this());
    ComposeTopBar::addButton(*bar, ComposeTopBar::kLeftButtonFrame, NSLocalizedStringFromTable("Back", kStringTable),
                             "composequxiaobtn.png", weak, [weak] {
                                 if (auto picker = weak.lock()) picker->onButtonBack();
                             });
}

void TMBFriendViewController::showNoteView(const std::string& text) {
    // Call it only once the view is loaded; until then noteView_ is null.
    noteView_->setNoteText(text);
    noteView_->showNoteView();
}

void TMBFriendViewController::onButtonBack() { dismissViewControllerAnimated(true); }

void TMBFriendViewController::backgroundTap() {
    // Ends the editing but leaves the search text and the search mode as they are.
    searchBar_->setShowsCancelButton(false);
    hideKeyboardAndDimming();
}

void TMBFriendViewController::hideKeyboardAndDimming() {
    searchBar_->resignFirstResponder();
    dimmingView_->setHidden(true);
}

int TMBFriendViewController::numberOfSectionsInTableView(UITableView&) {
    // A search shows one flat section without a header or index; otherwise each entry of
    // arrIndexFriend_ is a section.
    return bSearchFriend_ ? 1 : static_cast<int>(arrIndexFriend_.size());
}

int TMBFriendViewController::tableViewNumberOfRowsInSection(UITableView&, int section) {
    if (bSearchFriend_) return static_cast<int>(arrSearchFriend_.size());
    return static_cast<int>(arrIndexFriend_.at(static_cast<std::size_t>(section))->get(kIndexFriendKey).array()->size());
}

std::optional<std::string> TMBFriendViewController::tableViewTitleForHeaderInSection(UITableView&, int section) {
    if (bSearchFriend_) return std::nullopt;
    return arrIndexFriend_.at(static_cast<std::size_t>(section))->get(kIndexKey).string();
}

std::vector<std::string> TMBFriendViewController::sectionIndexTitlesForTableView(UITableView&) {
    std::vector<std::string> titles;
    if (bSearchFriend_) return titles;
    for (const DictRef& section : arrIndexFriend_) titles.push_back(section->get(kIndexKey).string());
    // The frequent section is first whenever there are intimate contacts, so its long name can be
    // swapped for the short title by position.
    if (!arrIntimateFriend_.empty() && !titles.empty()) titles.front() = kFrequentIndexTitle;
    return titles;
}

int TMBFriendViewController::tableViewSectionForSectionIndexTitle(UITableView&, const std::string&, int index) {
    // Titles are built one per section in the same order, so the title's index is already the
    // section number.
    return index;
}

std::optional<CGFloat> TMBFriendViewController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return kRowHeight;
}

DictRef TMBFriendViewController::entryAt(const NSIndexPath& indexPath) const {
    const auto row = static_cast<std::size_t>(indexPath.row());
    // The section is ignored during a search. An index that no longer fits the lists throws from
    // at(), which is why they must not change without a reload.
    if (bSearchFriend_) return arrSearchFriend_.at(row);
    return arrIndexFriend_.at(static_cast<std::size_t>(indexPath.section()))->get(kIndexFriendKey).array()->get(row).dict();
}

std::shared_ptr<UITableViewCell> TMBFriendViewController::tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                                         const NSIndexPath& indexPath) {
    const DictRef entry = entryAt(indexPath);
    // Row 0 of a search is the typed text itself, not a friend, so it gets a plain cell without an
    // avatar.
    if (bSearchFriend_ && indexPath.row() == 0) return createKeyCell(tableView, entry);
    return createFriendCell(tableView, indexPath, entry);
}

std::shared_ptr<UITableViewCell> TMBFriendViewController::createKeyCell(UITableView& tableView, const DictRef& data) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kKeyCellIdentifier);
    if (!cell) {
        cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, kKeyCellIdentifier);
        // Added only when the cell is created; a reused cell already has its line. It fills the
        // last point of the row, at 55 - 1 = 54.
        auto separator = std::make_shared<UIImageView>(
            UIImage::imageNamed("separatorLine.png")->stretchableImageWithLeftCapWidth(1, 1));
        separator->setFrame({{0, kRowHeight - 1}, {320, 1}});
        cell->contentView()->addSubview(separator);
    }
    cell->textLabel()->setText(nickOf(data));
    return cell;
}

std::shared_ptr<UITableViewCell> TMBFriendViewController::createFriendCell(UITableView& tableView, const NSIndexPath&,
                                                                           const DictRef& data) {
    auto cell = std::dynamic_pointer_cast<UITableViewFriendCell>(tableView.dequeueReusableCellWithIdentifier(kFriendCellIdentifier));
    if (!cell) {
        cell = std::make_shared<UITableViewFriendCell>(UITableViewCellStyle::Default, kFriendCellIdentifier);
        auto separator = std::make_shared<UIImageView>(UIImage::imageNamed("separatorLine.png"));
        separator->setFrame({{0, 54}, {320, 1}});
        cell->contentView()->addSubview(separator);
    }
    // A reused cell may still be loading the avatar of its former row, which would then appear
    // beside the wrong name.
    cell->stopDownloadHead();
    cell->nameLabel()->setText(nickOf(data));
    // The avatar is looked for in three places, cheapest first: the entry, the account's avatar
    // file, then the network with a placeholder shown meanwhile.
    if (const UIImageRef portrait = TMBCarriedValue<UIImageRef>::from(data->get(kPortraitKey))) {
        cell->imageviewHead()->setImage(portrait);
        return cell;
    }
    const auto path = FileStreame::getHeadPath(strUserName_, data->get("head").stringValue());
    std::error_code error;
    // The error_code overload reports a file system failure as false instead of throwing. A file
    // that does not decode falls through to the placeholder.
    if (path && std::filesystem::exists(*path, error)) {
        if (const UIImageRef stored = UIImage::imageWithContentsOfFile(*path)) {
            // Stored in the entry so the next display skips the disk and loadHeadForOnScreen
            // passes the row over.
            data->set(kPortraitKey, TMBCarriedValue<UIImageRef>::value(stored));
            cell->imageviewHead()->setImage(stored);
            return cell;
        }
    }
    cell->imageviewHead()->setImage(UIImage::imageNamed(kPlaceholderPortrait));
    // Rows that scroll past start no download; the scroll callbacks catch up on the visible ones
    // once the table stops.
    if (!tableView.isDragging() && !tableView.isDecelerating() && !bSearchFriend_) startAvatarDownload(*cell, data);
    return cell;
}

void TMBFriendViewController::startAvatarDownload(UITableViewCell& cell, const DictRef& entry) {
    auto* friendCell = dynamic_cast<UITableViewFriendCell*>(&cell);
    const std::string head = entry->get("head").stringValue();
    const auto path = FileStreame::getHeadPath(strUserName_, head);
    // Does nothing for a cell of another type, an entry without a head address, or when no cache
    // path can be formed.
    if (!friendCell || head.empty() || !path) return;
    friendCell->setHeadPath(*path);
    // The size is appended to the address as a path part: "x" becomes "x/100".
    friendCell->startDownloadHead(head + kAvatarSize);
}

void TMBFriendViewController::loadHeadForOnScreen(bool searching) {
    if (searching) return;
    for (const NSIndexPath& indexPath : tableView_->indexPathsForVisibleRows()) {
        const DictRef entry = entryAt(indexPath);
        if (!entry->get(kPortraitKey).isNil()) continue;
        // The table may have no cell for a row, which is then skipped.
        if (auto cell = tableView_->cellForRowAtIndexPath(indexPath)) startAvatarDownload(*cell, entry);
    }
}

void TMBFriendViewController::tableViewDidSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    // The typed-text row has no "name", so the search bar's text is used: typing "bob" and
    // choosing row 0 inserts "@bob ". Friends are inserted by "name", though the list shows the
    // nickname.
    const std::string name = bSearchFriend_ && indexPath.row() == 0 ? searchBar_->text()
                                                                    : entryAt(indexPath)->get("name").stringValue();
    // If the compose screen is already gone, the picker just closes.
    if (auto screen = rebroadcastviewController_.lock()) screen->insertTextAtCurrentIndex("@" + name + " ");
    dismissViewControllerAnimated(true);
}

void TMBFriendViewController::scrollViewWillBeginDragging(UIScrollView&) {
    searchBar_->resignFirstResponder();
    // A search bar disables its cancel button when it loses the keyboard, so it is enabled again
    // afterwards to let the user leave the search while scrolling.
    searchBar_->cancelButton()->setEnabled(true);
}

void TMBFriendViewController::scrollViewDidEndDragging(UIScrollView&, bool decelerate) {
    // If the table still glides, scrollViewDidEndDecelerating does this instead, once it has
    // stopped.
    if (!decelerate) loadHeadForOnScreen(bSearchFriend_);
}

void TMBFriendViewController::scrollViewDidEndDecelerating(UIScrollView&) { loadHeadForOnScreen(bSearchFriend_); }

void TMBFriendViewController::searchBarTextDidBeginEditing(UISearchBar& searchBar) {
    searchBar.setShowsCancelButton(true);
    searchBar.cancelButton()->setTitle(kCancelTitle);
    dimmingView_->setHidden(false);
}

void TMBFriendViewController::searchBarTextDidChange(UISearchBar&, const std::string& searchText) {
    arrSearchFriend_.clear();
    bSearchFriend_ = !searchText.empty();
    // Results must be visible while there is text; clearing the field brings back the dimmed
    // section list.
    dimmingView_->setHidden(bSearchFriend_);
    if (bSearchFriend_) {
        // This entry carries only "nick", which is what createKeyCell shows as row 0, so a search
        // has at least one row even without a match.
        arrSearchFriend_.push_back(Dict::make({{"nick", searchText}}));
        const std::string typed = searchInitialsOf(searchText);
        for (const DictRef& candidate : arrFriend_) {
            const std::string nick = nickOf(candidate);
            // The typed initials may stand anywhere in the nickname's, and ideographs are compared
            // by initial alone, so different ones with the same initial match each other.
            if (!nick.empty() && searchInitialsOf(nick).find(typed) != std::string::npos) {
                arrSearchFriend_.push_back(candidate);
            }
        }
    }
    tableView_->reloadData();
}

// The rows already follow each keystroke, so the search button only has to uncover them.
void TMBFriendViewController::searchBarSearchButtonClicked(UISearchBar&) { hideKeyboardAndDimming(); }

void TMBFriendViewController::searchBarCancelButtonClicked(UISearchBar& searchBar) {
    // Mode and rows are reset together before the reload, so the table goes back to the sections.
    bSearchFriend_ = false;
    arrSearchFriend_.clear();
    searchBar.setShowsCancelButton(false);
    searchBar.setText("");
    hideKeyboardAndDimming();
    tableView_->reloadData();
}

}  // namespace velora::app
