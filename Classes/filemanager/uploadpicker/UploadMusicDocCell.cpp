/*
 * Builds an upload row whose full-size button carries the tick, and fills in its texts. A tap
 * flips the button's selected state and reports it to the delegate together with the cell, whose
 * stored index path tells which file is meant. The cell keeps no record of the ticks itself, so
 * its user must set the button's state and the index path whenever the cell is reused.
 */
#include "Classes/filemanager/uploadpicker/UploadMusicDocCell.h"

#include "Classes/filemanager/NSStringYBPrivateFunction.h"
#include "Classes/filemanager/RowTexts.h"
#include "Classes/filemanager/UIImageYBPrivateFunction.h"
#include "platform/ui/UIImage.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

UIImageRef cellPng(const std::string& name) { return UIImageYBPrivateFunction::imageByName(name, "png"); }

std::shared_ptr<UILabel> detailLabel(CGRect frame, const std::string& text) {
    auto label = std::make_shared<UILabel>(frame);
    label->setText(text);
    label->setFont(UIFont::systemFontOfSize(12));
    label->setTextColor(UIColor::grayColor());
    // Long texts shrink to stay inside the narrow frames; the size label is just 45 points wide.
    label->setAdjustsFontSizeToFitWidth(true);
    label->setBackgroundColor(UIColor::clearColor());
    return label;
}

}  // namespace

std::shared_ptr<UploadMusicDocCell> UploadMusicDocCell::create(const std::string& reuseIdentifier) {
    std::shared_ptr<UploadMusicDocCell> cell(new UploadMusicDocCell(reuseIdentifier));
    // A separate step after construction, because build() calls shared_from_this, which fails
    // until a shared_ptr owns the cell.
    cell->build();
    return cell;
}

UploadMusicDocCell::UploadMusicDocCell(const std::string& reuseIdentifier)
    : UITableViewCell(UITableViewCellStyle::Default, reuseIdentifier) {}

void UploadMusicDocCell::build() {
    // The cell owns the button and the button owns the action, so the action holds the cell weakly
    // to avoid a cycle.
    const std::weak_ptr<UploadMusicDocCell> weak = std::static_pointer_cast<UploadMusicDocCell>(shared_from_this());
    fileSelectedBtn_ = UIButton::buttonWithType(UIButtonType::Custom);
    fileSelectedBtn_->setFrame({{0, 0}, {320, 50}});
    fileSelectedBtn_->setImage(cellPng("CloudFileFoldManagerV_CellNotSelected"));
    fileSelectedBtn_->setImage(cellPng("CloudFileFoldManagerV_CellSelected"), UIControlStateSelected);
    fileSelectedBtn_->setContentHorizontalAlignment(UIControlContentHorizontalAlignment::Left);
    fileSelectedBtn_->setContentEdgeInsets({0, 10, 0, 0});
    fileSelectedBtn_->addTarget(weak, [weak](UIControl&) {
        if (auto cell = weak.lock()) cell->clickSelected();
    });
    // Added first, so that the icon and labels are drawn above the button that fills the row.
    addSubview(fileSelectedBtn_);

    fileImageView_ = std::make_shared<UIImageView>(CGRect{{60, 3}, {44, 44}});
    fileImageView_->setImage(cellPng("defautldoc"));
    addSubview(fileImageView_);

    fileNameLbl_ = std::make_shared<UILabel>(CGRect{{112, 8}, {200, 20}});
    fileNameLbl_->setBackgroundColor(UIColor::clearColor());
    addSubview(fileNameLbl_);
    // Sample text, replaced by showSizeString; the time label below is likewise set from outside
    // through its accessor.
    fileSizelbl_ = detailLabel({{112, 30}, {45, 20}}, "1011KB");
    addSubview(fileSizelbl_);
    fileUpdateTimeLbl_ = detailLabel({{162, 30}, {140, 20}}, "2012-12-12 36:12");
    addSubview(fileUpdateTimeLbl_);
}

void UploadMusicDocCell::clickSelected() {
    // Flipped before the call, so the delegate receives the new state, not the one before the tap.
    fileSelectedBtn_->setSelected(!fileSelectedBtn_->isSelected());
    if (auto delegate = delegate_.lock()) delegate->UploadMusicDocCellClickSelected(*this, fileSelectedBtn_->isSelected());
}

// Odd rows take the image ending in 1, the reverse of the move picker's folder row.
void UploadMusicDocCell::showCellBackgroundColor(bool odd) {
    auto background = std::make_shared<UIImageView>(CGRect{{0, 0}, {320, 50}});
    background->setContentMode(UIViewContentMode::ScaleToFill);
    background->setImage(UIImage::imageNamed(odd ? "CloudFileFoldManagerV_SmallDialogCellBg1"
                                                 : "CloudFileFoldManagerV_SmallDialogCellBg2"));
    setBackgroundView(background);
}

// Shortens to 190 points, which leaves 10 to spare in the 200-point label. The label's current
// font is used for measuring, so a new font must be set before the name. No result shows as an
// empty name.
void UploadMusicDocCell::showFileName(const std::string& name) {
    fileNameLbl_->setText(
        NSStringYBPrivateFunction::stringWithOutMiddleByLength(name, kNameWidth, fileNameLbl_->font()).value_or(""));
}

void UploadMusicDocCell::showSizeString(const std::string& byteCount) {
    fileSizelbl_->setText(RowTexts::sizeText(byteCount));
}

}  // namespace velora::app
