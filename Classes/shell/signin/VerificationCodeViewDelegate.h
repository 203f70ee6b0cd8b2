#pragma once

#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// What the picture-code panel tells the screen that opened it, on the main
// thread.
class VerificationCodeViewDelegate {
public:
    virtual ~VerificationCodeViewDelegate() = default;

    // The code the user typed, never empty.
    virtual void VerifiCode(const std::string& code) = 0;
    virtual void closeCurrent() = 0;
};

}  // namespace velora::app
