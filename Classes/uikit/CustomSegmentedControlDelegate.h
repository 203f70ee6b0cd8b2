#pragma once

#include <memory>

#include "platform/ui/controls/UIButton.h"
#include "Classes/Namespace.h"

namespace velora::app {

class CustomSegmentedControl;

// Supplies a segmented control's buttons and hears its touches; the touch
// operations are optional.
class CustomSegmentedControlDelegate {
public:
    virtual ~CustomSegmentedControlDelegate() = default;
    virtual std::shared_ptr<UIButton> buttonFor(CustomSegmentedControl& control, unsigned index) = 0;
    virtual void touchDownAtSegmentIndex(unsigned /*index*/) {}
    virtual void touchUpInsideSegmentIndex(unsigned /*index*/) {}
};

}  // namespace velora::app
