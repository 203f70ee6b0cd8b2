#pragma once

#include <functional>
#include <string>

#include "platform/ui/UIView.h"
#include "platform/ui/controllers/UIViewController.h"
#include "tools/screens/Namespace.h"

namespace velora::screens {

// The password sign-in screen, presented over `host` as the home screen
// presents it:
//   "sign-in.png"               the form with a number and a hidden password
//   "sign-in-picture-code.png"  the picture-code panel over it, showing a
//                               picture the loopback draws
// It needs no peer: nothing is sent. The writer is given the screen's view.
// Main thread only.
class SignInScene {
public:
    using Writer = std::function<bool(const std::string& fileName, UIView& view)>;
    static constexpr const char* kNumber = "13800000048";
    static constexpr const char* kPictureCode = "7364";

    explicit SignInScene(UIViewController& host) : host_(host) {}

    // Writes both pictures and takes the screen away again.
    bool writeScreens(const Writer& write);

private:
    UIViewController& host_;
};

}  // namespace velora::screens
