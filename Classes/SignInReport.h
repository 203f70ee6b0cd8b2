#pragma once

#include <ostream>
#include <string>

#include "platform/foundation/Dict.h"
#include "Classes/session/signin/LoginRequest.h"
#include "Classes/Namespace.h"

namespace velora::app {

// What `velora` shows until the application's screens exist: the subscriber
// signs in through the sign-in chain (LoginRequest) as the password screen
// would, and the session's user ids, its six catalog ids and the quota are
// printed. Every value shown is checked first (ShownValue); a reply that
// fails a check is reported as a bad reply, not printed. Runs on the main thread, whose run loop it pumps
// while it waits for replies.
class SignInReport {
public:
    SignInReport(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

    // 0 when everything was shown; 1 after a refusal, a failure or a bad
    // reply, told on the error stream.
    int run(const std::string& account, const std::string& password);

private:
    std::ostream& out_;
    std::ostream& err_;
    std::shared_ptr<LoginRequest> request_;
    class Outcomes;
    std::shared_ptr<Outcomes> outcomes_;

    // Waits for the step's outcome; 1 once it has told why the step failed.
    int awaitStep(int type, const std::string& what);

    // Each step answers 0, or 1 once it has told why it stopped. A section is
    // printed only when all of it passed its checks.
    int signIn(const std::string& account, const std::string& password);
    int showSession(const std::string& account);
    int fail(const std::string& why);
    int badReply(const std::string& what);
};

}  // namespace velora::app
