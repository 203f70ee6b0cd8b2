/*
 * Runs the e-book screen by filling in the steps that DocViewController leaves to its subclasses.
 * loadView builds the views in code, then viewDidLoad sets the shared context and the local folder
 * before startScreen. Cloud requests turn the first page into the whole-folder range. For local
 * files, docLocSuffixs_ gains an ending per listed file and a tap is checked by row; a cloud tap
 * checks the item's own suffix instead.
 */
#include "Classes/media/EBookViewController.h"

#include <algorithm>

#include "Classes/media/DetailListSupport.h"
#include "Classes/media/EBookCell.h"
#include "CloudClient/int/framework/Config.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/UIImage.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr CGRect kShelfViewFrame{{0, 0}, {817, 700}};
constexpr CGRect kShelfToolbarFrame{{0, 34}, {320, 44}};
// The table starts where the toolbar ends, 34 + 44 = 78, so a change to the toolbar's frame has to
// be carried over here.
constexpr CGRect kTableFrame{{0, 78}, {320, 592}};
constexpr CGRect kShelfPictureFrame{{0, 78}, {320, 624}};
// Whole folders come in one reply: the range "-1" to "0".
constexpr const char* kWholeFolderStart = "-1";
constexpr const char* kWholeFolderEnd = "0";

// Takes the last three characters without looking for a dot: "a.txt" gives "txt". The size check
// returns short names whole, since size() - 3 would wrap around for them.
std::string lastThree(const std::string& name) { return name.size() <= 3 ? name : name.substr(name.size() - 3); }

}  // namespace

EBookViewController::EBookViewController() : DocViewController(std::nullopt) { listRequestType_ = kListRequestType; }

void EBookViewController::loadView() {
    auto root = std::make_shared<UIView>(kShelfViewFrame);
    auto background = std::make_shared<UIImageView>(kShelfViewFrame);
    background->setImage(UIImage::imageNamed("background.png"));
    root->addSubview(background);
    auto tableBackground = std::make_shared<UIImageView>(kTableBackgroundFrame);
    tableBackground->setImage(UIImage::imageNamed("doc_table_background.png"));
    root->addSubview(tableBackground);

    toolbar_ = std::make_shared<UIToolbar>(kShelfToolbarFrame);
    root->addSubview(toolbar_);
    docTableView_ = std::make_shared<UITableView>(kTableFrame, UITableViewStyle::Plain);
    // Delegate and data source are handed over as weak pointers, so the table does not keep its
    // own screen alive. shared_from_this() needs a shared_ptr owner, so loadView cannot run from
    // the constructor.
    std::weak_ptr<EBookViewController> self = std::static_pointer_cast<EBookViewController>(shared_from_this());
    docTableView_->setDelegate(self);
    docTableView_->setDataSource(self);
    docTableView_->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    docTableView_->setAllowsSelectionDuringEditing(true);
    docTableView_->setBackgroundColor(UIColor::clearColor());
    root->addSubview(docTableView_);

    // Added after the table, so both pictures lie over it when shown. They start hidden, and
    // noNetImage_ gets no picture here.
    docImage_ = std::make_shared<UIImageView>(kShelfPictureFrame);
    docImage_->setImage(UIImage::imageNamed("fileDefault.png"));
    docImage_->setHidden(true);
    root->addSubview(docImage_);
    noNetImage_ = std::make_shared<UIImageView>(kShelfPictureFrame);
    noNetImage_->setHidden(true);
    root->addSubview(noNetImage_);
    setView(root);
}

void EBookViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    // requestCloudPage and uploadCatalogID read through app_ without a null check, so it is set
    // before startScreen.
    app_ = &AppContextManagement::shareAppContextManagement();
    fileList_.clear();
    fileUrl_ = Paths::homeDirectory() + kDocFolder;
    creatDocFile();
    startScreen();
}

void EBookViewController::setUpToolbarItems(const std::vector<UIBarButtonItemRef>& items) {
    if (toolbar_) toolbar_->setItems(items);
}

void EBookViewController::requestCloudPage(const std::string& start, const std::string& end) {
    // Page "1" goes out as "-1" to "0", whatever end says; a start such as "21" is passed on
    // unchanged with its end.
    const bool firstPage = start == "1";
    contentReqst_->getCloudImage(Dict::make({{"MSISDN", Value(Config::getInstance().strMobileNumber().value_or(""))},
                                             {"isSumnum", "1"},
                                             {"contentType", "0"},
                                             {"contentSortType", "0"},
                                             {"sortDirection", "0"},
                                             {"startNumber", Value(firstPage ? kWholeFolderStart : start)},
                                             {"endNumber", Value(firstPage ? kWholeFolderEnd : end)},
                                             {"catalogID", Value(app_->EBookeCatalogID().value_or(""))}}));
}

// The cloud rows held so far show until the reply replaces them.
void EBookViewController::didRequestCloudPage() {
    if (docTableView_) docTableView_->reloadData();
}

bool EBookViewController::mayTapCloudRows() const {
    return DetailListSupport::canReachCloud(true);
}

bool EBookViewController::isDocSuffix(const std::string& suffix) const {
    return std::find(docSuffixs_.begin(), docSuffixs_.end(), suffix) != docSuffixs_.end();
}

void EBookViewController::didListLocalFile(const std::string& name) { docLocSuffixs_.push_back(lastThree(name)); }

bool EBookViewController::opensLocal(int row) {
    // Rows and suffixes pair up by position, since the list is cleared before a listing and grows
    // by one per file. A row outside it is refused with the same message as an unlisted format.
    const bool opens = row >= 0 && row < static_cast<int>(docLocSuffixs_.size()) &&
                       isDocSuffix(docLocSuffixs_[static_cast<std::size_t>(row)]);
    if (!opens) refuseFormat();
    return opens;
}

bool EBookViewController::opensCloud(const ContentModel& item) {
    // An item that has no suffix matches none of the formats and is refused too.
    const bool opens = isDocSuffix(item.contentSuffix().value_or(""));
    if (!opens) refuseFormat();
    return opens;
}

void EBookViewController::refuseFormat() {
    DetailListSupport::tell(kUnsupportedText);
}

std::shared_ptr<DocTabelCell> EBookViewController::makeCell() const { return EBookCell::create(); }

}  // namespace velora::app
