#pragma once

#include <string>

#include "platform/foundation/Dict.h"
#include "Classes/Namespace.h"

namespace velora::app {

class SinaMicroblogAuthorizeView;

// Hears how the sign-in panel ended, on the main thread, after the panel has
// begun to close.
class SinaMicroblogAuthorizeViewDelegate {
public:
    virtual ~SinaMicroblogAuthorizeViewDelegate() = default;

    // The redirect carried "code".
    virtual void authorizeViewDidRecieveAuthorizationCode(SinaMicroblogAuthorizeView&, const std::string& code) = 0;
    // The redirect carried "error_code": "error", "error_uri", "error_code"
    // and "error_description", those present.
    virtual void authorizeViewDidFailWithErrorInfo(SinaMicroblogAuthorizeView&, const DictRef& info) = 0;
    // The close button was pressed.
    virtual void authorizeViewDidCancel(SinaMicroblogAuthorizeView&) = 0;
};

}  // namespace velora::app
