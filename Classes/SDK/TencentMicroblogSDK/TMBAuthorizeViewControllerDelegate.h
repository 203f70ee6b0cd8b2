#pragma once

#include <string>

#include "platform/foundation/Error.h"
#include "Classes/Namespace.h"

namespace velora::app {

class TMBAuthorizeViewController;

// Hears how the Tencent sign-in screen ended, once, after it has gone.
class TMBAuthorizeViewControllerDelegate {
public:
    virtual ~TMBAuthorizeViewControllerDelegate() = default;

    // `result` is the redirect's fragment: "access_token=...&expires_in=...".
    virtual void authorizeDidSucceedWithAccessToken(TMBAuthorizeViewController& controller,
                                                   const std::string& result) = 0;
    virtual void authorizeDidFailuredWithError(TMBAuthorizeViewController& controller, const ErrorRef& error) = 0;
};

}  // namespace velora::app
