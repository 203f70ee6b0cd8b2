#pragma once

#include "platform/foundation/Error.h"
#include "Classes/Namespace.h"

namespace velora::app {

class SinaMicroblog;

// Hears how a Sina client's sign-in and requests go, on the main thread.
// Every operation is optional: the defaults ignore it.
class SinaMicroblogDelegate {
public:
    virtual ~SinaMicroblogDelegate() = default;

    // Sign-in completed, or logIn found the token still valid.
    virtual void sinamicroblogDidLogIn(SinaMicroblog&) {}
    virtual void sinamicroblogDidLogOut(SinaMicroblog&) {}
    // The user closed the panel or refused ("error_code" 21330).
    virtual void sinamicroblogLogInDidCancel(SinaMicroblog&) {}
    // The panel reported an error, or the code exchange failed.
    virtual void sinamicroblogLogInDidFailWithError(SinaMicroblog&, const ErrorRef&) {}
    // A request was asked for without a valid token, or a reply carried a
    // token error code: the token should be dropped.
    virtual void sinamicroblogAccessTokenInvalidOrExpired(SinaMicroblog&, const ErrorRef&) {}
};

}  // namespace velora::app
