/*
 * Fills a grid button with a picture from the loader, at once when it is held and otherwise when
 * the download reports back. Since views are reused, a delivered picture is trusted directly only
 * if no requestString is set; with one set, the view waits and looks up that address again.
 */
#include "Classes/photos/PbThumbView.h"

#include "platform/foundation/RunLoop.h"

namespace velora::app {

PbThumbView::PbThumbView(CGRect frame, CiWebImageManager* manager)
    : UIButton(frame), frontImageView_(std::make_shared<UIImageView>(kFrontImageFrame)), manager_(manager) {
    frontImageView_->setContentMode(UIViewContentMode::ScaleAspectFill);
    frontImageView_->setClipsToBounds(true);
    addSubview(frontImageView_);
}

CiWebImageManager& PbThumbView::manager() const {
    return manager_ ? *manager_ : CiWebImageManager::sharedManager();
}

void PbThumbView::setImageWithURL(const std::optional<Url>& url) { setImageWithURL(url, nullptr); }

void PbThumbView::setImageWithURL(const std::optional<Url>& url, const UIImageRef& placeholder) {
    manager().cancelForDelegate(this);
    if (url) {
        if (UIImageRef image = manager().imageWithURL(*url)) return setThumbImage(image);
    }
    // Without a placeholder a reused view keeps its earlier picture until the new one comes.
    if (placeholder) setThumbImage(placeholder);
    // The loader holds the view while it waits, as the platform's would.
    if (url) manager().downloadWithURL(url, std::shared_ptr<CiWebImageManagerDelegate>(shared_from_this(), this));
}

void PbThumbView::webImageManagerDidFinishWithImage(CiWebImageManager&, const UIImageRef& image) {
    if (requestString_.empty()) return setThumbImage(image);
    // The weak pointer is checked before the captured this is used, because the view may be gone
    // when the 100 ms are over.
    std::weak_ptr<UIView> view = weak_from_this();
    RunLoop::main().performAfter(kDelayedImageTime, [view, this] {
        if (view.lock()) setImageDelayTime();
    });
}

void PbThumbView::setImageDelayTime() {
    const auto address = Url::parse(requestString_);
    if (!address) return;
    // If the loader does not hold the picture yet, the view stays as it is; there is no second
    // try.
    if (UIImageRef image = manager().imageWithURL(*address)) setThumbImage(image);
}

}  // namespace velora::app
