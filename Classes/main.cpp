// velora: until the application's screens exist, what the system shows is its
// sign-in (SignInReport): the subscriber (the first argument, else the
// configured number) signs in through the sign-in chain with the password
// from VELORA_PASSWORD, and the session's ids, catalogs and quota show.
// VELORA_TRUSTED_CA_FILE names an extra certificate authority to trust, such
// as the loopback service's.
#include <cstdlib>
#include <iostream>
#include <string>

#include "CloudClient/int/framework/Config.h"
#include "Classes/SignInReport.h"
#include "platform/net/TLSContext.h"

using namespace velora::app;
using namespace velora::cloud;
using namespace velora::platform::net;

namespace {
constexpr const char* kPasswordVariable = "VELORA_PASSWORD";
constexpr const char* kTrustedAuthorityVariable = "VELORA_TRUSTED_CA_FILE";
}  // namespace

int main(int argc, char** argv) {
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
