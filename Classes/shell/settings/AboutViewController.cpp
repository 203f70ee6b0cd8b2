/*
 * Connects the nib's two labels and picture, then sets the title and the label colour once the
 * view has loaded.
 */
#include "Classes/shell/settings/AboutViewController.h"

#include "Classes/uikit/UIColorExtend.h"

namespace velora::app {

void AboutViewController::declareNibConnections(NibConnections& connections) {
    UIViewController::declareNibConnections(connections);
    connections.outlet("label1", label1_);
    connections.outlet("label4", label4_);
    // The outlet name has a leading underscore and has to match the nib's spelling.
    connections.outlet("_aboutview", aboutview_);
}

void AboutViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    setTitle(kTitle);
    const UIColor blue = UIColorExtend::getColor(kLabelColour);
    // Both labels are used without a null check, so the nib must connect them before this runs.
    label1_->setTextColor(blue);
    label4_->setTextColor(blue);
}

bool AboutViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientation::LandscapeRight || orientation == UIInterfaceOrientation::LandscapeLeft;
}

}  // namespace velora::app
