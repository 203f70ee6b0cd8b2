#pragma once

#include "Classes/Namespace.h"

namespace velora::app {

// Connects the lower layers and folders to what stands above them: the
// transport and the client library to the application object and the view
// layer (alerts, background time, the activity indicator, the credentials
// form), the session to the music players and the photo browser's thumbnail
// view, the upload queue to the file manager's folder tree, and the sign-in
// and settings screens to the shell's master list, signed-in session and
// first-run guide. Every run of the application installs them first. Main
// thread.
class ApplicationHooks {
public:
    ApplicationHooks() = delete;

    static void install();
};

}  // namespace velora::app
