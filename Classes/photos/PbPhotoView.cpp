/*
 * Shows one picture in a zoomable scroll view, with a spinner while the loader is asked for it. A
 * new address first withdraws the old request, then is looked for on the device, among the
 * loader's pictures and at last by download, which ends in webImageManagerDidFinishWithImage. The
 * spinner has no field of its own: showing and hiding it meet only through kSpinnerTag.
 */
#include "Classes/photos/PbPhotoView.h"

#include "platform/ui/UIActivityIndicatorView.h"

namespace velora::app {

std::shared_ptr<PbPhotoView> PbPhotoView::initWithFrame(CGRect frame, CiWebImageManager* manager) {
    auto page = std::make_shared<PbPhotoView>(frame, manager);
    // Set after make_shared because the constructor has no owning pointer yet; this one shares
    // ownership with the page.
    page->setDelegate(std::shared_ptr<UIScrollViewDelegate>(page, page.get()));
    return page;
}

PbPhotoView::PbPhotoView(CGRect frame, CiWebImageManager* manager)
    : UIScrollView(frame), imageView_(std::make_shared<UIImageView>(frame)), manager_(manager) {
    setMaximumZoomScale(kMaximumZoomScale);
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);
    imageView_->setContentMode(UIViewContentMode::ScaleAspectFit);
    addSubview(imageView_);
}

// A loader passed in is kept as a bare pointer, so it must outlive the page.
CiWebImageManager& PbPhotoView::manager() const {
    return manager_ ? *manager_ : CiWebImageManager::sharedManager();
}

void PbPhotoView::setImage(const UIImageRef& image) { imageView_->setImage(image); }

void PbPhotoView::setImageWithURL(const std::optional<Url>& url) { setImageWithURL(url, nullptr); }

void PbPhotoView::setImageWithURL(const std::optional<Url>& url, const UIImageRef& placeholder) {
    manager().cancelForDelegate(this);
    hideSpinner();
    // A null placeholder clears the earlier picture, so a page without an address ends up blank.
    setImage(placeholder);
    if (!url) return;
    if (UIImageRef image = localImage(*url)) return setImage(image);
    if (UIImageRef image = manager().imageWithURL(*url)) return setImage(image);
    // Before asking, so that an answer given at once still takes it away.
    showSpinner();
    // The loader holds the page while it waits, as the platform's would.
    manager().downloadWithURL(url, std::shared_ptr<CiWebImageManagerDelegate>(shared_from_this(), this));
}

// Takes both a file URL and a plain path such as "/a/b.png"; other addresses give null and go on
// to the loader.
UIImageRef PbPhotoView::localImage(const Url& url) {
    if (url.isFileURL()) return UIImage::imageWithContentsOfFile(url.filePath().value_or(""));
    const std::string text = url.absoluteString();
    return text.starts_with('/') ? UIImage::imageWithContentsOfFile(text) : nullptr;
}

void PbPhotoView::showSpinner() {
    auto spinner = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::WhiteLarge);
    spinner->setTag(kSpinnerTag);
    spinner->setCenter(kSpinnerCenter);
    spinner->startAnimating();
    addSubview(spinner);
}

void PbPhotoView::webImageManagerDidFinishWithImage(CiWebImageManager&, const UIImageRef& image) {
    setImage(image);
    hideSpinner();
}

void PbPhotoView::hideSpinner() {
    auto spinner = viewWithTag(kSpinnerTag);
    if (!spinner) return;
    if (auto indicator = std::dynamic_pointer_cast<UIActivityIndicatorView>(spinner)) indicator->stopAnimating();
    spinner->removeFromSuperview();
}

}  // namespace velora::app
