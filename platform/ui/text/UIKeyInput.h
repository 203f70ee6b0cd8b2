#pragma once

#include <string>

#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// A responder that takes typed text: the keyboard shows while such a
// responder is the first responder, and its keys land here. "\n" is the
// Return key. Main thread only.
class UIKeyInput {
public:
    virtual ~UIKeyInput() = default;

    virtual bool hasText() const = 0;
    virtual void insertText(const std::string& text) = 0;
    virtual void deleteBackward() = 0;
};

}  // namespace velora::platform::ui
