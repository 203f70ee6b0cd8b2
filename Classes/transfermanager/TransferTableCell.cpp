/*
 * Creates the views common to the transfer cells and passes later changes on to them. Thumbnail
 * and movie marker calls go to the TransferThumbnail member, while the state picture, name and
 * separator are held here. The constructor does not add these views to the content view; a
 * subclass must do so, and its order decides what lies on top.
 */
#include "Classes/transfermanager/TransferTableCell.h"

#include "Classes/transfermanager/TransferCellLook.h"

namespace velora::app {

TransferTableCell::TransferTableCell(UITableViewCellStyle style, std::string reuseIdentifier, CGRect nameFrame,
                                     CGFloat nameSize, CGFloat seperatorY)
    : UITableViewCell(style, std::move(reuseIdentifier)),
      indicateImageView_(TransferCellLook::picture({{0, 0}, {22, 22}}, "")),
      nameLabel_(TransferCellLook::label(nameFrame, nameSize, UITextAlignment::Left)),
      seperator_(TransferCellLook::picture({{0, seperatorY}, {320, 1}}, "Split-line")) {
    setBackgroundView(TransferCellLook::picture(bounds(), "cell"));
}

void TransferTableCell::setThumbImage(const UIImageRef& image) { thumbnail_.showLocal(image); }
void TransferTableCell::setCloudThumbImage(const std::string& address) { thumbnail_.showCloud(address); }
void TransferTableCell::setIndicateImage(const UIImageRef& image) { indicateImageView_->setImage(image); }
void TransferTableCell::setName(const std::string& name) { nameLabel_->setText(name); }
void TransferTableCell::hiddenMoviePlayImage() { thumbnail_.movieMarker()->setHidden(true); }
void TransferTableCell::displayMoviePlayImage() { thumbnail_.movieMarker()->setHidden(false); }
void TransferTableCell::setSeperatorImage(const UIImageRef& image) { seperator_->setImage(image); }

}  // namespace velora::app
