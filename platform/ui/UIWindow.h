#pragma once

#include <functional>
#include <memory>

#include "platform/ui/UIView.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

class UIViewController;
class UIEvent;
enum class UIInterfaceOrientation;

using UIWindowLevel = double;
inline constexpr UIWindowLevel UIWindowLevelNormal = 0;
inline constexpr UIWindowLevel UIWindowLevelStatusBar = 1000;
inline constexpr UIWindowLevel UIWindowLevelAlert = 2000;

// The root of a view tree on the screen; its frame is in the screen's
// coordinates. A window is hidden until made visible, registers with the
// application while it exists (UIApplication::windows) and takes the touches
// that land on it (UIApplication's touch calls): a window closed to touches
// swallows them, whatever lies below it.
//
// The window owns its root view controller. Main thread only.
class UIWindow : public UIView {
public:
    explicit UIWindow(CGRect frame = {});
    ~UIWindow() override;

    UIWindowLevel windowLevel() const { return windowLevel_; }
    void setWindowLevel(UIWindowLevel level);
    bool isKeyWindow() const;
    void makeKeyWindow();
    void makeKeyAndVisible();

    const std::shared_ptr<UIViewController>& rootViewController() const { return rootViewController_; }
    // The controller's view fills the application frame at the bottom of
    // the window; the controller appears now if the window shows, else when
    // it is made visible.
    void setRootViewController(std::shared_ptr<UIViewController> controller);
    // Turns the root view controller, when there is one and it agrees.
    void turnRootViewController(UIInterfaceOrientation orientation);

    // How a window tells its root view controller what befalls it: set by
    // the controllers above the windows (UIViewController), which the
    // windows do not know.
    struct RootControllerCalls {
        std::function<void(UIViewController& controller, UIWindow& window)> becameRoot;
        std::function<void(UIViewController& controller)> stoppedBeingRoot;
        std::function<void(UIViewController& controller)> appeared;
        std::function<void(UIViewController& controller, UIInterfaceOrientation orientation)> turned;
    };
    static void setRootControllerCalls(RootControllerCalls calls);

    // Between the window's coordinates and the screen's.
    CGPoint convertPointFromScreen(CGPoint point) const;
    CGPoint convertPointToScreen(CGPoint point) const;

    // Delivers the event's touches of this window to their recognisers and
    // views. The platform's side.
    void sendEvent(const UIEvent& event);

private:
    static RootControllerCalls& rootControllerCalls();

    UIWindowLevel windowLevel_ = UIWindowLevelNormal;
    std::shared_ptr<UIViewController> rootViewController_;
};

}  // namespace velora::platform::ui
