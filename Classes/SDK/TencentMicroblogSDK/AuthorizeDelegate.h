#pragma once

#include <optional>
#include <string>

#include "Classes/SDK/TencentMicroblogSDK/TMBAuthorizeViewControllerDelegate.h"
#include "platform/foundation/RunLoop.h"
#include "Classes/Namespace.h"

namespace velora::app {

// Waits for a sign-in on behalf of a caller that runs a nested run loop:
// the sign-in screen's result or error is kept and that run loop stopped.
// Main thread only; the run loop outlives the object.
class AuthorizeDelegate : public TMBAuthorizeViewControllerDelegate {
public:
    explicit AuthorizeDelegate(RunLoop& currentLoop) : currentLoop_(currentLoop) {}

    const std::optional<std::string>& returnCode() const { return returnCode_; }
    void setReturnCode(std::optional<std::string> returnCode) { returnCode_ = std::move(returnCode); }
    const ErrorRef& err() const { return err_; }
    void setErr(ErrorRef err) { err_ = std::move(err); }

    void authorizeDidSucceedWithAccessToken(TMBAuthorizeViewController& controller,
                                           const std::string& result) override;
    void authorizeDidFailuredWithError(TMBAuthorizeViewController& controller, const ErrorRef& error) override;

private:
    RunLoop& currentLoop_;
    std::optional<std::string> returnCode_;
    ErrorRef err_;
};

}  // namespace velora::app
