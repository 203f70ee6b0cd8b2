/*
 * Checks the dictionaries that hand a share to the compose and repost screens. One
 * TMBComposeParameters holds the reserved data, the caller's target and three callbacks, and
 * withPost or withRepost adds the content for its screen. Objects and callbacks are read back
 * through TMBCarriedValue under their exact type, while texts are read directly. An empty or null
 * input is expected to leave its key out, so absence is checked with contains.
 */
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/TMBComposeParameters.h"

#include <gtest/gtest.h>

#include "Classes/SDK/TencentMicroblogSDK/DelegateObject.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/TMBRebroadcastMsgViewController.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/TMBRepeatViewController.h"
#include "Classes/SDK/TencentMicroblogSDK/TMBCarriedValue.h"
#include "support/graphics/TestPictures.h"

namespace velora::app {
namespace {

using Broadcast = TMBRebroadcastMsgViewController;
using Repost = TMBRepeatViewController;

// The callbacks write to `called` through a captured this, so a dictionary from parameters() may
// only be used while the fixture lives.
class TMBComposeParametersTest : public ::testing::Test {
protected:
    std::shared_ptr<int> target = std::make_shared<int>(0);
    std::vector<std::string> called;

    TMBComposeParameters parameters(const DictRef& reserved) {
        return TMBComposeParameters(
            reserved, target, [this] { called.push_back("start"); },
            [this](const Value&) { called.push_back("success"); }, [this](const ErrorRef&) { called.push_back("failure"); });
    }
};

// The caller's target and the post's operations travel with either screen.
TEST_F(TMBComposeParametersTest, TheTargetAndOperationsTravelWithTheScreen) {
    const DictRef post = parameters(Dict::make({{"extra", "x"}})).withPost("", nullptr);
    EXPECT_EQ(TMBCarriedValue<DelegateObject>::from(post->get(Broadcast::kRequestDelegateKey)).delegate(), target);
    TMBCarriedValue<std::function<void()>>::from(post->get(Broadcast::kPostStartKey))();
    TMBCarriedValue<TMBSuccessCallback>::from(post->get(Broadcast::kSuccessKey))(Value());
    TMBCarriedValue<TMBFailureCallback>::from(post->get(Broadcast::kFailureKey))(nullptr);
    // The order shows that each key carries its own callback and not a neighbour's.
    EXPECT_EQ(called, (std::vector<std::string>{"start", "success", "failure"}));
    EXPECT_EQ(post->get(Broadcast::kReservedKey)["extra"].string(), "x");
    EXPECT_FALSE(post->contains(Broadcast::kContentKey));
    EXPECT_FALSE(post->contains(Broadcast::kImageKey));

    EXPECT_FALSE(parameters(nullptr).withRepost("", "", "")->contains(Broadcast::kReservedKey));
}

TEST_F(TMBComposeParametersTest, EachScreenGetsTheTextsAndPicturesGiven) {
    const auto picture = UIImage::imageWithCGImage(testsupport::TestPictures::photoLike(4, 4), 1, UIImageOrientation::Up);
    const DictRef post = parameters(nullptr).withPost("云端", picture);
    EXPECT_EQ(post->get(Broadcast::kContentKey).string(), "云端");
    EXPECT_EQ(TMBCarriedValue<UIImageRef>::from(post->get(Broadcast::kImageKey)), picture);

    // The empty second text drops only its own key; the video picture's address after it still
    // arrives.
    const DictRef repost = parameters(nullptr).withRepost("again", "", "http://v.example/clip.jpg");
    EXPECT_EQ(repost->get(Repost::kContentKey).string(), "again");
    EXPECT_FALSE(repost->contains(Repost::kImageRefURLKey));
    EXPECT_EQ(repost->get(Repost::kVideoImageRefURLKey).string(), "http://v.example/clip.jpg");
}

}  // namespace
}  // namespace velora::app
