// velora: until the application's screens exist, what the system shows is its
// sign-in (SignInReport): the subscriber (the first argument, else the
// configured number) signs in with the password from VELORA_PASSWORD.
// VELORA_TRUSTED_CA_FILE names an extra certificate authority to trust, such
// as the loopback service's. "--open-url URL" launches the application
// through its delegate with that URL to open instead.
#include <cstdlib>
#include <iostream>
#include <string>

#include "CloudClient/int/framework/Config.h"
#include "Classes/SignInReport.h"
#include "platform/net/TLSContext.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIApplicationMain.h"

using namespace velora::app;
using namespace velora::cloud;
using namespace velora::platform::net;
using namespace velora::platform::ui;

namespace {
constexpr const char* kPasswordVariable = "VELORA_PASSWORD";
constexpr const char* kTrustedAuthorityVariable = "VELORA_TRUSTED_CA_FILE";
constexpr const char* kDelegateClassName = "QuindleforIpadAppDelegate";
}  // namespace

int main(int argc, char** argv) {
    if (launchOptionsFromArguments(argc, argv)->get(UIApplication::kLaunchOptionsURLKey).isString()) {
        return UIApplicationMain(argc, argv, nullptr, kDelegateClassName);
    }
    const char* password = std::getenv(kPasswordVariable);
    if (!password) {
        std::cerr << "velora: no password: set " << kPasswordVariable << std::endl;
        return 1;
    }
    if (const char* authority = std::getenv(kTrustedAuthorityVariable)) {
        TLSContext::setExtraTrustedAuthorityFile(authority);
    }
    const std::string account = argc > 1 ? argv[1] : Config::getInstance().strMobileNumber().value_or("");
    return SignInReport(std::cout, std::cerr).run(account, password);
}
