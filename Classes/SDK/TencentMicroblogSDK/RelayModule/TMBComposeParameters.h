#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Classes/SDK/TencentMicroblogSDK/TMBRequestRecords.h"
#include "platform/foundation/Dict.h"
#include "platform/ui/UIImage.h"
#include "Classes/Namespace.h"

namespace velora::app {

// What one of the engine's compose screens opens with: the caller's target
// (not owned), the post's operations and the caller's reserved parameters,
// then the texts and pictures the screen starts from, each only when given.
// One screen per object.
class TMBComposeParameters {
public:
    TMBComposeParameters(const DictRef& parReserved, std::weak_ptr<void> delegate, std::function<void()> onPostStart,
                         TMBSuccessCallback onSuccess, TMBFailureCallback onFailure);

    // For the broadcast screen.
    DictRef withPost(const std::string& content, const UIImageRef& image);
    // For the repost screen, its picture and video by address.
    DictRef withRepost(const std::string& content, const std::string& imageRefURL,
                       const std::string& videoImageRefURL);

private:
    DictRef parameter_ = Dict::make();
};

}  // namespace velora::app
