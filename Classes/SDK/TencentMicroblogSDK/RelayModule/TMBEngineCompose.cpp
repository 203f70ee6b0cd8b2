/*
 * Opens the engine's two compose screens, each by the same path: signInForCompose makes sure there
 * is a login, TMBComposeParameters packs the arguments, and presentComposeScreen shows the screen
 * as a form sheet. A missing login is obtained on the spot by signInAndWait, which runs the
 * current run loop until the sign-in ends, so either entry point may block for as long as the user
 * takes.
 */
#include <memory>

#include "Classes/SDK/TencentMicroblogSDK/AuthorizeDelegate.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/TMBComposeParameters.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/TMBRebroadcastMsgViewController.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/TMBRepeatViewController.h"
#include "Classes/SDK/TencentMicroblogSDK/TMBAuthorizeViewController.h"
#include "Classes/SDK/TencentMicroblogSDK/TMBEngine.h"
#include "Classes/SDK/MicroblogSettings.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "Classes/Namespace.h"

namespace velora::app {

void TMBEngine::UIBroadCastMsgWithContent(const std::string& content, const UIImageRef& image,
                                          const DictRef& parReserved, std::weak_ptr<void> delegate,
                                          std::function<void()> onPostStart, TMBSuccessCallback onPostSuccess,
                                          TMBFailureCallback onPostFailure) {
    // The callbacks are copied here, not moved, because the parameters below still need them.
    if (!signInForCompose(onPostSuccess, onPostFailure)) return;
    TMBComposeParameters parameters(parReserved, std::move(delegate), std::move(onPostStart),
                                    std::move(onPostSuccess), std::move(onPostFailure));
    // shared_from_this needs the engine itself to be owned by a shared_ptr.
    presentComposeScreen(
        std::make_shared<TMBRebroadcastMsgViewController>(shared_from_this(), parameters.withPost(content, image)));
}

void TMBEngine::UICreatRebroadWithContent(const std::string& content, const std::string& imageRefURL,
                                          const std::string& videoImageRefURL, const DictRef& parReserved,
                                          std::weak_ptr<void> delegate, std::function<void()> onPostStart,
                                          TMBSuccessCallback onSuccess, TMBFailureCallback onFailure) {
    if (!signInForCompose(onSuccess, onFailure)) return;
    TMBComposeParameters parameters(parReserved, std::move(delegate), std::move(onPostStart), std::move(onSuccess),
                                    std::move(onFailure));
    presentComposeScreen(std::make_shared<TMBRepeatViewController>(
        shared_from_this(), parameters.withRepost(content, imageRefURL, videoImageRefURL)));
}

// Replaces the engine's stored callbacks even when the user is already logged in. The login is
// tested again after the wait, because a sign-in can end without one; the caller then opens no
// screen.
bool TMBEngine::signInForCompose(TMBSuccessCallback onSuccess, TMBFailureCallback onFailure) {
    onSuccessCallback_ = std::move(onSuccess);
    onFailureCallback_ = std::move(onFailure);
    if (!isLoggedIn()) signInAndWait();
    return isLoggedIn();
}

void TMBEngine::presentComposeScreen(const std::shared_ptr<UIViewController>& screen) {
    auto navigation = std::make_shared<UINavigationController>(screen);
    navigation->setModalPresentationStyle(UIModalPresentationStyle::FormSheet);
    navigation->setPreferredFormSheetSize(kComposeSheetSize);
    if (auto root = rootViewController()) root->presentViewController(navigation, true);
}

void TMBEngine::signInAndWait() {
    // The fallback address is kept in the engine, so later sign-ins use it as well.
    if (redirectURI_.empty()) redirectURI_ = MicroblogSettings::shared().microblogSite();
    RunLoop& loop = RunLoop::current();
    // This local reference keeps the waiter alive until its return code has been read after the
    // loop.
    auto waiter = std::make_shared<AuthorizeDelegate>(loop);
    auto screen = std::make_shared<TMBAuthorizeViewController>();
    screen->setRequestURLString(authorizeURLString());
    screen->setRedirectURI(redirectURI_);
    screen->setDelegate(waiter);
    const auto root = rootViewController();
    // Must come before the loop runs: with no sign-in screen on display, nothing would bring the
    // wait to an end.
    if (!root) return;
    root->presentViewController(std::make_shared<UINavigationController>(screen), true);
    loop.run();
    // Without a return code nothing is applied, and the login state stays as it was.
    if (waiter->returnCode()) applySignInResult(*waiter->returnCode());
}

}  // namespace velora::app
