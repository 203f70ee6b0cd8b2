/*
 * Keeps a local and a cloud picture view on the same spot and switches between them by hiding one.
 * The movie marker is independent of that switch and stays as the cell last set it.
 */
#include "Classes/session/transfers/TransferThumbnail.h"

#include "platform/foundation/Url.h"
#include "platform/ui/UIImage.h"

namespace velora::app {

namespace {
constexpr CGRect kFrame{{10, 7}, {30, 30}};
}  // namespace

TransferThumbnail::TransferThumbnail()
    : cloudView_(PbPhotoView::initWithFrame(kFrame)),
      localView_(std::make_shared<UIImageView>(kFrame)),
      movieMarker_(std::make_shared<UIImageView>(UIImage::imageNamed("MoviePlay"))) {
    // The marker is made from a picture rather than a frame, so its place is set separately.
    movieMarker_->setFrame(kFrame);
    movieMarker_->setHidden(true);
}

void TransferThumbnail::showLocal(const UIImageRef& image) {
    cloudView_->setHidden(true);
    localView_->setHidden(false);
    localView_->setImage(image);
}

void TransferThumbnail::showCloud(const std::string& address) {
    cloudView_->setHidden(false);
    localView_->setHidden(true);
    cloudView_->setImageWithURL(Url::parse(address), UIImage::imageNamed(kPlaceholderImage));
}

}  // namespace velora::app
