/*
 * Builds one screen of a folder picker in code and fills its table from the cached folder tree.
 * The owner sets the path, the excluded folder IDs and the delegate, then calls refreshUI, which
 * looks the folder up, takes a filtered and sorted copy and reloads the table. The table callbacks
 * read only that copy, so rows and taps agree on the order until the next refresh. Taps on rows
 * and buttons change nothing here: they go to the delegate, which is handed the next path or the
 * target folder's ID.
 */
#include "Classes/filemanager/movepicker/CloudManagerRemFileFoldV.h"

#include <algorithm>

#include "Classes/cloudtree/CloudModelControl.h"
#include "Classes/filemanager/UIImageYBPrivateFunction.h"
#include "Classes/filemanager/movepicker/cloudManagerRemFoldCell.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/Value.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr CGFloat kTitleBarHeight = 46;
// Starts at 415 and ends at 465, the same bottom edge as the table (46 + 419), so the bar covers
// the table's last 50 points.
constexpr CGRect kToolBarFrame{{0, 415}, {320, 50}};

// Read as an integer: a higher value sorts earlier, and any non-zero value gets the system folder
// icon.
int systemRank(const CloudFoldModel& folder) { return Value(folder.foldIsSystemFold()).intValue(); }

// "/root/top" is the first top-level folder, where every picker starts.
bool isTopLevel(const std::string& path) { return std::count(path.begin(), path.end(), '/') == 2; }

std::shared_ptr<UIButton> toolButton(CGRect frame, const char* image, const char* title) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(frame);
    button->setBackgroundImage(UIImage::imageNamed(image));
    button->setTitle(title);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(14));
    return button;
}

}  // namespace

// Two steps, because build() calls shared_from_this(), which works only once a shared_ptr owns the
// view. The constructor is private, so std::make_shared can't be used here.
std::shared_ptr<CloudManagerRemFileFoldV> CloudManagerRemFileFoldV::create(CGRect frame) {
    std::shared_ptr<CloudManagerRemFileFoldV> view(new CloudManagerRemFileFoldV(frame));
    view->build();
    return view;
}

CloudManagerRemFileFoldV::CloudManagerRemFileFoldV(CGRect frame) : UIView(frame) {}

std::shared_ptr<CloudManagerRemFileFoldV> CloudManagerRemFileFoldV::self() {
    return std::static_pointer_cast<CloudManagerRemFileFoldV>(shared_from_this());
}

void CloudManagerRemFileFoldV::build() {
    const std::weak_ptr<CloudManagerRemFileFoldV> weak = self();
    // The view owns its buttons and they keep these handlers, so a strong pointer here would form
    // a cycle and the view would never be freed. Locking also keeps the view alive until the
    // action returns, even if the delegate drops it meanwhile.
    auto on = [weak](void (CloudManagerRemFileFoldV::*action)()) {
        return [weak, action](UIControl&) {
            if (auto view = weak.lock()) ((*view).*action)();
        };
    };

    auto background = std::make_shared<UIImageView>(bounds());
    background->setImage(UIImage::imageNamed("CloudFileFoldManagerV_bg"));
    addSubview(background);
    auto titleBar = std::make_shared<UIImageView>(CGRect{{0, 0}, {320, kTitleBarHeight}});
    titleBar->setImage(UIImageYBPrivateFunction::imageByName("CloudRemFileFoldV_NavigationBg", "png"));
    addSubview(titleBar);

    g_TitleLable_ = std::make_shared<UILabel>(CGRect{{50, 0}, {220, kTitleBarHeight}});
    g_TitleLable_->setBackgroundColor(UIColor::clearColor());
    g_TitleLable_->setTextAlignment(UITextAlignment::Center);
    g_TitleLable_->setTextColor(UIColor::whiteColor());
    addSubview(g_TitleLable_);

    g_BackBtn_ = UIButton::buttonWithType(UIButtonType::Custom);
    g_BackBtn_->setFrame({{0, 0}, {kTitleBarHeight, kTitleBarHeight}});
    g_BackBtn_->setImage(UIImageYBPrivateFunction::imageByName("CloudManagerRootVC_BackNormal", "png"));
    // Not added to the view here; refreshUI() adds or removes it according to the depth of the
    // path.
    g_BackBtn_->addTarget(weak, on(&CloudManagerRemFileFoldV::clickBack));

    foldsPathTableView_ = std::make_shared<UITableView>(CGRect{{0, kTitleBarHeight}, {320, 419}});
    // Lets the last row scroll clear of the toolbar that overlaps the table.
    foldsPathTableView_->setContentInset({0, 0, 50, 0});
    foldsPathTableView_->setBackgroundColor(UIColor::clearColor());
    addSubview(foldsPathTableView_);

    toolBarView_ = std::make_shared<UIView>(kToolBarFrame);
    auto toolBarImage = std::make_shared<UIImageView>(CGRect{{0, 0}, kToolBarFrame.size});
    toolBarImage->setImage(UIImage::imageNamed("CloudRemFileFoldV_MoveToolBg"));
    toolBarImage->setAlpha(0.9);
    toolBarView_->addSubview(toolBarImage);
    const CGFloat w = kToolBarFrame.size.width;
    const CGFloat h = kToolBarFrame.size.height;
    // Three 10-point gaps leave 290 of the 320 points, so a third is about 96.7. Move takes two
    // thirds, from 10 to about 203.3, and Cancel runs from about 213.3 to 310.
    const CGFloat third = (w - 30) / 3;
    moveHereButton_ = toolButton({{10, (h - 35) / 2}, {2 * third, 35}}, "CloudRemFileFoldV_MoveHere", "移动到这里...");
    moveHereButton_->addTarget(weak, on(&CloudManagerRemFileFoldV::clickMoveHere));
    toolBarView_->addSubview(moveHereButton_);
    cancelButton_ = toolButton({{2 * third + 20, (h - 35) / 2}, {third, 34}}, "CloudRemFileFoldV_CancelMove", "取 消");
    cancelButton_->addTarget(weak, on(&CloudManagerRemFileFoldV::clickMoveCancel));
    toolBarView_->addSubview(cancelButton_);
    addSubview(toolBarView_);
}

void CloudManagerRemFileFoldV::refreshUI() {
    // Cleared before the lookup, so a path that isn't found gives an empty list and a blank or
    // top-level title instead of the previous folder's rows.
    foldModel_.reset();
    if (foldPathString_.empty()) return;
    const CloudFoldModelRef shown = CloudModelControl::defaultCloudModelControl().getFoldModelByFoldPath(foldPathString_);
    if (shown) foldModel_ = filteredCopy(*shown);
    // "/root/top" has two slashes and gets the fixed title; "/root/top/12" has three and gets the
    // folder's name and the back button.
    if (isTopLevel(foldPathString_)) {
        g_TitleLable_->setText(kTopTitle);
        // The member still holds the button, so it can be added again later.
        g_BackBtn_->removeFromSuperview();
    } else {
        g_TitleLable_->setText(foldModel_ ? foldModel_->foldNameString() : "");
        addSubview(g_BackBtn_);
    }
    foldsPathTableView_->setDelegate(self());
    foldsPathTableView_->setDataSource(self());
    foldsPathTableView_->reloadData();
}

// The copy is shallow: the folder object and its list are new, but the entries are the tree's own
// sub-folder objects. Reordering or dropping entries is harmless, while editing one would change
// the tree.
CloudFoldModelRef CloudManagerRemFileFoldV::filteredCopy(const CloudFoldModel& shown) const {
    auto copy = std::make_shared<CloudFoldModel>();
    const Dict empty;
    copy->initWithDic(&empty);
    copy->setFoldCreateTimeString(shown.foldCreateTimeString());
    copy->setFoldIsSystemFold(shown.foldIsSystemFold());
    copy->setFoldIDString(shown.foldIDString());
    copy->setFoldNameString(shown.foldNameString());
    copy->setFoldPathString(shown.foldPathString());
    copy->setFoldStyleString(shown.foldStyleString());
    auto& folders = copy->subFoldArray();
    for (const auto& folder : shown.subFoldArray()) {
        // Matches by ID, not by path. With {"7"} excluded, sub-folders 5, 7 and 9 become 5 and 9;
        // an empty exclusion list keeps them all.
        if (std::find(foldsArray_.begin(), foldsArray_.end(), folder->foldIDString()) == foldsArray_.end()) {
            folders.push_back(folder);
        }
    }
    // Higher rank first, then the greater creation time; full ties keep the tree's order. Rank and
    // time pairs (0, "2"), (1, "1"), (0, "3") become (1, "1"), (0, "3"), (0, "2").
    std::stable_sort(folders.begin(), folders.end(), [](const CloudFoldModelRef& a, const CloudFoldModelRef& b) {
        if (systemRank(*a) != systemRank(*b)) return systemRank(*a) > systemRank(*b);
        return a->foldCreateTimeString() > b->foldCreateTimeString();
    });
    return copy;
}

std::vector<CloudFoldModelRef> CloudManagerRemFileFoldV::listedFolders() const {
    return foldModel_ ? foldModel_->subFoldArray() : std::vector<CloudFoldModelRef>{};
}

// Each folder is a section with a single row, so the section number is the index into the copy's
// list everywhere below.
int CloudManagerRemFileFoldV::numberOfSectionsInTableView(UITableView&) {
    return foldModel_ ? static_cast<int>(foldModel_->subFoldArray().size()) : 0;
}

int CloudManagerRemFileFoldV::tableViewNumberOfRowsInSection(UITableView&, int) { return 1; }

std::optional<CGFloat> CloudManagerRemFileFoldV::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return kRowHeight;
}

std::shared_ptr<UITableViewCell> CloudManagerRemFileFoldV::tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                                          const NSIndexPath& indexPath) {
    const int section = indexPath.section();
    // The count is 0 when there is no folder, so this check also guards the dereference of
    // foldModel_ further down. The placeholder has its own reuse identifier, which keeps plain
    // cells apart from folder cells.
    if (section < 0 || section >= numberOfSectionsInTableView(tableView)) {
        auto cell = tableView.dequeueReusableCellWithIdentifier("cell");
        if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "cell");
        cell->textLabel()->setText("error");
        return cell;
    }
    // The cast gives null both when no cell is waiting for reuse and when the cell is of another
    // type; either way a new one is made. A reused cell still shows its old folder, so icon, name
    // and background are all set on every call.
    auto cell = std::dynamic_pointer_cast<cloudManagerRemFoldCell>(
        tableView.dequeueReusableCellWithIdentifier(cloudManagerRemFoldCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<cloudManagerRemFoldCell>();
    const CloudFoldModel& folder = *foldModel_->subFoldArray()[static_cast<std::size_t>(section)];
    cell->foldImageView()->setImage(UIImage::imageNamed(
        systemRank(folder) != 0 ? "CloudFileFoldManagerV_SystemFold" : "CloudFileFoldManagerV_MyCreateFold"));
    cell->lblFoldName()->setText(folder.foldNameString());
    cell->showCellBackgroundColor(section % 2 != 0);
    return cell;
}

void CloudManagerRemFileFoldV::tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    const int section = indexPath.section();
    if (section < 0 || section >= numberOfSectionsInTableView(tableView)) return;
    // Paths are built from IDs, not names: tapping folder "12" under "/root/top" reports
    // "/root/top/12", the form that refreshUI() looks up.
    const std::string path =
        foldPathString_ + "/" + foldModel_->subFoldArray()[static_cast<std::size_t>(section)]->foldIDString();
    if (auto delegate = delegate_.lock()) delegate->CloudManagerRemFileFoldVGoToNextFold(*this, path);
}

// Passes the shown folder's ID, or an empty string when no folder is loaded, so the delegate must
// be ready for an empty ID.
void CloudManagerRemFileFoldV::clickMoveHere() {
    if (auto delegate = delegate_.lock()) {
        delegate->CloudManagerRemFileFoldVRemoveHere(*this, foldModel_ ? foldModel_->foldIDString() : "");
    }
}

void CloudManagerRemFileFoldV::clickMoveCancel() {
    if (auto delegate = delegate_.lock()) delegate->CloudManagerRemFileFoldVCancelRemove(*this);
}

void CloudManagerRemFileFoldV::clickBack() {
    if (auto delegate = delegate_.lock()) delegate->CloudManagerRemFileFoldVClickBack(*this);
}

}  // namespace velora::app
