#pragma once

#include <memory>
#include <string>

#include "platform/ui/controls/UIActivityIndicatorView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIView.h"
#include "Classes/Namespace.h"

namespace velora::app {

// A waiting panel: a dark translucent panel with a spinner and a title,
// hidden until started; while it shows, the status bar's network activity
// indicator is on. Main thread.
class UIWaitingView : public UIView {
public:
    static constexpr int kIndicatorTag = 100;
    static constexpr int kLabelTag = 101;
    static constexpr int kPanelTag = 102;

    explicit UIWaitingView(CGRect frame = {});

    void startActivityLoading();
    void endActivityLoading();
    void setTitle(const std::string& title);

private:
    std::shared_ptr<UIActivityIndicatorView> indicator_;
    std::shared_ptr<UILabel> label_;
};

}  // namespace velora::app
