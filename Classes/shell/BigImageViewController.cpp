#include "Classes/shell/BigImageViewController.h"

namespace velora::app {

BigImageViewController::BigImageViewController()
    : StandInViewController("BigImageViewController", "图片", std::nullopt) {}

bool BigImageViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientation::LandscapeLeft || orientation == UIInterfaceOrientation::LandscapeRight;
}

}  // namespace velora::app
