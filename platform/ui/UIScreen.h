#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// A display mode: the screen's size in pixels.
struct UIScreenMode {
    CGSize size;
};

// The tablet's screen, held in landscape: 1024 x 768 points. The scale
// (pixels per point) is 1 unless a test plays a denser screen. Main thread only.
class UIScreen {
public:
    static constexpr CGFloat kWidth = 1024;
    static constexpr CGFloat kHeight = 768;

    static UIScreen& mainScreen();

    CGRect bounds() const { return {{0, 0}, {kWidth, kHeight}}; }
    // The bounds less the status bar while it shows.
    CGRect applicationFrame() const;
    CGFloat scale() const { return scale_; }
    void setScale(CGFloat scale) { scale_ = scale; }
    UIScreenMode currentMode() const { return {{kWidth * scale_, kHeight * scale_}}; }

private:
    UIScreen() = default;

    CGFloat scale_ = 1;
};

}  // namespace velora::platform::ui
