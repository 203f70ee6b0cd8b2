/*
 * Builds a fixed-layout folder row with a background, an icon and a name label, and exposes the
 * last two through accessors so that the table's owner can fill them in.
 */
#include "Classes/filemanager/movepicker/cloudManagerRemFoldCell.h"

#include "platform/ui/UIImage.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

// The image is stretched over the full 320 by 50 row, whatever its own proportions.
std::shared_ptr<UIImageView> rowBackground(const char* image) {
    auto background = std::make_shared<UIImageView>(CGRect{{0, 0}, {320, 50}});
    background->setContentMode(UIViewContentMode::ScaleToFill);
    background->setImage(UIImage::imageNamed(image));
    return background;
}

}  // namespace

cloudManagerRemFoldCell::cloudManagerRemFoldCell(const std::string& reuseIdentifier)
    : UITableViewCell(UITableViewCellStyle::Default, reuseIdentifier) {
    setBackgroundView(rowBackground("CloudFileFoldManagerV_bgList"));
    foldImageView_ = std::make_shared<UIImageView>(CGRect{{10, 5}, {40, 40}});
    foldImageView_->setImage(UIImage::imageNamed("SETTING_WEIBO"));
    addSubview(foldImageView_);
    lblFoldName_ = std::make_shared<UILabel>(CGRect{{70, 12}, {230, 25}});
    lblFoldName_->setBackgroundColor(UIColor::clearColor());
    // Starting text, kept until someone sets the label through lblFoldName().
    lblFoldName_->setText("文件夹");
    addSubview(lblFoldName_);
}

// Makes a new image view on each call and replaces the current background, including the one from
// the constructor.
void cloudManagerRemFoldCell::showCellBackgroundColor(bool odd) {
    setBackgroundView(rowBackground(odd ? "CloudFileFoldManagerV_SmallDialogCellBg2"
                                        : "CloudFileFoldManagerV_SmallDialogCellBg1"));
}

}  // namespace velora::app
