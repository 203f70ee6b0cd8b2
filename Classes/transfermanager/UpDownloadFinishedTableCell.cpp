/*
 * Lays out the cell of a finished transfer: the shared views of TransferTableCell plus a grey
 * record line beneath the name.
 */
#include "Classes/transfermanager/UpDownloadFinishedTableCell.h"

#include "Classes/transfermanager/TransferCellLook.h"

namespace velora::app {

UpDownloadFinishedTableCell::UpDownloadFinishedTableCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : TransferTableCell(style, std::move(reuseIdentifier), {{50, 0}, {220, 20}}, 12, 40),
      taskRecordLabel_(TransferCellLook::label({{50, 20}, {220, 14}}, 11, UITextAlignment::Left)) {
    taskRecordLabel_->setTextColor(TransferCellLook::grey());
    // Later subviews are drawn over earlier ones. The state picture overlaps the thumbnail's
    // corner and the movie marker shares its frame, so both must come after the two thumbnail
    // views.
    const std::shared_ptr<UIView> inOrder[] = {cloudThumbView(), thumbImageView(), indicateImageView(),
                                               nameLabel(),      taskRecordLabel_, seperator(),
                                               moviePlayImage()};
    for (const auto& view : inOrder) contentView()->addSubview(view);
}

void UpDownloadFinishedTableCell::setTaskRecord(const std::string& record) { taskRecordLabel_->setText(record); }

}  // namespace velora::app
