#pragma once

#include <string>

#include "platform/graphics/Image.h"
#include "tests/support/system/Namespace.h"

// Xlib's own name for its connection; its header stays out of this one, whose
// includers would otherwise meet its macros (None, Bool, Status).
struct _XDisplay;

namespace velora::testsupport {

// A person at an X display: pointer, buttons, wheel and keys through the
// XTest extension, and what the display shows. Keys are X key symbols
// (<X11/keysym.h>). Every input is flushed to the server at once; the X
// server delivers it on its own time. For one thread.
class XTestDesktop {
public:
    explicit XTestDesktop(const std::string& display);
    ~XTestDesktop();
    XTestDesktop(const XTestDesktop&) = delete;
    XTestDesktop& operator=(const XTestDesktop&) = delete;

    bool isOpen() const { return connection_ != nullptr; }

    void moveTo(int x, int y);
    void holdButton(unsigned button, bool down);
    void click(unsigned button = 1);
    // Buttons 4 and 5 are the wheel turned away and towards.
    void turnWheel(int notches);
    void holdKey(unsigned long key, bool down);
    void press(unsigned long key);
    void pressWithControl(unsigned long key);
    // Types printable ASCII text key by key, with Shift where the keyboard
    // map needs it.
    void type(const std::string& text);

    // What the display shows in the rectangle, as a person would see it.
    platform::graphics::Image screenshot(int x, int y, int width, int height);

private:
    _XDisplay* connection_;
};

}  // namespace velora::testsupport
