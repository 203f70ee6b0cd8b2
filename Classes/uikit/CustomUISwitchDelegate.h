#pragma once

#include "Classes/Namespace.h"

namespace velora::app {

class CustomUISwitch;

// Told after each flip of a two-image switch has been drawn; optional.
class CustomUISwitchDelegate {
public:
    virtual ~CustomUISwitchDelegate() = default;
    virtual void valueChangedInView(CustomUISwitch& /*toggle*/) {}
};

}  // namespace velora::app
