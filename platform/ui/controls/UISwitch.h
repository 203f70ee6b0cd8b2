#pragma once

#include "platform/ui/controls/UIControl.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// An on/off switch, 79 x 27 points whatever frame it is given. A tap (touch
// up inside) flips it and sends ValueChanged before TouchUpInside; setting
// the state by program sends nothing. Main thread only.
class UISwitch : public UIControl {
public:
    static constexpr CGSize kSize{79, 27};

    explicit UISwitch(CGRect frame = {});

    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);
    // A rounded track, blue with "ON" or grey with "OFF", and the knob at
    // the end it points to.
    void drawRect(CGRect rect) override;

protected:
    void endTracking(const UITouch& touch) override;

private:
    bool on_ = false;
};

}  // namespace velora::platform::ui
