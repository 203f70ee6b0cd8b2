#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Classes/Namespace.h"
#include "platform/ui/UIViewController.h"

namespace velora::app {

// A screen whose real content comes later: a plain view with the screen's
// title. Each one that loads its view writes its class name down (and to
// the console), so tests and the running application can tell it opened.
// Main thread.
class StandInViewController : public UIViewController {
public:
    // The class names of the stand-ins opened so far, earliest first.
    static const std::vector<std::string>& openedScreens();
    static void forgetOpenedScreens();

    // The view is built here whatever the nib name says.
    void loadView() override;
    void viewDidLoad() override;
    // Landscape only, as the application.
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;

protected:
    StandInViewController(std::string title, std::optional<std::string> nibName);
};

}  // namespace velora::app
