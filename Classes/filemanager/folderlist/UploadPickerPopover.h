#pragma once

#include <memory>

#include "platform/ui/controllers/UIPopoverController.h"
#include "platform/ui/controllers/UIViewController.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/UIView.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The popover under the folder list's "+ 添 加" button that holds an upload
// picker. Only the popover held tells its delegate of its dismissal: one
// replaced, closed or left with this says nothing more. Main thread only.
class UploadPickerPopover {
public:
    static constexpr CGRect kAnchor{{660, 40}, {70, 32}};
    static constexpr CGSize kSize{320, 480};

    UploadPickerPopover() = default;
    UploadPickerPopover(const UploadPickerPopover&) = delete;
    UploadPickerPopover& operator=(const UploadPickerPopover&) = delete;
    ~UploadPickerPopover();

    // Null until a picker is held, and again once closed or forgotten.
    const std::shared_ptr<UIPopoverController>& popover() const { return popover_; }
    // A new popover around the picker, the earlier one let go.
    void hold(const std::shared_ptr<UIViewController>& picker, std::weak_ptr<UIPopoverControllerDelegate> delegate);
    // Under the button of `list`, the folder list.
    void presentFrom(const UIView& list);
    // Animated; the popover stays held.
    void dismiss();
    // Lets the popover go and dismisses it.
    void close();
    // At the delegate's news of the dismissal.
    void forget() { popover_.reset(); }

private:
    std::shared_ptr<UIPopoverController> popover_;
};

}  // namespace velora::app
