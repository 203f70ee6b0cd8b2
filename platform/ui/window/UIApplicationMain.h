#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Dict.h"
#include "platform/ui/UIApplicationDelegate.h"
#include "platform/ui/window/Namespace.h"

namespace velora::platform::ui::window {

using UIApplicationDelegateFactory = std::function<std::shared_ptr<UIApplicationDelegate>()>;

// The program's application delegate classes, made by name.
void registerApplicationDelegateClass(const std::string& className, UIApplicationDelegateFactory factory);

// The launch options the command line gives: "--open-url URL" becomes
// UIApplication::kLaunchOptionsURLKey. Other arguments are left alone.
DictRef launchOptionsFromArguments(int argc, char** argv);

// Runs the application on the main thread: makes the delegate of the
// registered class `delegateClassName`, launches with the command line's
// launch options and serves the main run loop until the application
// terminates; then answers 0. Where a display is, the screen shows in a
// window (ScreenWindow), whose closing terminates the application. With
// "--screenshot FILE.png" no window opens: once the launch has settled
// (SettledLaunch) the screen is written there as PNG and the application
// terminates, answering 1 if the picture could not be written. SIGINT and
// SIGTERM terminate the application as closing its window does, or, when
// its main thread is held too long to, end it as they do by default. URLs
// opened while it runs come in through URLHandOver: started with
// "--open-url URL" while an instance of the same data directory runs, it
// hands the URL to that instance and answers 0 at once.
// Answers 1 at once (with a line on standard error) when no such delegate
// class is registered. The application class is always the platform's:
// `principalClassName` must be null.
int UIApplicationMain(int argc, char** argv, const char* principalClassName, const char* delegateClassName);

}  // namespace velora::platform::ui::window
