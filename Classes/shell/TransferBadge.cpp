/*
 * Keeps a count bubble on a table cell in step with the transfers. Three task-count notifications
 * lead to a recount on the main run loop, which adds downloads, uploads and backup photos; a
 * fourth brings finished text. Both ways end in show(), where the text "0" means a hidden bubble.
 */
#include "Classes/shell/TransferBadge.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/UIImage.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/core/BackupSettings.h"
#include "Classes/session/transfers/Downloader.h"

namespace velora::app {

std::shared_ptr<TransferBadge> TransferBadge::create() {
    std::shared_ptr<TransferBadge> badge(new TransferBadge());
    // Can't be done in the constructor: weak_from_this() is empty until a shared_ptr owns the
    // object.
    badge->observeCounts();
    return badge;
}

TransferBadge::~TransferBadge() { NotificationCenter::defaultCenter().removeObserver(this); }

void TransferBadge::observeCounts() {
    auto& center = NotificationCenter::defaultCenter();
    for (const char* name : {Uploader::kUploadTaskCountNotification, Downloader::kDownloadCountNotification,
                             BackupSettings::kUploadBackupTaskCountNotification}) {
        // Weak: these may arrive on another thread while the badge goes.
        center.addObserver(this, name, nullptr, [weak = weak_from_this()](const Notification&) {
            if (auto badge = weak.lock()) badge->setUpDownloaderBadge();
        });
    }
    center.addObserver(this, kUpDownloaderCountNotification, nullptr, [this](const Notification& note) {
        // The sender field carries a pointer to a std::string here, so whoever posts this
        // notification must pass exactly that type, or null to have it ignored.
        const auto* text = static_cast<const std::string*>(note.sender);
        if (text) setUpDownloaderCount(*text);
    });
}

void TransferBadge::attachToCell(UITableViewCell& cell) {
    // Read before the old views are replaced, so the count moves to the new cell. A missing or
    // hidden bubble counts as "0".
    const std::string shown = countImage_ && !countImage_->isHidden() ? countLabel_->text() : "0";
    if (countImage_) countImage_->removeFromSuperview();
    countImage_ = std::make_shared<UIImageView>(CGRect{{160, 0}, {45, 30}});
    countImage_->setImage(UIImage::imageNamed(kImageName));
    countImage_->setHidden(true);
    countLabel_ = std::make_shared<UILabel>(CGRect{{0, 0}, {45, 25}});
    countLabel_->setTextColor(UIColor::whiteColor());
    countLabel_->setFont(UIFont::systemFontOfSize(16));
    countLabel_->setTextAlignment(UITextAlignment::Center);
    countLabel_->setBackgroundColor(UIColor::clearColor());
    countImage_->addSubview(countLabel_);
    cell.addSubview(countImage_);
    show(shown);
}

void TransferBadge::leaveCell(UITableViewCell& cell) {
    // The bubble may have moved to another cell by now, and then it must stay there.
    if (countImage_ && countImage_->superview().get() == &cell) countImage_->removeFromSuperview();
}

void TransferBadge::setUpDownloaderBadge() {
    RunLoop::main().post([weak = weak_from_this()] {
        if (auto badge = weak.lock()) badge->UpDownloaderProcessingMethodBadge();
    });
}

void TransferBadge::UpDownloaderProcessingMethodBadge() {
    const auto downloads = static_cast<int>(Downloader::sharedDownloaderWithTarget(nullptr).taskCount());
    const int uploads = correctionOfQueryResults(Uploader::sharedUploaderWithTarget(this).uploadTasks());
    show(badgeText(downloads + uploads + backupCount()));
}

// The photos still to send in the backup run, the one under way included.
int TransferBadge::backupCount() {
    if (!BackupSettings::isOnAsBoolean()) return 0;
    const auto& session = AppContextManagement::shareAppContextManagement();
    const int total = session.backupTotalNum();
    const int sending = session.backupingNum();
    if (total <= 0 && sending <= 0) return 0;
    return sending != 0 ? total - sending + 1 : total;
}

void TransferBadge::setUpDownloaderCount(const std::string& countText) {
    upDownCount_ = countText;
    show(countText);
}

int TransferBadge::correctionOfQueryResults(const Uploader::Tasks& tasks) {
    int count = 0;
    // Backup tasks are left out because backupCount() adds them separately. Null entries count as
    // nothing.
    for (const auto& task : tasks) count += task && !task->isBackUpTask();
    return count;
}

std::string TransferBadge::badgeText(int count) {
    if (count == 0) return "0";
    // kMostShown itself is still written as a plain number; one more gives that number with a
    // plus.
    return count <= kMostShown ? std::to_string(count) : std::to_string(kMostShown) + "+";
}

void TransferBadge::show(const std::string& text) {
    // Before the first attachToCell() there are no views, and the text is dropped.
    if (!countImage_) return;
    const bool shown = text != "0";
    countLabel_->setText(shown ? text : "");
    countImage_->setHidden(!shown);
}

}  // namespace velora::app
