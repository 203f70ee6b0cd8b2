#pragma once

#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// What the SMS sign-in form asks of its controller, on the main thread.
class loginMessDelegate {
public:
    virtual ~loginMessDelegate() = default;

    // Asks the service to send a one-time password to the number.
    virtual void getMessageCode(const std::string& number) = 0;
    // Signs in with the number and the one-time password.
    virtual void getUserName(const std::string& number, const std::string& msgCode) = 0;
};

}  // namespace velora::app
