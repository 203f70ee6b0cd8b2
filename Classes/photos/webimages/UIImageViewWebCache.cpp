/*
 * Ties an image view to the loader: a new address withdraws an earlier waiting request, shows the
 * placeholder and asks for the picture, which arrives through webImageManagerDidFinishWithImage.
 */
#include "Classes/photos/webimages/UIImageViewWebCache.h"

namespace velora::app {

UIImageViewWebCache::UIImageViewWebCache(CGRect frame, CiWebImageManager* manager)
    : UIImageView(frame), manager_(manager) {}

CiWebImageManager& UIImageViewWebCache::manager() const {
    return manager_ ? *manager_ : CiWebImageManager::sharedManager();
}

void UIImageViewWebCache::setImageWithURL(const std::optional<Url>& url) { setImageWithURL(url, nullptr); }

void UIImageViewWebCache::setImageWithURL(const std::optional<Url>& url, const UIImageRef& placeholder) {
    cancelCurrentImageLoad();
    setImage(placeholder);
    if (!url) return;
    // The loader holds the view while it waits, as the platform's would.
    std::shared_ptr<CiWebImageManagerDelegate> self(shared_from_this(), this);
    // self shares the view's ownership but points at its delegate part, the same pointer that
    // cancelCurrentImageLoad() looks up later.
    manager().downloadWithURL(url, self);
}

void UIImageViewWebCache::cancelCurrentImageLoad() { manager().cancelForDelegate(this); }

void UIImageViewWebCache::webImageManagerDidFinishWithImage(CiWebImageManager&, const UIImageRef& image) {
    setImage(image);
}

}  // namespace velora::app
