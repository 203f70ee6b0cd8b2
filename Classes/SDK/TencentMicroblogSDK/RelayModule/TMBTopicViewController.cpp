/*
 * Shows a searchable list of topics and puts the chosen one, wrapped in # signs, into the compose
 * screen's text. The owner hands over the topics and the compose screen first; typing then
 * rebuilds a separate result list and reloads the table. Row count, cell text and selection all
 * read shownTopics(), so a row number means the same topic in each. Choosing a row or cancelling
 * dismisses the screen.
 */
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/TMBTopicViewController.h"

#include "Classes/SDK/TencentMicroblogSDK/RelayModule/NetworkOutage.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/TMBRebroadcastMsgViewController.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/tables/UITableViewCell.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr const char* kTopicStringTable = "Language";
constexpr const char* kTopicCellIdentifier = "cellid";

}  // namespace

// An empty list is refused and the earlier topics stay. The table isn't reloaded here, so set the
// topics before it is shown.
bool TMBTopicViewController::setTopic(std::vector<std::string> topics) {
    if (topics.empty()) return false;
    arrTopic_ = std::move(topics);
    return true;
}

// Null is refused and the earlier screen is kept. The pointer is locked at each use, so this list
// doesn't keep the compose screen alive.
bool TMBTopicViewController::setRebroadcatstMsgViewController(
    const std::shared_ptr<TMBRebroadcastMsgViewController>& screen) {
    if (!screen) return false;
    rebroadcastviewController_ = screen;
    return true;
}

bool TMBTopicViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientation::Portrait;
}

void TMBTopicViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
    view()->setBackgroundColor(UIColor::whiteColor());
    searchBar_ = std::make_shared<UISearchBar>(CGRect{{0, 0}, {320, 44}});
    searchBar_->setTag(kSearchBarTag);
    searchBar_->setPlaceholder(NSLocalizedStringFromTable("Search topic", kTopicStringTable));
    searchBar_->setShowsCancelButton(true);
    searchBar_->cancelButton()->setTitle(NSLocalizedStringFromTable("Cancel", kTopicStringTable));
    // A search bar normally enables its cancel button only during editing; here it must work at
    // once, as it is the way out without choosing a topic.
    searchBar_->cancelButton()->setEnabled(true);
    searchBar_->setDelegate(std::dynamic_pointer_cast<UISearchBarDelegate>(shared_from_this()));
    view()->addSubview(searchBar_);

    tableView_ = std::make_shared<UITableView>(CGRect{{0, 44}, {320, 504}});
    tableView_->setTag(kTableTag);
    // Each cell draws its own separator image, so the table's lines are turned off.
    tableView_->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    tableView_->setDataSource(std::dynamic_pointer_cast<UITableViewDataSource>(shared_from_this()));
    tableView_->setDelegate(std::dynamic_pointer_cast<UITableViewDelegate>(shared_from_this()));
    view()->addSubview(tableView_);

    noteView_ = std::make_shared<UINoteView>(CGRect{{80, 85}, {160, 160}});
    noteView_->setTag(kNoteTag);
    // Added last so that the note lies above the table.
    view()->addSubview(noteView_);
}

void TMBTopicViewController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    // Runs on each appearance, not just the first, so an outage that began meanwhile is noticed
    // too.
    NetworkOutage::noteIfOffline(*noteView_, kNoNetworkNoteDelaySeconds);
}

void TMBTopicViewController::showNoteView(const std::string& text) {
    noteView_->setNoteText(text);
    noteView_->showNoteView();
}

int TMBTopicViewController::tableViewNumberOfRowsInSection(UITableView&, int) {
    return static_cast<int>(shownTopics().size());
}

std::optional<CGFloat> TMBTopicViewController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return kRowHeight;
}

std::shared_ptr<UITableViewCell> TMBTopicViewController::tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                                        const NSIndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kTopicCellIdentifier);
    if (!cell) {
        cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, kTopicCellIdentifier);
        // The line is added only when a cell is created; a reused cell still has it, and adding it
        // again would stack copies. The text below is set every time, because a reused cell
        // carries its former topic.
        auto separator = std::make_shared<UIImageView>(UIImage::imageNamed("separatorLine.png"));
        separator->setFrame({{0, 43}, {320, 1}});
        cell->contentView()->addSubview(separator);
    }
    cell->textLabel()->setText("#" + shownTopics().at(static_cast<std::size_t>(indexPath.row())) + "#");
    return cell;
}

void TMBTopicViewController::tableViewDidSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    // Takes a copy, so the topic stays valid whatever the insertion and dismissal do to the lists.
    const std::string topic = shownTopics().at(static_cast<std::size_t>(indexPath.row()));
    // If the compose screen has gone, nothing is inserted but the list still closes.
    if (auto screen = rebroadcastviewController_.lock()) screen->insertTextAtCurrentIndex("#" + topic + "#");
    dismissViewControllerAnimated(true);
}

void TMBTopicViewController::searchBarTextDidChange(UISearchBar&, const std::string& searchText) {
    bSearching_ = !searchText.empty();
    arrSearchedTopic_.clear();
    if (bSearching_) {
        // The typed text itself becomes the first row, so a topic missing from the list can still
        // be chosen. With "music" and "film" loaded, typing "mus" shows "mus" and then "music".
        arrSearchedTopic_.push_back(searchText);
        for (const std::string& topic : arrTopic_) {
            // Matches anywhere in the topic, byte for byte, so upper and lower case count as
            // different.
            if (topic.find(searchText) != std::string::npos) arrSearchedTopic_.push_back(topic);
        }
    }
    // Also needed when the field is emptied, since the results were cleared and the old rows no
    // longer match.
    tableView_->reloadData();
}

void TMBTopicViewController::searchBarCancelButtonClicked(UISearchBar& searchBar) {
    // Puts the keyboard away before the screen closes; the compose text is left as it was.
    searchBar.resignFirstResponder();
    dismissViewControllerAnimated(true);
}

}  // namespace velora::app
