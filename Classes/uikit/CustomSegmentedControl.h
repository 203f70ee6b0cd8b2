#pragma once

#include <memory>
#include <vector>

#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIView.h"
#include "Classes/uikit/CustomSegmentedControlDelegate.h"
#include "Classes/Namespace.h"

namespace velora::app {

// A row of the delegate's buttons, left to right, with the divider picture
// between neighbours; a touch down selects its button and deselects the
// others. Nothing is selected until a touch or fastUploadBtn. Main thread only.
class CustomSegmentedControl : public UIView {
public:
    // Width: count × segment width + (count − 1) × divider width; height:
    // the segment height. The delegate is not owned.
    static std::shared_ptr<CustomSegmentedControl> initWithSegmentCount(
        unsigned count, CGSize segmentSize, const UIImageRef& dividerImage, int tag,
        std::weak_ptr<CustomSegmentedControlDelegate> delegate);
    CustomSegmentedControl() = default;

    const std::vector<std::shared_ptr<UIButton>>& buttons() const { return buttons_; }
    void setButtons(std::vector<std::shared_ptr<UIButton>> buttons) { buttons_ = std::move(buttons); }

    // The button selected, every other one deselected; none highlighted.
    void dimAllButtonsExcept(const UIButton& selected);
    void touchDownAction(UIButton& button);
    void touchUpInsideAction(UIButton& button);
    void otherTouchesAction(UIButton& button);
    // Selects the second segment without telling the delegate.
    void fastUploadBtn();

private:
    std::weak_ptr<CustomSegmentedControlDelegate> delegate_;
    std::vector<std::shared_ptr<UIButton>> buttons_;

    void build(unsigned count, CGSize segmentSize, const UIImageRef& dividerImage);
    unsigned indexOf(const UIButton& button) const;
};

}  // namespace velora::app
