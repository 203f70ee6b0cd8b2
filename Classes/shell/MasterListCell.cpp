/*
 * Builds the fixed parts of a master list row once, in the constructor, and leaves what varies
 * between rows to showRow. A cell therefore shows no picture, title or normal button background
 * until showRow has run. The frames are constants that assume the cell's fixed width and height.
 */
#include "Classes/shell/MasterListCell.h"

#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIImage.h"

namespace velora::app {

namespace {

constexpr CGRect kButtonFrame{{0, 0}, {MasterListCell::kWidth, MasterListCell::kHeight}};
// Centred vertically: a 40 point picture in a 48 point row leaves 4 above and 4 below.
constexpr CGRect kImageFrame{{20, 4}, {40, 40}};
// To the cell's right edge, which cuts whatever lies beyond.
constexpr CGRect kTitleFrame{{70, 7}, {MasterListCell::kWidth - 70, 30}};
constexpr CGFloat kRowTitleFontSize = 22;

}  // namespace

MasterListCell::MasterListCell(const std::string& reuseIdentifier)
    : UITableViewCell(UITableViewCellStyle::Default, reuseIdentifier) {
    setAccessoryType(UITableViewCellAccessoryType::None);

    button_ = UIButton::buttonWithType(UIButtonType::Custom);
    button_->setFrame(kButtonFrame);
    button_->setBackgroundColor(UIColor::clearColor());
    button_->setBackgroundImage(UIImage::imageNamed(kHighlightedImage), UIControlStateHighlighted);
    // Added first so that the picture and the title are drawn over the button's backgrounds.
    contentView()->addSubview(button_);

    image_ = std::make_shared<UIImageView>(kImageFrame);
    image_->setContentMode(UIViewContentMode::Center);
    contentView()->addSubview(image_);

    title_ = std::make_shared<UILabel>(kTitleFrame);
    title_->setBackgroundColor(UIColor::clearColor());
    title_->setTextColor(UIColor::whiteColor());
    title_->setFont(UIFont::systemFontOfSize(kRowTitleFontSize));
    title_->setTextAlignment(UITextAlignment::Left);
    contentView()->addSubview(title_);

    setBackgroundView(std::make_shared<UIImageView>(UIImage::imageNamed(kLineImage)));
}

void MasterListCell::showRow(int tag, const std::string& imageName, const std::string& title, bool selected) {
    button_->setTag(tag);
    // Both cases set an image, so a reused cell loses the selected look of its former row.
    button_->setBackgroundImage(UIImage::imageNamed(selected ? kSelectedImage : kLineImage), UIControlStateNormal);
    image_->setImage(UIImage::imageNamed(imageName));
    title_->setText(title);
}

}  // namespace velora::app
