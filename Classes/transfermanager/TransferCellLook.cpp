/*
 * Builds the plain labels and image views that the transfer cells are made of, so that their look
 * is set in one place. It keeps no state, and the caller adds each returned view to its own
 * hierarchy.
 */
#include "Classes/transfermanager/TransferCellLook.h"

#include "platform/ui/UIImage.h"

namespace velora::app {

UIColor TransferCellLook::grey() { return UIColor::colorWithRed(180 / 255.0, 178 / 255.0, 179 / 255.0, 1); }

std::shared_ptr<UILabel> TransferCellLook::label(CGRect frame, CGFloat boldSize, UITextAlignment alignment) {
    auto label = std::make_shared<UILabel>(frame);
    label->setBackgroundColor(UIColor::clearColor());
    label->setTextAlignment(alignment);
    label->setBaselineAdjustment(UIBaselineAdjustment::AlignCenters);
    label->setFont(UIFont::boldSystemFontOfSize(boldSize));
    return label;
}

std::shared_ptr<UIImageView> TransferCellLook::picture(CGRect frame, const std::string& imageName) {
    auto view = std::make_shared<UIImageView>(frame);
    // An empty name skips the image lookup and leaves the view without a picture, for callers that
    // set one later.
    if (!imageName.empty()) view->setImage(UIImage::imageNamed(imageName));
    return view;
}

}  // namespace velora::app
