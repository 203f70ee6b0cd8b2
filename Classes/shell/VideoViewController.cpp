/*
 * Binds the page's toolbar from its nib and passes the master list's popover button on to
 * DetailListSupport, which puts it into that toolbar or takes it out.
 */
#include "Classes/shell/VideoViewController.h"

#include "Classes/media/DetailListSupport.h"

namespace velora::app {

void VideoViewController::declareNibConnections(NibConnections& connections) {
    UIViewController::declareNibConnections(connections);
    // The popover methods below work on the toolbar bound here.
    connections.outlet("toolbar", toolbar_);
}

void VideoViewController::viewDidUnload() {
    UIViewController::viewDidUnload();
    // Lets go of the toolbar with the unloaded view, so this page does not keep it alive.
    toolbar_ = nullptr;
}

bool VideoViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    // Landscape only, either way round; both portrait orientations are refused.
    return orientation == UIInterfaceOrientation::LandscapeLeft || orientation == UIInterfaceOrientation::LandscapeRight;
}

void VideoViewController::showRootPopoverButtonItem(const std::shared_ptr<UIBarButtonItem>& item) {
    DetailListSupport::insertRootPopoverItem(toolbar_.get(), item);
}

void VideoViewController::invalidateRootPopoverButtonItem(const std::shared_ptr<UIBarButtonItem>& item) {
    DetailListSupport::removeRootPopoverItem(toolbar_.get(), item);
}

}  // namespace velora::app
