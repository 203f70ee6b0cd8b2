#pragma once

#include "platform/ui/CGAffineTransform.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/UIView.h"
#include "Classes/Namespace.h"

namespace velora::app {

// How the controls of a row's slide-out toolbar grow and shrink: a
// collapsed control is turned half round and scaled almost to nothing, so
// it is invisible while its frame still moves. Frames are set while the
// control is expanded, so that they mean what they say. Main thread only.
class RowToolbarMotion {
public:
    // The scale of a control collapsed when the row is made, and after a hide.
    static constexpr CGFloat kMadeScale = 0.001;
    static constexpr CGFloat kHiddenScale = 0.0001;
    // Both rows' toolbars put their share and delete buttons and their
    // background here, open and closed.
    static constexpr CGRect kShareOpen{{650, 0}, {50, 50}};
    static constexpr CGRect kDeleteOpen{{700, 0}, {50, 50}};
    static constexpr CGRect kBackgroundOpen{{650, 0}, {166, 50}};
    static constexpr CGRect kShareClosed{{700, 0}, {50, 50}};
    static constexpr CGRect kDeleteClosed{{750, 0}, {50, 50}};
    static constexpr CGRect kBackgroundClosed{{750, 0}, {66, 50}};

    RowToolbarMotion() = delete;

    static CGAffineTransform collapsed(CGFloat scale);
    // Identity transform, then the frame.
    static void expand(UIView& view, CGRect frame);
    // The frame, then the collapsed transform.
    static void collapse(UIView& view, CGRect frame, CGFloat scale = kHiddenScale);
};

}  // namespace velora::app
