#pragma once

#include <optional>
#include <string>

#include "Classes/Namespace.h"
#include "Classes/uikit/SubstitutableDetailViewController.h"
#include "platform/ui/UIViewController.h"

namespace velora::app {

// The home screen, the first detail page of the split view: each time it is
// about to show, it decides between the first-run guide, an offline restore
// of the remembered session, the signed-in start and the sign-in screen.
// Main thread.
class PhotoViewController : public UIViewController, public SubstitutableDetailViewController {
public:
    explicit PhotoViewController(std::optional<std::string> nibName);
};

}  // namespace velora::app
