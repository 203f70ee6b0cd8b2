/*
 * Lays out the row of a finished transfer and passes each value on to the view that shows it. The
 * constructor builds the views once and fixes their stacking order; afterwards the setters only
 * change content, and the thumbnail setters also choose between the local and cloud view.
 */
#include "Classes/session/transfers/UpDownloadFinishedTableCell.h"

#include "Classes/session/transfers/TransferCellLook.h"

namespace velora::app {

// The texts start at x 50, clear of the thumbnail, which ends at 10 + 30 = 40. The name takes y 0
// to 20, the record 20 to 34, and the separator lies at 40.
UpDownloadFinishedTableCell::UpDownloadFinishedTableCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier)),
      indicateImageView_(TransferCellLook::picture({{0, 0}, {22, 22}}, "")),
      nameLabel_(TransferCellLook::label({{50, 0}, {220, 20}}, 12, UITextAlignment::Left)),
      taskRecordLabel_(TransferCellLook::label({{50, 20}, {220, 14}}, 11, UITextAlignment::Left)),
      seperator_(TransferCellLook::picture({{0, 40}, {320, 1}}, "Split-line")) {
    setBackgroundView(TransferCellLook::picture(bounds(), "cell"));
    taskRecordLabel_->setTextColor(TransferCellLook::grey());
    // Later views lie above earlier ones: the indicator must follow both thumbnails, whose corner
    // it overlaps, and the movie marker comes last.
    const std::shared_ptr<UIView> inOrder[] = {thumbnail_.cloudView(), thumbnail_.localView(), indicateImageView_,
                                               nameLabel_, taskRecordLabel_, seperator_, thumbnail_.movieMarker()};
    for (const auto& view : inOrder) contentView()->addSubview(view);
}

void UpDownloadFinishedTableCell::setThumbImage(const UIImageRef& image) { thumbnail_.showLocal(image); }
void UpDownloadFinishedTableCell::setCloudThumbImage(const std::string& address) { thumbnail_.showCloud(address); }

void UpDownloadFinishedTableCell::setName(const std::string& name) { nameLabel_->setText(name); }
void UpDownloadFinishedTableCell::setTaskRecord(const std::string& record) { taskRecordLabel_->setText(record); }
void UpDownloadFinishedTableCell::setIndicateImage(const UIImageRef& image) { indicateImageView_->setImage(image); }
void UpDownloadFinishedTableCell::hiddenMoviePlayImage() { thumbnail_.movieMarker()->setHidden(true); }
void UpDownloadFinishedTableCell::displayMoviePlayImage() { thumbnail_.movieMarker()->setHidden(false); }
void UpDownloadFinishedTableCell::setSeperatorImage(const UIImageRef& image) { seperator_->setImage(image); }

}  // namespace velora::app
