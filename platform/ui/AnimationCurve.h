#pragma once

#include "platform/ui/UIView.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// How far along its change an animated value stands for a share of the
// animation's time, by the animation's curve: the platform's cubic timing
// curves (ease in and out, ease in, ease out) and the straight line.
class AnimationCurve {
public:
    // `time` from 0 to 1 (kept there); the answer from 0 to 1.
    static double progress(UIViewAnimationCurve curve, double time);
};

}  // namespace velora::platform::ui
