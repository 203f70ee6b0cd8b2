/*
 * Holds at most one popover for an upload picker. hold must come before presentFrom, which does
 * nothing without a popover, as do dismiss and close.
 */
#include "Classes/filemanager/folderlist/UploadPickerPopover.h"

#include <utility>

#include "Classes/Namespace.h"

namespace velora::app {

UploadPickerPopover::~UploadPickerPopover() {
    if (popover_) popover_->setDelegate({});
}

void UploadPickerPopover::hold(const std::shared_ptr<UIViewController>& picker,
                               std::weak_ptr<UIPopoverControllerDelegate> delegate) {
    // popover() hands out shared pointers, so the old popover may outlive this replacement and
    // must be cut off from its delegate.
    if (popover_) popover_->setDelegate({});
    popover_ = std::make_shared<UIPopoverController>(picker);
    popover_->setDelegate(std::move(delegate));
    popover_->setPopoverContentSize(kSize);
}

void UploadPickerPopover::presentFrom(const UIView& list) {
    if (popover_) popover_->presentPopoverFromRect(kAnchor, list, UIPopoverArrowDirectionUp, true);
}

void UploadPickerPopover::dismiss() {
    if (popover_) popover_->dismissPopoverAnimated(true);
}

void UploadPickerPopover::close() {
    if (!popover_) return;
    // Cleared before the dismissal, so the delegate does not hear of it.
    popover_->setDelegate({});
    popover_->dismissPopoverAnimated(true);
    popover_.reset();
}

}  // namespace velora::app
