/*
 * Takes the process from its command line to the end of the main run loop. The delegate's factory
 * is looked up by its registered name, and a URL given on the command line is offered to a running
 * instance before this process asks for its own application object. If nobody takes it, the URL
 * stays in the launch options for this launch. The hand-over listener, signal handling, window and
 * screenshot timer are locals of the entry function, so they serve while the loop runs and go when
 * the function returns.
 */
#include "platform/ui/window/UIApplicationMain.h"

#include <cassert>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/ScreenSnapshot.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/window/ScreenWindow.h"
#include "platform/ui/window/SettledLaunch.h"
#include "platform/ui/window/TerminationSignals.h"
#include "platform/ui/window/URLHandOver.h"
#include "platform/ui/window/Namespace.h"

namespace velora::platform::ui::window {

namespace {

constexpr std::string_view kOpenURLOption = "--open-url";
constexpr std::string_view kScreenshotOption = "--screenshot";

// Built at first use, so registrations made from other files' static initialisers work in whatever
// order those run.
std::map<std::string, UIApplicationDelegateFactory>& delegateClasses() {
    static auto* classes = new std::map<std::string, UIApplicationDelegateFactory>();  // lives until exit
    return *classes;
}

// The value after the option's last appearance.
std::optional<std::string> optionValue(int argc, char** argv, std::string_view option) {
    std::optional<std::string> value;
    // The bound leaves room for a value: with argc 2, a lone option at argv[1] is ignored.
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i] == option) value = argv[i + 1];
    }
    return value;
}

}  // namespace

void registerApplicationDelegateClass(const std::string& className, UIApplicationDelegateFactory factory) {
    // A second registration under the same name replaces the first.
    delegateClasses()[className] = std::move(factory);
}

DictRef launchOptionsFromArguments(int argc, char** argv) {
    DictRef options = Dict::make();
    if (auto url = optionValue(argc, argv, kOpenURLOption)) options->set(UIApplication::kLaunchOptionsURLKey, *url);
    return options;
}

int UIApplicationMain(int argc, char** argv, const char* principalClassName, const char* delegateClassName) {
    assertMainThread();
    assert(!principalClassName && "only the platform's application class exists");
    (void)principalClassName;
    const auto found = delegateClasses().find(delegateClassName ? delegateClassName : "");
    if (found == delegateClasses().end()) {
        std::cerr << "UIApplicationMain: no application delegate class "
                  << (delegateClassName ? delegateClassName : "(null)") << std::endl;
        return 1;
    }
    const DictRef launchOptions = launchOptionsFromArguments(argc, argv);
    const Value openedURL = launchOptions->get(UIApplication::kLaunchOptionsURLKey);
    // False covers every failure, be it no instance, an unsuitable folder or a broken send; this
    // process then launches itself.
    if (openedURL.isString() && URLHandOver::passToRunningInstance(openedURL.string())) return 0;
    UIApplication& application = UIApplication::sharedApplication();
    const auto handOver = URLHandOver::listen([&application](const Url& url) { application.handleOpenURL(url); });
    const TerminationSignals signals([&application] { application.terminate(); });
    const std::optional<std::string> screenshot = optionValue(argc, argv, kScreenshotOption);
    // Begun before the launch, so that the screens are built at the window's
    // scale while SDL starts beside them.
    ScreenWindow::Opening opening = screenshot ? ScreenWindow::Opening() : ScreenWindow::beginOpening();
    application.launch(found->second(), *launchOptions);
    std::unique_ptr<ScreenWindow> window = opening.finish();
    // Written by the screenshot callback through a reference, while run() below still holds this
    // frame.
    int result = 0;
    std::unique_ptr<SettledLaunch> shot;
    if (screenshot) {
        shot = std::make_unique<SettledLaunch>([&] {
            if (!ScreenSnapshot::writePNG(*screenshot)) {
                std::cerr << "UIApplicationMain: could not write " << *screenshot << std::endl;
                result = 1;
            }
            // Also after a failed write, so that the loop ends and the 1 is returned.
            application.terminate();
        });
    } else if (window) {
        window->attach();
    }
    RunLoop::main().run();
    return result;
}

}  // namespace velora::platform::ui::window
