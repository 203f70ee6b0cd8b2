/*
 * Builds the folder list's controls and runs its table, pull-to-refresh, row toolbars and title.
 * The table gets its data source only in the first refreshUI(), which reads the folder at
 * foldPathStr_ and reloads. From then on each item is a section with a single row: a tap ticks it
 * in multi-select mode, and otherwise goes to the owner as a folder path or a file to open. Three
 * flags, for editing, renaming and a toolbar on the move, decide which touches get through.
 */
#include "Classes/filemanager/folderlist/CloudFileFoldManagerV.h"

#include "Classes/cloudtree/CloudManagerRequest.h"
#include "Classes/cloudtree/CloudModelControl.h"
#include "Classes/cloudtree/CloudRequestStyles.h"
#include "Classes/filemanager/FileManagerNotice.h"
#include "Classes/filemanager/UIImageYBPrivateFunction.h"
#include "Classes/photos/webimages/CiWebImageManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/Value.h"
#include "platform/ui/controls/UIActivityIndicatorView.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

// The table ends at 81 + 625 = 706 and the shown batch bar starts at 660, so the bar covers 46
// points; 60 points of bottom inset let the last row scroll clear of it.
constexpr UIEdgeInsets kListInset{0, 0, 60, 0};
// Two reuse identifiers, so that a cell with a spinner does not come back as the blank one.
constexpr const char* kMoreIdentifier = "cell";
constexpr const char* kBlankIdentifier = "cellNon";
// Id paths start with "/" and the root id: the root and its children split
// into at most three parts.
constexpr std::size_t kShallowPathParts = 3;

UIImageRef png(const std::string& name) { return UIImageYBPrivateFunction::imageByName(name, "png"); }

std::shared_ptr<UIButton> barButton(CGRect frame, const char* title, const char* background) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(frame);
    button->setTitle(title);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(15));
    button->setBackgroundImage(png(background));
    return button;
}

// The models keep file styles and the system-folder mark as text; they are compared as numbers
// through this.
int intOf(const std::string& text) { return Value(text).intValue(); }

}  // namespace

std::shared_ptr<CloudFileFoldManagerV> CloudFileFoldManagerV::create(CGRect frame, bool isRootV) {
    std::shared_ptr<CloudFileFoldManagerV> view(new CloudFileFoldManagerV(frame, isRootV));
    // build() hands out self() to controls and delegates, which works only once a shared_ptr owns
    // the view.
    view->build();
    return view;
}

CloudFileFoldManagerV::CloudFileFoldManagerV(CGRect frame, bool isRootV) : UIView(frame), isRootV_(isRootV) {}

CloudFileFoldManagerV::~CloudFileFoldManagerV() {
    // self() is no use here: the last shared_ptr is gone and shared_from_this() would throw. Both
    // calls take the bare address instead.
    CiWebImageManager::sharedManager().cancelForAllDelegate(this);
    NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<CloudFileFoldManagerV> CloudFileFoldManagerV::self() {
    return std::static_pointer_cast<CloudFileFoldManagerV>(shared_from_this());
}

UIControl::Action CloudFileFoldManagerV::on(void (CloudFileFoldManagerV::*action)()) {
    const std::weak_ptr<CloudFileFoldManagerV> weak = self();
    return [weak, action](UIControl&) {
        // The locked pointer keeps the view alive until the action returns, even if its owner lets
        // go of it meanwhile.
        if (auto view = weak.lock()) ((*view).*action)();
    };
}

// Subviews stack in the order they are added: background, table, top bar, title, batch bar. The
// title has to follow the top bar, as both cover the band from y = 33 to 81 and the bar's image
// would hide it.
void CloudFileFoldManagerV::build() {
    auto background = std::make_shared<UIImageView>(CGRect{{0, 33}, {817, 670}});
    background->setImage(png("CloudFileFoldManager_bg"));
    addSubview(background);

    g_FileFoldTV_ = std::make_shared<UITableView>(kTableFrame);
    // The rows' own height as the table's: rows of another height would each keep their tops.
    g_FileFoldTV_->setRowHeight(kRowHeight);
    g_FileFoldTV_->setSeparatorColor(UIColor::colorWithPatternImage(UIImage::imageNamed("CloudFileFoldManagerV_line")));
    g_FileFoldTV_->setBackgroundColor(UIColor::clearColor());
    addSubview(g_FileFoldTV_);

    buildTopBar();
    g_lblTitle_ = std::make_shared<UILabel>(CGRect{{175, 33}, {468, 48}});
    g_lblTitle_->setBackgroundColor(UIColor::clearColor());
    g_lblTitle_->setTextColor(UIColor::whiteColor());
    g_lblTitle_->setTextAlignment(UITextAlignment::Center);
    g_lblTitle_->setLineBreakMode(UILineBreakMode::MiddleTruncation);
    addSubview(g_lblTitle_);

    // Built here but not yet shown; clickAddBtn() adds it. It takes the list's full bounds so that
    // a tap anywhere beside its panel reaches it.
    g_addV_ = CloudFFMAddV::create(bounds());
    g_addV_->setDelegate(self());
    buildEditToolBar();
    buildNewFoldField();

    g_refreshView_ = RefreshView::loadFromInterfaceFile();
    // Needs the table to exist, and names this view as the one told when a pull should reload.
    g_refreshView_->setupWithOwner(g_FileFoldTV_, self());
    g_refreshView_->setRefreshIdStr(foldPathStr_);
    g_refreshView_->setContentInset(kListInset);
}

void CloudFileFoldManagerV::buildTopBar() {
    const std::weak_ptr<CloudFileFoldManagerV> weak = self();
    auto topBar = std::make_shared<UIImageView>(CGRect{{0, 33}, {818, 48}});
    topBar->setImage(png("musicbar"));
    topBar->setUserInteractionEnabled(true);
    addSubview(topBar);

    // This button and the multi-select one stay hidden until the first refreshUI(), when there is
    // a folder for them to act on.
    g_NavigationAdd_ = barButton({{660, 8}, {78, 32}}, "+ 添 加", "CloudFileFoldManagerV_NavigationAddBtn");
    g_NavigationAdd_->addTarget(weak, on(&CloudFileFoldManagerV::clickAddBtn));
    g_NavigationAdd_->setHidden(true);
    topBar->addSubview(g_NavigationAdd_);
    g_NavigationEdit_ = barButton({{750, 8}, {55, 31}}, "多 选", "CloudFileFoldManagerV_NavigationEditBtn");
    g_NavigationEdit_->addTarget(weak, on(&CloudFileFoldManagerV::clickEditBtn));
    g_NavigationEdit_->setHidden(true);
    topBar->addSubview(g_NavigationEdit_);
    // A top-level list has nothing to go back to, so backButton_ stays null there.
    if (!isRootV_) {
        backButton_ = barButton({{10, 8}, {55, 32}}, "  返 回", "butBack2");
        backButton_->addTarget(weak, on(&CloudFileFoldManagerV::clickBackBtn));
        topBar->addSubview(backButton_);
    }
}

void CloudFileFoldManagerV::buildEditToolBar() {
    const std::weak_ptr<CloudFileFoldManagerV> weak = self();
    g_EditToolBarView_ = std::make_shared<UIView>(CGRect{{0, kEditToolBarHiddenY}, {818, kEditToolBarHeight}});
    g_EditToolBarView_->setBackgroundColor(UIColor::colorWithWhite(0, 0.5));
    g_EditToolBarView_->setHidden(true);
    auto toolBarImage = std::make_shared<UIImageView>(CGRect{{0, 0}, {818, kEditToolBarHeight}});
    toolBarImage->setImage(png("CloudFileFoldManagerV_ManyToorBarBg"));
    g_EditToolBarView_->addSubview(toolBarImage);
    // Three equal buttons between margins of 110: (818 - 220) / 3 is about 199.33, so they start
    // at 110, 309.33 and 508.67 and the last ends at 708.
    const CGFloat w = (818 - 220) / 3.0;
    auto toolButton = [&](CGFloat x, const UIImageRef& image, void (CloudFileFoldManagerV::*action)()) {
        auto button = UIButton::buttonWithType(UIButtonType::Custom);
        button->setFrame({{x, 0}, {w, kEditToolBarHeight}});
        button->setImage(image);
        button->addTarget(weak, on(action));
        g_EditToolBarView_->addSubview(button);
        return button;
    };
    g_BtnDownLoadEditTool_ =
        toolButton(110, png("CloudFileFoldManagerV_DownLoadMany"), &CloudFileFoldManagerV::clickEditDownLoad);
    g_BtnShareEditTool_ = toolButton(110 + w, UIImage::imageNamed("ipad icon@2x02"), &CloudFileFoldManagerV::clickEditShare);
    g_BtnDelEditTool_ = toolButton(110 + 2 * w, png("CloudFileFoldManagerV_DelMany"), &CloudFileFoldManagerV::clickEditDelete);
    addSubview(g_EditToolBarView_);
}

void CloudFileFoldManagerV::buildNewFoldField() {
    g_tfNewFold_ = std::make_shared<UITextField>();
    setUpNewFoldField(*g_tfNewFold_);
    g_tfNewFold_->setDelegate(self());
}

void CloudFileFoldManagerV::setUpNewFoldField(UITextField& field) {
    field.setFrame({{45, 47}, {200, 25}});
    field.setBorderStyle(UITextBorderStyle::RoundedRect);
    field.setBackgroundColor(UIColor::whiteColor());
    field.setAutocorrectionType(UITextAutocorrectionType::No);
    field.setAutocapitalizationType(UITextAutocapitalizationType::None);
    field.setPlaceholder("请输入新名称");
    field.setReturnKeyType(UIReturnKeyType::Done);
}

// ---- list

void CloudFileFoldManagerV::refreshUI() {
    g_NavigationAdd_->setHidden(false);
    g_NavigationEdit_->setHidden(false);
    g_FileFoldTV_->setContentInset(kListInset);
    // The order matters: the ticks are matched against the new rows, and the title then counts the
    // ticks that are left.
    rows_.hold(foldPathStr_);
    rekeySelection();
    refreshTitleLabel();
    // Connecting the table only now keeps it from asking for cells before rows_ has been filled.
    // Later refreshes just reload.
    if (!tableConnected_) {
        g_FileFoldTV_->setDelegate(self());
        g_FileFoldTV_->setDataSource(self());
        tableConnected_ = true;
    }
    g_FileFoldTV_->reloadData();
    // Ends the pull-to-refresh that led here, if there was one; a refresh for another reason finds
    // nothing to stop.
    if (g_refreshView_->isLoading()) g_refreshView_->stopLoading();
}

int CloudFileFoldManagerV::numberOfSectionsInTableView(UITableView&) {
    // The table asks for this count at every reload, so the batch buttons are brought up to date
    // here and the places that reload need not do it.
    refreshEditUIBtnStatus();
    return rows_.sectionCount();
}

int CloudFileFoldManagerV::tableViewNumberOfRowsInSection(UITableView&, int) { return 1; }

std::optional<CGFloat> CloudFileFoldManagerV::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return kRowHeight;
}

std::shared_ptr<UITableViewCell> CloudFileFoldManagerV::tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                                       const NSIndexPath& indexPath) {
    // Sections run through the folders, then the files, then the "more" row. With 3 folders and 4
    // files, 0 to 2 are folders, 3 to 6 files, and 7 falls through to moreCell().
    const int section = indexPath.section();
    if (rows_.isFolderSection(section)) return folderCell(tableView, indexPath);
    if (rows_.isFileSection(section)) return fileCell(tableView, indexPath);
    return moreCell(tableView);
}

std::shared_ptr<UITableViewCell> CloudFileFoldManagerV::moreCell(UITableView& tableView) {
    // Before a first load there is no next page to ask for, so the row stays blank and sends no
    // request.
    if (!rows_.folder() || !rows_.folder()->isHaveEverLoadData()) {
        auto blank = tableView.dequeueReusableCellWithIdentifier(kBlankIdentifier);
        return blank ? blank : std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, kBlankIdentifier);
    }
    auto cell = tableView.dequeueReusableCellWithIdentifier(kMoreIdentifier);
    // The spinner is added once, when the cell is made; a reused cell already has it.
    if (!cell) {
        cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, kMoreIdentifier);
        auto spinner = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::Gray);
        spinner->setCenter({70, kRowHeight / 2});
        spinner->startAnimating();
        cell->addSubview(spinner);
    }
    cell->textLabel()->setFont(UIFont::systemFontOfSize(14));
    // The leading spaces move the text to the right of the spinner, which is centred at x = 70.
    cell->textLabel()->setText(std::string(26, ' ') + kMoreText);
    // The table may ask for this cell many times while one page is on its way, so the flag lets a
    // single request out until the owner clears it. A folder with an empty id sends nothing and
    // leaves the flag as it was.
    if (!isLoadingNextData_ && !rows_.folder()->foldIDString().empty()) {
        send(CloudRequestStyles::kGetMoreFoldStruct, Dict::make({{"catalogID", rows_.folder()->foldIDString()}}));
        isLoadingNextData_ = true;
    }
    return cell;
}

void CloudFileFoldManagerV::tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    // Renaming is checked first and drops the tap altogether; multi-select comes next, and only a
    // list in neither mode opens anything.
    if (g_isRenaming_) return;
    const int section = indexPath.section();
    if (g_isEditing_) {
        if (auto folder = rows_.folderAt(section)) {
            // System folders cannot be ticked by tapping their row.
            if (intOf(folder->foldIsSystemFold()) == 1) return;
            // The cell is null when the row is off screen; the cast then gives null too and the
            // tap does nothing.
            if (auto row = std::dynamic_pointer_cast<CloudManagerFoldCell>(tableView.cellForRowAtIndexPath(indexPath))) {
                row->clickSelectCell();
            }
        } else if (rows_.isFileSection(section)) {
            if (auto row = std::dynamic_pointer_cast<cloudManagerFileCell>(tableView.cellForRowAtIndexPath(indexPath))) {
                row->clickSelectCell();
            }
        }
        return;
    }
    if (auto folder = rows_.folderAt(section)) {
        if (auto owner = delegate_.lock()) {
            // The child's path is this one plus its id: "/1" and a folder with id "7" give "/1/7".
            owner->CloudFileFoldManagerVClickGotoNextFold(*this, foldPathStr_ + "/" + folder->foldIDString());
        }
        return;
    }
    if (rows_.isFileSection(section)) openFile(tableView, indexPath);
}

void CloudFileFoldManagerV::openFile(UITableView& tableView, const NSIndexPath& indexPath) {
    auto owner = delegate_.lock();
    const CloudFileModelRef file = rows_.fileAt(indexPath.section());
    if (!owner) return;
    // A tap on a file whose style is not listed does nothing.
    switch (intOf(file->fileStyleString())) {
    case 1:
        owner->CloudFileFoldManagerVShowBigImage(*this, file);
        break;
    case 2: {
        // Asked first because the music message is optional for the owner.
        if (!owner->respondsToGotoPlayMusic()) break;
        auto row = std::dynamic_pointer_cast<cloudManagerFileCell>(tableView.cellForRowAtIndexPath(indexPath));
        if (!row) break;
        const CGRect iconFrame = row->fileImageView()->frame();
        // The owner gets a second image view with the same picture, so the cell keeps its own. The
        // rectangle sent along is the icon's place in this list's coordinates.
        auto icon = std::make_shared<UIImageView>(iconFrame);
        icon->setImage(row->fileImageView()->image());
        // The owner wants the position among the files, not the section: with 3 folders, section 5
        // is file 2.
        owner->CloudFileFoldManagerVGotoPlayMusic(*this, rows_.folder(), indexPath.section() - rows_.folderCount(),
                                                  icon, row->convertRectToView(iconFrame, this));
        break;
    }
    case 3:
        owner->CloudFileFoldManagerVClickMovieCell(*this, file);
        break;
    case 5:
    case 7:
    case 8:
    case 13:
        owner->CloudFileFoldManagerVClickDocCell(*this, file);
        break;
    default:
        break;
    }
}

// ---- pull-to-refresh

bool CloudFileFoldManagerV::refreshAllowed() const { return FileManagerNotice::isOnline() && !g_isEditing_; }

void CloudFileFoldManagerV::scrollViewWillBeginDragging(UIScrollView& scrollView) {
    if (refreshAllowed()) g_refreshView_->scrollViewWillBeginDragging(scrollView);
}

void CloudFileFoldManagerV::scrollViewDidScroll(UIScrollView& scrollView) {
    // Offline, nothing is passed on. In multi-select mode the refresh view only gets a text saying
    // that refreshing is not possible.
    if (!FileManagerNotice::isOnline()) return;
    if (g_isEditing_) {
        g_refreshView_->refreshStatusLabel()->setText("多选状态下不能刷新");
        return;
    }
    g_refreshView_->scrollViewDidScroll(scrollView);
}

void CloudFileFoldManagerV::scrollViewDidEndDragging(UIScrollView& scrollView, bool decelerate) {
    if (refreshAllowed()) g_refreshView_->scrollViewDidEndDragging(scrollView, decelerate);
}

void CloudFileFoldManagerV::refreshViewDidCallBack() {
    g_refreshView_->startLoading();
    // The whole tree is reloaded for the root and its children, and also when there is no folder
    // or its id is empty. Only a path of four or more parts, a grandchild of the root or deeper,
    // asks for less.
    bool wholeTree = true;
    if (rows_.folder() && !rows_.folder()->foldIDString().empty() &&
        CloudModelControl::partsOf(rows_.folder()->foldPathString()).size() > kShallowPathParts) {
        wholeTree = false;
    }
    if (auto owner = delegate_.lock()) owner->CloudFileFoldManagerVReloadData(*this, wholeTree);
}

void CloudFileFoldManagerV::webImageManagerDidFinishWithImage(CiWebImageManager&, const UIImageRef&) {
    // Which image arrived is not looked at: the whole table reloads, and the rows on screen are
    // built again.
    g_FileFoldTV_->reloadData();
}

// ---- row toolbars

void CloudFileFoldManagerV::showCellToolBarNum(int section) {
    // Unlike toggleToolBar(), this tells no cell and ignores the lock; the new number reaches the
    // rows through the reload.
    g_CellToolBarShowNum_ = section;
    g_FileFoldTV_->reloadData();
}

void CloudFileFoldManagerV::toggleToolBar(UITableViewCell& cell, int section, bool show) {
    // One toolbar movement at a time: requests are dropped until a cell reports that it has
    // finished and clears the flag.
    if (g_CellToolBarIsShowing_) return;
    g_CellToolBarIsShowing_ = true;
    if (show) {
        const int open = g_CellToolBarShowNum_;
        // Opening one row closes the one open before: with 2 open and 5 asked for, row 2 is told
        // to hide and the number becomes 5. A number beyond the current items, left from a longer
        // list, is passed over, and a row off screen has no cell to tell.
        if (open >= 0 && open < rows_.itemCount() && open != section) {
            auto other = g_FileFoldTV_->cellForRowAtIndexPath(NSIndexPath(0, open));
            if (auto folderRow = std::dynamic_pointer_cast<CloudManagerFoldCell>(other)) {
                folderRow->showOrHideToolBar(false, true);
            } else if (auto fileRow = std::dynamic_pointer_cast<cloudManagerFileCell>(other)) {
                fileRow->showOrHideToolBar(false, true);
            }
        }
        g_CellToolBarShowNum_ = section;
    } else {
        g_CellToolBarShowNum_ = -1;
    }
    // The cell is told last, after the flag and the number are set, so that a finish reported
    // during the call still clears the flag.
    if (auto folderRow = dynamic_cast<CloudManagerFoldCell*>(&cell)) folderRow->showOrHideToolBar(show, true);
    if (auto fileRow = dynamic_cast<cloudManagerFileCell*>(&cell)) fileRow->showOrHideToolBar(show, true);
}

void CloudFileFoldManagerV::CloudManagerFoldCellShowToolBar(CloudManagerFoldCell& cell, bool show) {
    toggleToolBar(cell, cell.myIndexPath().section(), show);
}

void CloudFileFoldManagerV::CloudManagerFileCellShowToolBar(cloudManagerFileCell& cell, bool show) {
    // While a name is being edited, file rows may neither open nor close their toolbars.
    if (g_isRenaming_) return;
    toggleToolBar(cell, cell.myIndexPath().section(), show);
}

void CloudFileFoldManagerV::CloudManagerFoldCellShowOrHideToolBarFinish(CloudManagerFoldCell&) {
    // Lets the next toggleToolBar() through.
    g_CellToolBarIsShowing_ = false;
}

void CloudFileFoldManagerV::CloudManagerFileCellShowOrHideToolBarFinish(cloudManagerFileCell&) {
    g_CellToolBarIsShowing_ = false;
}

// ---- title, top bar, notices

void CloudFileFoldManagerV::refreshTitleLabel() {
    const auto selected = static_cast<int>(selection_.size());
    // The first match wins: the count of ticks, then the starred list, then the top level, then
    // the folder's name. Three ticks give "选中3个文件"; multi-select with none ticked shows the usual
    // title.
    if (g_isEditing_ && selected >= 1) {
        g_lblTitle_->setText("选中" + std::to_string(selected) + "个文件");
    } else if (isSignFold_) {
        g_lblTitle_->setText("标星文件夹");
    } else if (isRootV_) {
        g_lblTitle_->setText("文件管理");
    } else {
        g_lblTitle_->setText(rows_.folder() ? rows_.folder()->foldNameString() : "");
    }
}

void CloudFileFoldManagerV::clickBackBtn() {
    if (auto owner = delegate_.lock()) owner->CloudFileFoldManagerVClickBackToPreVC(*this);
    // The owner may drop the list in the call above. When the button sent the action, on() still
    // holds a reference, so this line runs on a live object.
    CiWebImageManager::sharedManager().cancelForAllDelegate(this);
}

void CloudFileFoldManagerV::clickAddBtn() {
    // The same popover goes on and off the screen; g_addV_ keeps it alive after
    // removeFromSuperview().
    addSubview(g_addV_);
    bringSubviewToFront(g_addV_);
}

void CloudFileFoldManagerV::removeAddView() { g_addV_->removeFromSuperview(); }

void CloudFileFoldManagerV::CloudFFMAddVDelegateClickClickOutSideToRemove(CloudFFMAddV&) { removeAddView(); }

void CloudFileFoldManagerV::send(const char* style, const DictRef& parameters) const {
    // The request is a style name with its parameters, wrapped in one dictionary for the shared
    // manager; nothing comes back to the caller.
    CloudManagerRequest::defaultCloudManger().sendCloudMangerRequest(
        Dict::make({{CloudManagerRequest::kStyleKey, style}, {CloudManagerRequest::kParameterKey, parameters}}));
}

void CloudFileFoldManagerV::timedNotice(const std::string& text) { FileManagerNotice::timed(text, self()); }

void CloudFileFoldManagerV::busyNotice(const std::string& text) { FileManagerNotice::busy(text, self()); }

}  // namespace velora::app
