/*
 * Opens the screens for writing a message or rebroadcasting one, signing the user in first when
 * needed. Both entry points follow one path: composeParameters stores the callbacks on the engine,
 * makes sure of a login and returns the entries the two screens share, the entry point adds its
 * own entries, and presentComposeScreen shows the result. Sign-in runs a nested run loop, so the
 * caller is held until that loop ends and other events may be handled meanwhile.
 */
#include <memory>

#include "Classes/SDK/TencentMicroblogSDK/AuthorizeDelegate.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/TMBRebroadcastMsgViewController.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/TMBRepeatViewController.h"
#include "Classes/SDK/TencentMicroblogSDK/TMBAuthorizeViewController.h"
#include "Classes/SDK/TencentMicroblogSDK/TMBCarriedValue.h"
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
    using Screen = TMBRebroadcastMsgViewController;
    // The delegate and callbacks are moved away here, so nothing below may use them again.
    DictRef parameter = composeParameters(parReserved, std::move(delegate), std::move(onPostStart),
                                          std::move(onPostSuccess), std::move(onPostFailure));
    if (!parameter) return;
    if (!content.empty()) parameter->set(Screen::kContentKey, content);
    if (image) parameter->set(Screen::kImageKey, TMBCarriedValue<UIImageRef>::value(image));
    // shared_from_this needs an engine already owned by a shared_ptr; on one created any other way
    // it throws std::bad_weak_ptr.
    presentComposeScreen(std::make_shared<Screen>(shared_from_this(), parameter));
}

void TMBEngine::UICreatRebroadWithContent(const std::string& content, const std::string& imageRefURL,
                                          const std::string& videoImageRefURL, const DictRef& parReserved,
                                          std::weak_ptr<void> delegate, std::function<void()> onPostStart,
                                          TMBSuccessCallback onSuccess, TMBFailureCallback onFailure) {
    using Screen = TMBRepeatViewController;
    DictRef parameter = composeParameters(parReserved, std::move(delegate), std::move(onPostStart),
                                          std::move(onSuccess), std::move(onFailure));
    if (!parameter) return;
    if (!content.empty()) parameter->set(Screen::kContentKey, content);
    if (!imageRefURL.empty()) parameter->set(Screen::kImageRefURLKey, imageRefURL);
    if (!videoImageRefURL.empty()) parameter->set(Screen::kVideoImageRefURLKey, videoImageRefURL);
    presentComposeScreen(std::make_shared<Screen>(shared_from_this(), parameter));
}

// The shared entries use the key names of TMBRebroadcastMsgViewController even when the caller
// opens a TMBRepeatViewController, so both screens have to agree on these keys.
DictRef TMBEngine::composeParameters(const DictRef& parReserved, std::weak_ptr<void> delegate,
                                     std::function<void()> onPostStart, TMBSuccessCallback onSuccess,
                                     TMBFailureCallback onFailure) {
    // Copied rather than moved, because the same callbacks go into the dictionary further down.
    // They replace the stored ones even if sign-in then fails.
    onSuccessCallback_ = onSuccess;
    onFailureCallback_ = onFailure;
    if (!isLoggedIn()) signInAndWait();
    // signInAndWait returns no result, so the login state is asked again; null tells the caller to
    // show nothing.
    if (!isLoggedIn()) return nullptr;
    using Screen = TMBRebroadcastMsgViewController;
    DictRef parameter = Dict::make();
    parameter->set(Screen::kRequestDelegateKey, TMBCarriedValue<DelegateObject>::value(DelegateObject(delegate)));
    parameter->set(Screen::kPostStartKey, TMBCarriedValue<std::function<void()>>::value(std::move(onPostStart)));
    parameter->set(Screen::kSuccessKey, TMBCarriedValue<TMBSuccessCallback>::value(std::move(onSuccess)));
    parameter->set(Screen::kFailureKey, TMBCarriedValue<TMBFailureCallback>::value(std::move(onFailure)));
    if (parReserved) parameter->set(Screen::kReservedKey, parReserved);
    return parameter;
}

void TMBEngine::presentComposeScreen(const std::shared_ptr<UIViewController>& screen) {
    auto navigation = std::make_shared<UINavigationController>(screen);
    navigation->setModalPresentationStyle(UIModalPresentationStyle::FormSheet);
    navigation->setPreferredFormSheetSize(kComposeSheetSize);
    if (auto root = rootViewController()) root->presentViewController(navigation, true);
}

void TMBEngine::signInAndWait() {
    if (redirectURI_.empty()) redirectURI_ = MicroblogSettings::shared().microblogSite();
    RunLoop& loop = RunLoop::current();
    auto waiter = std::make_shared<AuthorizeDelegate>(loop);
    auto screen = std::make_shared<TMBAuthorizeViewController>();
    screen->setRequestURLString(authorizeURLString());
    screen->setRedirectURI(redirectURI_);
    screen->setDelegate(waiter);
    const auto root = rootViewController();
    // This check must come before loop.run(), or the loop would start with no sign-in screen for
    // the user to answer.
    if (!root) return;
    root->presentViewController(std::make_shared<UINavigationController>(screen), true);
    loop.run();
    // An empty return code leaves the login state alone, so composeParameters then finds the user
    // still signed out and gives up.
    if (waiter->returnCode()) applySignInResult(*waiter->returnCode());
}

}  // namespace velora::app
