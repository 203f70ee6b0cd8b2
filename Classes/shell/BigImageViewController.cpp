/*
 * Shows one image file on a black page with a back button. viewDidLoad sets up the page once,
 * while viewDidAppear reads the file, so the path has to be given before the viewer appears; a
 * path given later shows at the next appearance.
 */
#include "Classes/shell/BigImageViewController.h"

#include "platform/ui/controllers/UIBarButtonItem.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/controllers/UINavigationController.h"

namespace velora::app {

void BigImageViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    view()->setFrame(kViewFrame);
    view()->setBackgroundColor(UIColor::blackColor());
    // The controller holds the button through its navigation item, so the handler captures it
    // weakly; a strong capture would keep both alive for good.
    navigationItem().setLeftBarButtonItem(std::make_shared<UIBarButtonItem>(
        kBackTitle, UIBarButtonItemStyle::Plain, weak_from_this(), [weak = weak_from_this()](UIBarButtonItem&) {
            if (auto self = std::static_pointer_cast<BigImageViewController>(weak.lock())) self->cancelBack();
        }));
    if (auto navigation = navigationController()) navigation->navigationBar()->setTintColor(UIColor::blackColor());
}

// A new view each time, in place of the earlier one: views piled up under
// each other would hold every earlier copy of the picture.
void BigImageViewController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    if (scrollView_) scrollView_->removeFromSuperview();
    scrollView_ = MyScrollView::initWithFrame(kViewFrame);
    scrollView_->setBackgroundColor(UIColor::clearColor());
    // With no path given the view gets a null image.
    scrollView_->getImage(image_ ? UIImage::imageWithContentsOfFile(*image_) : nullptr);
    view()->addSubview(scrollView_);
}

void BigImageViewController::cancelBack() { dismissViewControllerAnimated(true); }

// Landscape on either side, to suit the fixed frame, which is wider than high.
bool BigImageViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientation::LandscapeLeft || orientation == UIInterfaceOrientation::LandscapeRight;
}

}  // namespace velora::app
