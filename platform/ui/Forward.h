#pragma once

#include <memory>

#include "platform/ui/Namespace.h"

// The view layer's classes by name, for headers that only hold, pass or
// return them; include the class's own header where it is used.
namespace velora::platform::ui {

class UIAlertView;
class UIAlertViewDelegate;
class UIButton;
class UIImage;
class UIImageView;
class UILabel;
class UINavigationController;
class UISplitViewController;
class UITableView;
class UITextField;
class UIView;
class UIViewController;
class UIWindow;

using UIImageRef = std::shared_ptr<const UIImage>;
using UIViewControllerRef = std::shared_ptr<UIViewController>;

}  // namespace velora::platform::ui
