#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/Namespace.h"
#include "Classes/photos/webimages/CiWebImageManager.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/Url.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIScrollView.h"

namespace velora::app {

class PbPhotoScrollViewController;

// One page of the photo pager: a zooming scroll view (its own scroll
// delegate) around the image view that shows the picture. A page shows its
// placeholder at once, then the picture from a local file or the loader's
// cache without waiting, or else from a download, with a large spinner
// (tag kSpinnerTag) until it arrives or the request is withdrawn. A page
// whose download never completes keeps its placeholder and spinner.
//
// Zoom: a double tap zooms to the maximum around the tapped point and a
// second one back out; a single tap toggles the pager's chrome
// kSingleTapDelay later, unless a double tap follows within that time.
// After a rotation the page keeps the picture point at its centre and its
// scale. The maximum stays kMaximumZoomScale: the image view has the page's
// size, so a maximum of one over the screen scale would end zooming.
//
// Made by initWithFrame, which wires the delegate; lives in a
// std::shared_ptr, as views do. The scroller is not owned. Main thread.
class PbPhotoView : public UIScrollView, public UIScrollViewDelegate, public CiWebImageManagerDelegate {
public:
    static constexpr int kSpinnerTag = 1001;
    static constexpr CGFloat kMaximumZoomScale = 5;
    // The landscape pager's page centre.
    static constexpr CGPoint kSpinnerCenter{512, 389};

    // Over the shared loader unless one is given.
    static std::shared_ptr<PbPhotoView> initWithFrame(CGRect frame, CiWebImageManager* manager = nullptr);
    PbPhotoView(CGRect frame, CiWebImageManager* manager);

    void setImage(const UIImageRef& image);
    const UIImageRef& image() const { return imageView_->image(); }
    void setImageWithURL(const std::optional<Url>& url);
    // Withdraws the page's earlier request first. An address that names a
    // local file (a "file:" URL, or a plain absolute path) is read from it.
    void setImageWithURL(const std::optional<Url>& url, const UIImageRef& placeholder);

    void webImageManagerDidFinishWithImage(CiWebImageManager&, const UIImageRef& image) override;
    std::shared_ptr<UIView> viewForZoomingInScrollView(UIScrollView&) override { return imageView_; }

    static constexpr double kSingleTapDelay = 0.5;
    bool isZoomed() const;
    void zoomToLocation(CGPoint point);
    CGRect zoomRectForScale(CGFloat scale, CGPoint center) const;
    void turnOffZoom();
    void toggleChromeDisplay();
    void setMaxMinZoomScalesForCurrentBounds();
    CGPoint pointToCenterAfterRotation() const;
    CGFloat scaleToRestoreAfterRotation() const;
    void restoreCenterPoint(CGPoint oldCenter, CGFloat oldScale);
    void layoutSubviews() override;
    void touchesBegan(const UITouches& touches, const UIEvent& event) override;
    void touchesEnded(const UITouches& touches, const UIEvent& event) override;
    const std::shared_ptr<UIImageView>& imageView() const { return imageView_; }

    std::shared_ptr<PbPhotoScrollViewController> scroller() const { return scroller_.lock(); }
    void setScroller(std::weak_ptr<PbPhotoScrollViewController> scroller) { scroller_ = std::move(scroller); }

    int index() const { return index_; }
    void setIndex(int index) { index_ = index; }
    // The photo's thumbnail address.
    const std::string& smallURL() const { return smallURL_; }
    void setSmallURL(std::string url) { smallURL_ = std::move(url); }
    // The photo's content name, the file name of its local big thumbnail.
    const std::string& bigThumbName() const { return bigThumbName_; }
    void setBigThumbName(std::string name) { bigThumbName_ = std::move(name); }

private:
    std::shared_ptr<UIImageView> imageView_;
    std::weak_ptr<PbPhotoScrollViewController> scroller_;
    TimerRef pendingSingleTap_;
    CiWebImageManager* manager_;
    int index_ = 0;
    std::string smallURL_;
    std::string bigThumbName_;

    CiWebImageManager& manager() const;
    void showSpinner();
    void hideSpinner();
    void cancelSingleTap();
    static UIImageRef localImage(const Url& url);
};

}  // namespace velora::app
