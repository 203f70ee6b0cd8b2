#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/controls/UIActivityIndicatorView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIWindow.h"
#include "Classes/Namespace.h"

namespace velora::app {

// A message window one level above the status bar, over its top 20 points,
// with a white bold label at its right end. Its indicator slot stays empty.
// Main thread only.
class CHStatusBar : public UIWindow {
public:
    static constexpr CGRect kFrame{{0, 0}, {1024, 20}};
    static constexpr CGFloat kLabelWidth = 200;
    static constexpr CGFloat kFontSize = 12;

    explicit CHStatusBar(CGRect frame = kFrame);

    // Shows the window with the text; no text changes nothing.
    void showWithStatusMessage(const std::optional<std::string>& message);
    void hide();
    // Only the two landscape orientations.
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) const;

    const std::shared_ptr<UILabel>& lblStatus() const { return lblStatus_; }

private:
    std::shared_ptr<UILabel> lblStatus_;
    std::shared_ptr<UIActivityIndicatorView> indicator_;
};

}  // namespace velora::app
