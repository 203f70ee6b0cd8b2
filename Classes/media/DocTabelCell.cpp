/*
 * Builds a table row whose lower part, the action strip, lies below the normal row height and is
 * hidden or shown as a group. The views are made once in build(); the screen that owns the table
 * then fills in texts, pictures and button handlers and picks one of two button layouts. Since
 * cells are reused, the screen has to set layout and visibility again for each row.
 */
#include "Classes/media/DocTabelCell.h"

#include "platform/ui/UIFont.h"
#include "platform/ui/UIImage.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

std::shared_ptr<UIButton> imageButton(CGRect frame, const char* image) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(frame);
    // A null name leaves the button without a picture; downloadBtn is made that way and gets its
    // picture from the screen, which differs between upload and download.
    if (image) button->setImage(UIImage::imageNamed(image));
    return button;
}

}  // namespace

std::shared_ptr<DocTabelCell> DocTabelCell::create(const std::string& reuseIdentifier) {
    // The constructor only sets up the base class, so a cell must come through create() for its
    // views to exist.
    std::shared_ptr<DocTabelCell> cell(new DocTabelCell(reuseIdentifier));
    cell->build();
    return cell;
}

DocTabelCell::DocTabelCell(const std::string& reuseIdentifier)
    : UITableViewCell(UITableViewCellStyle::Default, reuseIdentifier) {}

void DocTabelCell::build() {
    // The screen's table picture shows through the rows.
    setBackgroundColor(UIColor::clearColor());
    contentView()->setBackgroundColor(UIColor::clearColor());
    // One point high at 55, it closes the 56-point row.
    auto separator = std::make_shared<UIImageView>(CGRect{{0, 55}, {315, 1}});
    separator->setImage(UIImage::imageNamed("doc_tablecell_seperator.png"));
    separator->setAlpha(0.3);
    addSubview(separator);

    title_ = std::make_shared<UILabel>(CGRect{{60, 12}, {180, 30}});
    title_->setFont(UIFont::boldSystemFontOfSize(17));
    title_->setTextColor(UIColor::whiteColor());
    title_->setBackgroundColor(UIColor::clearColor());
    addSubview(title_);

    showActionBtn = imageButton({{262, 11}, {40, 40}}, "showAction.png");
    contentView()->addSubview(showActionBtn);

    image_ = std::make_shared<UIImageView>(CGRect{{10, 9}, {41, 41}});
    addSubview(image_);

    downloadBtn = imageButton(kLocalDownloadFrame, nullptr);
    addSubview(downloadBtn);
    deleteBtn = imageButton(kLocalDeleteFrame, "showActionBtn_dele.png");
    addSubview(deleteBtn);

    // The strip starts at 56 and ends at 56 + 48 = 104, inside the open height of 113.
    imageBg = std::make_shared<UIImageView>(CGRect{{0, 56}, {320, 48}});
    imageBg->setImage(UIImage::imageNamed("musicListBg_dele1.png"));
    contentView()->addSubview(imageBg);

    shareOutsideBtn = imageButton({{130, 60}, {50, 44}}, "shareBtnBg.png");
    contentView()->addSubview(shareOutsideBtn);
}

// Moves the buttons outward, to 20 and 250 instead of 35 and 220, leaving the middle to the share
// button at 130.
void DocTabelCell::setCloudActionBtnPoint() {
    downloadBtn->setFrame(kCloudDownloadFrame);
    deleteBtn->setFrame(kCloudDeleteFrame);
}

void DocTabelCell::setLocationBtnPoint() {
    downloadBtn->setFrame(kLocalDownloadFrame);
    deleteBtn->setFrame(kLocalDeleteFrame);
}

// This covers the share button too, so isLocationDoc() has to be called after it to have a lasting
// effect.
void DocTabelCell::isShowActionBtn(bool show) {
    for (const std::shared_ptr<UIView>& view : {std::static_pointer_cast<UIView>(downloadBtn),
                                                std::static_pointer_cast<UIView>(deleteBtn),
                                                std::static_pointer_cast<UIView>(imageBg),
                                                std::static_pointer_cast<UIView>(shareOutsideBtn)}) {
        view->setHidden(!show);
    }
}

// True shows the share button, even in a closed row, so call it only when the strip is open.
void DocTabelCell::isLocationDoc(bool cloud) { shareOutsideBtn->setHidden(!cloud); }

}  // namespace velora::app
