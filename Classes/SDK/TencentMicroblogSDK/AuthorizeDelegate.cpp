/*
 * Keeps the sign-in's token or error first and stops the nested run loop after, so the outcome is
 * in place when the waiting caller resumes.
 */
#include "Classes/SDK/TencentMicroblogSDK/AuthorizeDelegate.h"

#include "Classes/Namespace.h"

namespace velora::app {

void AuthorizeDelegate::authorizeDidSucceedWithAccessToken(TMBAuthorizeViewController&, const std::string& result) {
    returnCode_ = result;
    currentLoop_.stop();
}

void AuthorizeDelegate::authorizeDidFailuredWithError(TMBAuthorizeViewController&, const ErrorRef& error) {
    err_ = error;
    currentLoop_.stop();
}

}  // namespace velora::app
