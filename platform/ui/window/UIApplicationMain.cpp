#include "platform/ui/window/UIApplicationMain.h"

#include <cassert>
#include <iostream>
#include <map>
#include <string_view>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/window/Namespace.h"

namespace velora::platform::ui::window {

namespace {

constexpr std::string_view kOpenURLOption = "--open-url";

std::map<std::string, UIApplicationDelegateFactory>& delegateClasses() {
    static auto* classes = new std::map<std::string, UIApplicationDelegateFactory>();  // lives until exit
    return *classes;
}

}  // namespace

void registerApplicationDelegateClass(const std::string& className, UIApplicationDelegateFactory factory) {
    delegateClasses()[className] = std::move(factory);
}

DictRef launchOptionsFromArguments(int argc, char** argv) {
    DictRef options = Dict::make();
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i] == kOpenURLOption) options->set(UIApplication::kLaunchOptionsURLKey, std::string(argv[i + 1]));
    }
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
    UIApplication::sharedApplication().launch(found->second(), *launchOptionsFromArguments(argc, argv));
    RunLoop::main().run();
    return 0;
}

}  // namespace velora::platform::ui::window
