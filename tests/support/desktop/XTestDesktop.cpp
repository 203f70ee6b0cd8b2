/*
 * Drives an X server through one connection, opened in the constructor and closed in the
 * destructor. Clicks, wheel turns, key presses and typing are all built from holdButton and
 * holdKey, which send one event each and flush it.
 */
#include "support/desktop/XTestDesktop.h"

#include <cstdlib>

#include "support/graphics/TestPictures.h"
#include "tests/support/system/Namespace.h"

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace velora::testsupport {

using platform::graphics::Image;

// XOpenDisplay gives null when the display cannot be opened; check isOpen() before calling the
// other methods, which use the connection unchecked.
XTestDesktop::XTestDesktop(const std::string& display) : connection_(XOpenDisplay(display.c_str())) {}

XTestDesktop::~XTestDesktop() {
    if (connection_) XCloseDisplay(connection_);
}

void XTestDesktop::moveTo(int x, int y) {
    // Screen -1 means the one the pointer is on.
    XTestFakeMotionEvent(connection_, -1, x, y, 0);
    XFlush(connection_);
}

void XTestDesktop::holdButton(unsigned button, bool down) {
    XTestFakeButtonEvent(connection_, button, down ? True : False, 0);
    XFlush(connection_);
}

void XTestDesktop::click(unsigned button) {
    holdButton(button, true);
    holdButton(button, false);
}

void XTestDesktop::turnWheel(int notches) {
    // The sign picks the button and the size the number of clicks: -3 clicks button 4 three times,
    // 2 clicks button 5 twice, 0 does nothing.
    for (int notch = 0; notch < std::abs(notches); ++notch) click(notches < 0 ? 4 : 5);
}

void XTestDesktop::holdKey(unsigned long key, bool down) {
    XTestFakeKeyEvent(connection_, XKeysymToKeycode(connection_, key), down ? True : False, 0);
    XFlush(connection_);
}

void XTestDesktop::press(unsigned long key) {
    holdKey(key, true);
    holdKey(key, false);
}

void XTestDesktop::pressWithControl(unsigned long key) {
    holdKey(XK_Control_L, true);
    press(key);
    holdKey(XK_Control_L, false);
}

// A printable ASCII character's key symbol is its code.
void XTestDesktop::type(const std::string& text) {
    for (const char character : text) {
        const KeySym key = static_cast<unsigned char>(character);
        const KeyCode code = XKeysymToKeycode(connection_, key);
        // Level 0 is the symbol the key gives without Shift: for "A" it is "a", so Shift is held;
        // for "a" it matches.
        const bool shifted = XkbKeycodeToKeysym(connection_, code, 0, 0) != key;
        if (shifted) holdKey(XK_Shift_L, true);
        press(key);
        if (shifted) holdKey(XK_Shift_L, false);
    }
}

Image XTestDesktop::screenshot(int x, int y, int width, int height) {
    XImage* shot = XGetImage(connection_, DefaultRootWindow(connection_), x, y, width, height, AllPlanes, ZPixmap);
    Image picture = TestPictures::make(width, height, [shot](int px, int py) {
        const unsigned long pixel = XGetPixel(shot, px, py);
        // Reads the pixel as 0xRRGGBB: 0x336699 becomes 51, 102, 153.
        return Rgba{static_cast<int>((pixel >> 16) & 0xff), static_cast<int>((pixel >> 8) & 0xff),
                    static_cast<int>(pixel & 0xff), 255};
    });
    XDestroyImage(shot);
    return picture;
}

}  // namespace velora::testsupport
