#pragma once

#include <optional>
#include <string>

#include "platform/ui/UIViewController.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The microblog compose screen as far as share links reach it: it keeps the
// mode, the preset text and the close-button choice it is given. Main thread.
class MicroBoRecommendViewController : public UIViewController {
public:
    static constexpr const char* kNibName = "MicroBoRecommendViewController";

    explicit MicroBoRecommendViewController(std::optional<std::string> nibName = kNibName)
        : UIViewController(std::move(nibName)) {}

    bool isOutShare() const { return isOutShare_; }
    void setIsOutShare(bool outShare) { isOutShare_ = outShare; }
    // The caller keeps the text alive while the screen is shown.
    const std::string* sharedText() const { return shareText_; }
    void shareText(const std::string& text) { shareText_ = &text; }
    bool isCloseButton() const { return isCloseButton_; }
    void setIsCloseButton(bool closeButton) { isCloseButton_ = closeButton; }

private:
    bool isOutShare_ = false;
    const std::string* shareText_ = nullptr;
    bool isCloseButton_ = false;
};

}  // namespace velora::app
