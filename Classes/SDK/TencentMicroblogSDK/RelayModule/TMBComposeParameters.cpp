/*
 * Fills one dictionary in two stages: the constructor stores the target, the callbacks and the
 * reserved parameters, and withPost or withRepost adds the content and returns that same
 * dictionary for the screen. C++ objects that are not dictionary values travel wrapped in
 * TMBCarriedValue, so a reader has to unwrap them with the same type.
 */
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/TMBComposeParameters.h"

#include "Classes/SDK/TencentMicroblogSDK/DelegateObject.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/TMBRebroadcastMsgViewController.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/TMBRepeatViewController.h"
#include "Classes/SDK/TencentMicroblogSDK/TMBCarriedValue.h"
#include "Classes/Namespace.h"

namespace velora::app {

TMBComposeParameters::TMBComposeParameters(const DictRef& parReserved, std::weak_ptr<void> delegate,
                                           std::function<void()> onPostStart, TMBSuccessCallback onSuccess,
                                           TMBFailureCallback onFailure) {
    // Both screens read these under the broadcast screen's keys.
    using Screen = TMBRebroadcastMsgViewController;
    // DelegateObject wraps the weak target, so the dictionary does not keep the caller alive.
    parameter_->set(Screen::kRequestDelegateKey,
                    TMBCarriedValue<DelegateObject>::value(DelegateObject(std::move(delegate))));
    parameter_->set(Screen::kPostStartKey, TMBCarriedValue<std::function<void()>>::value(std::move(onPostStart)));
    parameter_->set(Screen::kSuccessKey, TMBCarriedValue<TMBSuccessCallback>::value(std::move(onSuccess)));
    parameter_->set(Screen::kFailureKey, TMBCarriedValue<TMBFailureCallback>::value(std::move(onFailure)));
    // A null dictionary leaves the key out altogether.
    if (parReserved) parameter_->set(Screen::kReservedKey, parReserved);
}

DictRef TMBComposeParameters::withPost(const std::string& content, const UIImageRef& image) {
    using Screen = TMBRebroadcastMsgViewController;
    // An empty text or null image sets no key, so the screen must treat a missing key as nothing
    // given.
    if (!content.empty()) parameter_->set(Screen::kContentKey, content);
    if (image) parameter_->set(Screen::kImageKey, TMBCarriedValue<UIImageRef>::value(image));
    return parameter_;
}

DictRef TMBComposeParameters::withRepost(const std::string& content, const std::string& imageRefURL,
                                         const std::string& videoImageRefURL) {
    using Screen = TMBRepeatViewController;
    // The content keys come from the repeat screen here, unlike the constructor's, which both
    // screens share.
    if (!content.empty()) parameter_->set(Screen::kContentKey, content);
    if (!imageRefURL.empty()) parameter_->set(Screen::kImageRefURLKey, imageRefURL);
    if (!videoImageRefURL.empty()) parameter_->set(Screen::kVideoImageRefURLKey, videoImageRefURL);
    return parameter_;
}

}  // namespace velora::app
