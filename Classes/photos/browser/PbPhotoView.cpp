/*
 * Loads a picture into a zooming page and turns taps into a zoom or a chrome toggle. A new address
 * withdraws the old request, then tries a local file, the loader's cache and a download in that
 * order; the delegate callback finishes the download. The end of a first tap starts
 * pendingSingleTap_ and the start of a second cancels it. Around a rotation, the centre and scale
 * have to be read before the bounds change, the zoom limits set after it, and restoreCenterPoint
 * called last.
 */
#include "Classes/photos/browser/PbPhotoView.h"

#include <algorithm>
#include <limits>

#include "Classes/photos/browser/PbPhotoScrollViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/controls/UIActivityIndicatorView.h"
#include "platform/ui/UITouch.h"

namespace velora::app {

// The page is its own delegate, so this waits until a shared_ptr owns it, which is not yet so
// inside the constructor.
std::shared_ptr<PbPhotoView> PbPhotoView::initWithFrame(CGRect frame, CiWebImageManager* manager) {
    auto page = std::make_shared<PbPhotoView>(frame, manager);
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

CiWebImageManager& PbPhotoView::manager() const {
    return manager_ ? *manager_ : CiWebImageManager::sharedManager();
}

void PbPhotoView::setImage(const UIImageRef& image) { imageView_->setImage(image); }

void PbPhotoView::setImageWithURL(const std::optional<Url>& url) { setImageWithURL(url, nullptr); }

void PbPhotoView::setImageWithURL(const std::optional<Url>& url, const UIImageRef& placeholder) {
    // A late answer for the earlier address could otherwise replace the new picture. The old
    // spinner goes too, so that at most one carries the tag.
    manager().cancelForDelegate(this);
    hideSpinner();
    setImage(placeholder);
    if (!url) return;
    if (UIImageRef image = localImage(*url)) return setImage(image);
    if (UIImageRef image = manager().imageWithURL(*url)) return setImage(image);
    // Before asking, so that an answer given at once still takes it away.
    showSpinner();
    // The loader holds the page while it waits, as the platform's would.
    manager().downloadWithURL(url, std::shared_ptr<CiWebImageManagerDelegate>(shared_from_this(), this));
}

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

namespace velora::app {

bool PbPhotoView::isZoomed() const { return zoomScale() != minimumZoomScale(); }

void PbPhotoView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    // While the page is zoomed, the image view's frame carries the zoom, and setting it to the
    // bounds would undo that.
    if (!isZoomed() && imageView_->frame() != bounds()) imageView_->setFrame(bounds());
}

void PbPhotoView::touchesBegan(const UITouches& touches, const UIEvent& event) {
    UIScrollView::touchesBegan(touches, event);
    // The tap count is already 2 when the second touch goes down, so the toggle left by the first
    // tap is stopped here.
    if (touches.empty() || touches.front()->tapCount() != 2) return;
    cancelSingleTap();
    zoomToLocation(touches.front()->locationInView(this));
}

void PbPhotoView::touchesEnded(const UITouches& touches, const UIEvent& event) {
    UIScrollView::touchesEnded(touches, event);
    if (touches.empty() || touches.front()->tapCount() != 1) return;
    cancelSingleTap();
    // A weak pointer, so that a waiting toggle does not keep a discarded page alive.
    std::weak_ptr<UIView> weak = weak_from_this();
    pendingSingleTap_ = RunLoop::main().performAfter(seconds(kSingleTapDelay), [weak] {
        if (auto page = std::static_pointer_cast<PbPhotoView>(weak.lock())) page->toggleChromeDisplay();
    });
}

void PbPhotoView::cancelSingleTap() {
    if (pendingSingleTap_) pendingSingleTap_->invalidate();
    pendingSingleTap_.reset();
}

void PbPhotoView::toggleChromeDisplay() {
    pendingSingleTap_.reset();
    if (auto pager = scroller()) pager->toggleChromeDisplay();
}

// A frame of 1000 x 800 at scale 5 gives 200 x 160; around (500, 400) its origin is (400, 320).
CGRect PbPhotoView::zoomRectForScale(CGFloat scale, CGPoint center) const {
    const CGSize size{frame().size.width / scale, frame().size.height / scale};
    return {{center.x - size.width / 2, center.y - size.height / 2}, size};
}

// The tapped point is in the page; while the page is not zoomed it is also
// the point of the image view.
void PbPhotoView::zoomToLocation(CGPoint point) {
    // Zooming out ignores the point, which is why turnOffZoom can pass {0, 0}.
    if (isZoomed()) return zoomToRect(bounds(), true);
    zoomToRect(zoomRectForScale(maximumZoomScale(), point), true);
}

void PbPhotoView::turnOffZoom() {
    if (isZoomed()) zoomToLocation({0, 0});
}

void PbPhotoView::setMaxMinZoomScalesForCurrentBounds() {
    const CGSize page = bounds().size;
    const CGSize picture = imageView_->bounds().size;
    setMaximumZoomScale(kMaximumZoomScale);
    // The smaller ratio wins, so that the whole picture fits: a page of 1024 x 768 and a picture
    // of 2048 x 768 give 0.5. Starting from the maximum keeps the minimum from exceeding it, as
    // std::clamp in restoreCenterPoint requires. An empty side is skipped to avoid dividing by
    // zero.
    CGFloat minimum = kMaximumZoomScale;
    if (picture.width > 0) minimum = std::min(minimum, page.width / picture.width);
    if (picture.height > 0) minimum = std::min(minimum, page.height / picture.height);
    setMinimumZoomScale(minimum);
}

// Dividing by the scale gives a point that holds at any zoom: a shown centre of (1500, 1000) at
// scale 2 becomes (750, 500).
CGPoint PbPhotoView::pointToCenterAfterRotation() const {
    const CGRect shown = bounds();
    const CGPoint centre{CGRectGetMidX(shown), CGRectGetMidY(shown)};
    return {centre.x / zoomScale(), centre.y / zoomScale()};
}

CGFloat PbPhotoView::scaleToRestoreAfterRotation() const {
    const CGFloat scale = zoomScale();
    // Zero stands for "not zoomed": restoreCenterPoint clamps it up to the new minimum, so a
    // fitted page is fitted again after the turn.
    return scale <= minimumZoomScale() + std::numeric_limits<float>::epsilon() ? 0 : scale;
}

void PbPhotoView::restoreCenterPoint(CGPoint oldCenter, CGFloat oldScale) {
    // The scale comes first, because the centre and the offset limits below depend on it. At scale
    // 2, (750, 500) becomes (1500, 1000), and a page of 800 x 1000 then starts at (1100, 500)
    // before clamping.
    setZoomScale(std::clamp(oldScale, minimumZoomScale(), maximumZoomScale()));
    const CGPoint centre{oldCenter.x * zoomScale(), oldCenter.y * zoomScale()};
    const CGSize size = bounds().size;
    const CGPoint minimum = minimumContentOffset();
    const CGPoint maximum = maximumContentOffset();
    setContentOffset({std::clamp(centre.x - size.width / 2, minimum.x, maximum.x),
                      std::clamp(centre.y - size.height / 2, minimum.y, maximum.y)});
}

}  // namespace velora::app
