/*
 * Switches one thumbnail place between a local picture and a cloud picture by hiding one view and
 * showing the other. How the cloud view is made and loaded comes from a process-wide set of hooks,
 * which starts with a fallback that shows the placeholder.
 */
#include "Classes/transfermanager/TransferThumbnail.h"

#include <utility>

#include "platform/ui/UIImage.h"

namespace velora::app {

namespace {

constexpr CGRect kFrame{{10, 7}, {30, 30}};

TransferThumbnail::CloudViewHooks placeholderOnly() {
    return {.make = [](CGRect frame) -> std::shared_ptr<UIView> { return std::make_shared<UIImageView>(frame); },
            .load = [](UIView& view, const std::optional<Url>&, const UIImageRef& placeholder) {
                if (auto* image = dynamic_cast<UIImageView*>(&view)) image->setImage(placeholder);
            }};
}

// The static is built on first use, so the hooks are ready whichever of install or construction
// comes first.
TransferThumbnail::CloudViewHooks& installedCloudViewHooks() {
    static TransferThumbnail::CloudViewHooks hooks = placeholderOnly();
    return hooks;
}

}  // namespace

void TransferThumbnail::installCloudViewHooks(CloudViewHooks hooks) { installedCloudViewHooks() = std::move(hooks); }

TransferThumbnail::TransferThumbnail()
    : cloudView_(installedCloudViewHooks().make(kFrame)),
      localView_(std::make_shared<UIImageView>(kFrame)),
      movieMarker_(std::make_shared<UIImageView>(UIImage::imageNamed("MoviePlay"))) {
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
    // The load hook is looked up at each call, so a view made before an install is handed to the
    // newer hook.
    installedCloudViewHooks().load(*cloudView_, Url::parse(address), UIImage::imageNamed(kPlaceholderImage));
}

}  // namespace velora::app
