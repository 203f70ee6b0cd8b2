/*
 * Makes the views that folder and file rows have in common, each with its starting look and place.
 * imageButton is the base of checkBox and toolButton, and the toolbar pieces start hidden and
 * collapsed through RowToolbarMotion. Callers add the views to a row, attach the actions and later
 * expand the collapsed pieces.
 */
#include "Classes/filemanager/folderlist/RowControls.h"

#include "Classes/filemanager/UIImageYBPrivateFunction.h"
#include "Classes/filemanager/folderlist/RowToolbarMotion.h"
#include "Classes/Namespace.h"

namespace velora::app {

UIImageRef RowControls::png(const std::string& name) { return UIImageYBPrivateFunction::imageByName(name, "png"); }

std::shared_ptr<UIButton> RowControls::imageButton(CGRect frame, const std::string& image) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(frame);
    button->setImage(png(image));
    return button;
}

std::shared_ptr<UIButton> RowControls::checkBox() {
    auto box = imageButton({{0, 0}, {50, 50}}, "CloudFileFoldManagerV_CellNotSelected");
    // A second picture for the selected state lets a row switch the tick with setSelected alone.
    box->setImage(png("CloudFileFoldManagerV_CellSelected"), UIControlStateSelected);
    return box;
}

std::shared_ptr<UIButton> RowControls::toolButton(CGRect frame, const std::string& image) {
    auto button = imageButton(frame, image);
    button->setHidden(true);
    // The frame is set before the collapse, since a frame given to a scaled view would not mean
    // its plain size.
    button->setTransform(RowToolbarMotion::collapsed(RowToolbarMotion::kMadeScale));
    return button;
}

std::shared_ptr<UIView> RowControls::toolBarBackground(CGRect closedFrame) {
    auto background = std::make_shared<UIView>(closedFrame);
    auto image = std::make_shared<UIImageView>(CGRect{{0, 0}, {370, 50}});
    image->setImage(png("CloudFileFoldManagerV_CellToolBg"));
    background->addSubview(image);
    // The picture is 370 wide but the closed background 66, so clipping is what lets a widening
    // frame uncover it bit by bit.
    background->setClipsToBounds(true);
    background->setHidden(true);
    background->setTransform(RowToolbarMotion::collapsed(RowToolbarMotion::kMadeScale));
    return background;
}

std::shared_ptr<UIImageView> RowControls::rowBackground(bool odd) {
    auto background = std::make_shared<UIImageView>(CGRect{{0, 0}, {320, 50}});
    background->setContentMode(UIViewContentMode::ScaleToFill);
    background->setImage(UIImage::imageNamed(odd ? "CloudFileFoldManagerV_Cellbg2" : "CloudFileFoldManagerV_Cellbg1"));
    return background;
}

void RowControls::setUpNameField(UITextField& field) {
    field.setEnabled(false);
    field.setReturnKeyType(UIReturnKeyType::Done);
    field.setAutocapitalizationType(UITextAutocapitalizationType::None);
    field.setAutocorrectionType(UITextAutocorrectionType::No);
}

}  // namespace velora::app
