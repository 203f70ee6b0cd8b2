/*
 * Shows a short status text in a window of its own: the constructor builds the label once, and
 * later calls only change its text and the window's visibility.
 */
#include "Classes/uikit/CHStatusBar.h"

#include "platform/ui/UIFont.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The argument is ignored: the window takes kFrame, so the label starts at x = 1024 - 200 = 824.
CHStatusBar::CHStatusBar(CGRect) : UIWindow(kFrame) {
    setWindowLevel(UIWindowLevelStatusBar + 1);
    const CGSize size = bounds().size;
    lblStatus_ = std::make_shared<UILabel>(CGRect{{size.width - kLabelWidth, 0}, {kLabelWidth, size.height}});
    lblStatus_->setBackgroundColor(UIColor::clearColor());
    lblStatus_->setFont(UIFont::boldSystemFontOfSize(kFontSize));
    lblStatus_->setTextColor(UIColor::whiteColor());
    addSubview(lblStatus_);
}

void CHStatusBar::showWithStatusMessage(const std::optional<std::string>& message) {
    // A missing message leaves the window as it was, while an empty string still shows it.
    if (!message) return;
    lblStatus_->setText(*message);
    if (indicator_) indicator_->startAnimating();
    setHidden(false);
}

void CHStatusBar::hide() {
    if (indicator_) indicator_->stopAnimating();
    setHidden(true);
}

bool CHStatusBar::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) const {
    return orientation == UIInterfaceOrientation::LandscapeRight || orientation == UIInterfaceOrientation::LandscapeLeft;
}

}  // namespace velora::app
