/*
 * Checks that AuthorizeDelegate ends a waiting run loop on success and on failure, and keeps the
 * token text or the error for the caller to read afterwards.
 */
#include "Classes/SDK/TencentMicroblogSDK/AuthorizeDelegate.h"

#include <gtest/gtest.h>

#include "Classes/SDK/TencentMicroblogSDK/TMBAuthorizeViewController.h"

namespace velora::app {
namespace {

// A caller's nested run loop ends with the sign-in's result or error.
TEST(AuthorizeDelegateTest, EitherResultStopsTheWaitingRunLoop) {
    auto screen = std::make_shared<TMBAuthorizeViewController>();
    AuthorizeDelegate waiter(RunLoop::main());
    // Posted before run(), which blocks: the answer has to arrive from inside the loop.
    RunLoop::main().post([&] { waiter.authorizeDidSucceedWithAccessToken(*screen, "access_token=T"); });
    RunLoop::main().run();
    EXPECT_EQ(waiter.returnCode(), "access_token=T");

    const auto error = std::make_shared<Error>("TCSDKError", 101);
    RunLoop::main().post([&] { waiter.authorizeDidFailuredWithError(*screen, error); });
    RunLoop::main().run();
    EXPECT_EQ(waiter.err(), error);
}

}  // namespace
}  // namespace velora::app
