/*
 * Moves toolbar views between an upright open state and a tiny, half-turned closed one.
 */
#include "Classes/filemanager/folderlist/RowToolbarMotion.h"

#include <numbers>

namespace velora::app {

CGAffineTransform RowToolbarMotion::collapsed(CGFloat scale) {
    return CGAffineTransform::makeRotation(std::numbers::pi).scaled(scale, scale);
}

void RowToolbarMotion::expand(UIView& view, CGRect frame) {
    view.setTransform(CGAffineTransform::identity());
    view.setFrame(frame);
}

void RowToolbarMotion::collapse(UIView& view, CGRect frame, CGFloat scale) {
    // The view may still be collapsed from before, and the frame needs an untransformed view.
    view.setTransform(CGAffineTransform::identity());
    view.setFrame(frame);
    view.setTransform(collapsed(scale));
}

}  // namespace velora::app
