/*
 * Lists the files of one local folder and turns the ticked ones into uploads. Each file is a table
 * section with a single row, so the section number is at once the index into the file array and,
 * as text, the key of its tick. initUI fills the array and the table, the cells report ticks back
 * through their delegate call, and clickUpload queues an entry per valid tick before it starts the
 * shared uploader and tells the opener.
 */
#include "Classes/filemanager/uploadpicker/CloudUploadMusicDocVC.h"

#include "Classes/filemanager/FileManagerNotice.h"
#include "Classes/filemanager/UIImageYBPrivateFunction.h"
#include "Classes/filemanager/uploadpicker/UploadMusicDocCell.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/Common.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/session/transfers/UploadContentInfo.h"
#include "Classes/session/transfers/UploadInfo.h"
#include "Classes/session/transfers/Uploader.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/controllers/UIBarButtonItem.h"
#include "platform/ui/controls/UIButton.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr const char* kTimePattern = "YYYY-MM-dd HH:mm:ss";
constexpr const char* kPartialSuffix = "temp";

UIImageRef resourcePng(const std::string& name) { return UIImageYBPrivateFunction::imageByName(name, "png"); }

// The text after the last ".", or nothing for a name without one.
std::optional<std::string> nameExtension(const std::string& name) {
    // The last dot counts: "a.tar.gz" gives "gz" and "notes." gives an empty text, while "README"
    // gives nothing at all.
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return std::nullopt;
    return name.substr(dot + 1);
}

}  // namespace

std::shared_ptr<CloudUploadMusicDocVC> CloudUploadMusicDocVC::create() {
    return std::shared_ptr<CloudUploadMusicDocVC>(new CloudUploadMusicDocVC());
}

std::shared_ptr<CloudUploadMusicDocVC> CloudUploadMusicDocVC::self() {
    return std::static_pointer_cast<CloudUploadMusicDocVC>(shared_from_this());
}

void CloudUploadMusicDocVC::initUI() {
    g_MusicDocFilesArray_.clear();
    // Ticks are keyed by position in the file array, so they must be dropped together with it; old
    // ticks would point at other files after a new listing.
    g_ChooseFileNumDic_ = Dict::make();
    // Makes a repeated initUI replace the table instead of stacking a second one on the first.
    if (g_MusicDocTableView_) g_MusicDocTableView_->removeFromSuperview();
    g_MusicDocTableView_ = std::make_shared<UITableView>(CGRect{{0, 0}, {320, 440}});
    g_MusicDocTableView_->setDelegate(self());
    g_MusicDocTableView_->setDataSource(self());
    view()->addSubview(g_MusicDocTableView_);

    navigationItem().setRightBarButtonItem(
        barButton("CloudFileFoldManagerV_UploadBeginEdit", "开始上传", &CloudUploadMusicDocVC::clickUpload));
    navigationItem().setLeftBarButtonItem(
        barButton("CloudFileFoldManagerV_UploadBack", "  返回", &CloudUploadMusicDocVC::clickBack));

    // The style must be set before this point. With any other value no folder is read, no title is
    // set and the list stays empty.
    if (viewStyle_ == kDocumentStyle) {
        setTitle("选择文档");
        listFolder(Paths::homeDirectory() + kDocumentFolder);
    } else if (viewStyle_ == kMusicStyle) {
        setTitle("选择音乐");
        listFolder(Paths::homeDirectory() + kMusicFolder);
    }
    // Comes after the listing, because the table asks for its section count from the array that
    // listFolder fills.
    g_MusicDocTableView_->reloadData();
}

std::shared_ptr<UIBarButtonItem> CloudUploadMusicDocVC::barButton(const std::string& image, const std::string& title,
                                                                  void (CloudUploadMusicDocVC::*action)()) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    const UIImageRef background = resourcePng(image);
    button->setBackgroundImage(background);
    button->setTitle(title);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(13));
    // The button takes the size of its image; the check keeps a missing image from being
    // dereferenced and leaves the frame empty.
    button->setFrame({{0, 0}, background ? background->size() : CGSize{}});
    // The controller holds the button through its navigation item, so a strong capture in the
    // action would form a cycle and neither would be freed.
    const std::weak_ptr<CloudUploadMusicDocVC> weak = self();
    button->addTarget(weak, [weak, action](UIControl&) {
        if (auto picker = weak.lock()) ((*picker).*action)();
    });
    return std::make_shared<UIBarButtonItem>(button);
}

// Appends to the file array without clearing it, which initUI does beforehand. A folder that can't
// be read counts as empty.
void CloudUploadMusicDocVC::listFolder(const std::string& folder) {
    const auto& files = FileManager::defaultManager();
    const DateFormatter timeFormat(kTimePattern);
    for (const std::string& name : files.contentsOfDirectory(folder).value_or(std::vector<std::string>{})) {
        // Tests the end of the whole name, not an extension: "song.mp3temp" is skipped, "temp.mp3"
        // is kept.
        if (name.ends_with(kPartialSuffix)) continue;
        const std::string path = folder + "/" + name;
        const auto attributes = files.attributesOfItem(path);
        // Sub-folders are passed over, and so is an entry whose attributes can't be read, for
        // instance because it was deleted after the folder was listed.
        if (!attributes || attributes->type != FileAttributes::Type::Regular) continue;
        auto file = std::make_shared<PlayListMusicModel>();
        // Kept as the byte count in decimal text, the form that the cell's showSizeString takes.
        file->setMusicSize(Value(std::to_string(attributes->size)));
        file->setLocalMusicName(name);
        file->setLocalMusicUrl(path);
        file->setMusicUpdateTime(timeFormat.stringFromDate(attributes->modificationDate));
        g_MusicDocFilesArray_.push_back(std::move(file));
    }
}

int CloudUploadMusicDocVC::numberOfSectionsInTableView(UITableView&) {
    return static_cast<int>(g_MusicDocFilesArray_.size());
}

int CloudUploadMusicDocVC::tableViewNumberOfRowsInSection(UITableView&, int) { return 1; }

std::optional<CGFloat> CloudUploadMusicDocVC::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return kRowHeight;
}

std::shared_ptr<UITableViewCell> CloudUploadMusicDocVC::tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                                       const NSIndexPath& indexPath) {
    const int section = indexPath.section();
    // A section outside the array gets a plain cell with its own reuse identifier, so that it is
    // never queued among the upload rows.
    if (section < 0 || section >= static_cast<int>(g_MusicDocFilesArray_.size())) {
        auto cell = tableView.dequeueReusableCellWithIdentifier("cell");
        if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "cell");
        cell->textLabel()->setText("error");
        return cell;
    }
    // An empty queue and a cell of another type both give null here, and both lead to a new cell.
    auto cell = std::dynamic_pointer_cast<UploadMusicDocCell>(
        tableView.dequeueReusableCellWithIdentifier(UploadMusicDocCell::kReuseIdentifier));
    if (!cell) cell = UploadMusicDocCell::create();
    const auto& file = *g_MusicDocFilesArray_[static_cast<std::size_t>(section)];
    const Value* tick = g_ChooseFileNumDic_->find(format("%i", section));
    // Set on every pass, also to false: a reused cell still shows the tick of the row it served
    // before.
    cell->fileSelectedBtn()->setSelected(tick && tick->intValue() == 1);
    cell->setDelegate(self());
    cell->showFileName(file.localMusicName());
    cell->showSizeString(file.musicSize().description());
    cell->fileUpdateTimeLbl()->setText(file.musicUpdateTime());
    // UploadMusicDocCellClickSelected reads the section from this path, so a reused cell without
    // the new value would tick another file.
    cell->setMyIndexPath(indexPath);
    cell->showCellBackgroundColor(section % 2 != 0);
    cell->fileImageView()->setImage(iconFor(file.localMusicName()));
    return cell;
}

// Documents look for an image named after their extension: "report.pdf" asks for "pdf". A name
// without an extension, or an extension without an image, falls back to the default document icon.
UIImageRef CloudUploadMusicDocVC::iconFor(const std::string& fileName) const {
    if (viewStyle_ != kDocumentStyle) return resourcePng("CloudFileFoldManagerV_musicDefault");
    const auto extension = nameExtension(fileName);
    UIImageRef icon = extension ? resourcePng(*extension) : nullptr;
    return icon ? icon : resourcePng("defautldoc");
}

void CloudUploadMusicDocVC::UploadMusicDocCellClickSelected(UploadMusicDocCell& cell, bool selected) {
    const std::string key = format("%i", cell.myIndexPath().section());
    // Unticking removes the entry instead of storing a zero, because clickUpload takes an empty
    // dictionary to mean that nothing is ticked.
    if (selected) g_ChooseFileNumDic_->set(key, Value("1"));
    else g_ChooseFileNumDic_->remove(key);
}

void CloudUploadMusicDocVC::clickUpload() {
    if (g_ChooseFileNumDic_->empty()) {
        FileManagerNotice::timed(kNothingTicked, view());
        return;
    }
    for (const auto& [key, value] : *g_ChooseFileNumDic_) {
        // The key is the section as text, so a tick on the third file is stored as "2" and leads
        // back to index 2. The range check guards the array access below.
        const int index = Value(key).intValue();
        if (value.intValue() != 1 || index < 0 || index >= static_cast<int>(g_MusicDocFilesArray_.size())) continue;
        queueUpload(*g_MusicDocFilesArray_[static_cast<std::size_t>(index)]);
    }
    // Started once, after all ticked files have been added to the queue.
    Uploader::sharedUploaderWithTarget(nullptr).upload();
    if (auto delegate = delegate_.lock()) delegate->CloudUploadMusicDocVCClickUpload(*this);
}

// Only adds to the uploader's queue; clickUpload starts it. Each file gets an UploadInfo of its
// own with a single content entry.
void CloudUploadMusicDocVC::queueUpload(const PlayListMusicModel& file) const {
    const bool music = viewStyle_ == kMusicStyle;
    const std::string& name = file.localMusicName();
    auto info = std::make_shared<UploadInfo>(
        AppContextManagement::shareAppContextManagement().userID().value_or(""), std::nullopt, foldId_,
        Common::sharedManager().getLogoBySuffix(music ? "mp3" : nameExtension(name).value_or(name)),
        music ? TransferTypeMusic : TransferTypeDocument);
    info->addUploadConent(std::make_shared<UploadContentInfo>(file.localMusicUrl(), name, kUploadDescription));
    Uploader::sharedUploaderWithTarget(nullptr).addUploadInfo(std::move(info));
}

// Leaves the closing to the opener and does not touch the ticks or the queue.
void CloudUploadMusicDocVC::clickBack() {
    if (auto delegate = delegate_.lock()) delegate->CloudUploadMusicDocVCClickBack(*this);
}

}  // namespace velora::app
