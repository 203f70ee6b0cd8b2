#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Classes/SDK/TencentMicroblogSDK/TMBEngine.h"
#include "platform/ui/controllers/UIViewController.h"
#include "testserver/TencentMicroblogService.h"
#include "testserver/TestServer.h"
#include "tools/screens/Namespace.h"
#include "tools/screens/SceneClock.h"

namespace velora::screens {

// The Tencent compose module over `host`, signed in on a Tencent service of
// the scene's own loopback server, whose friends, frequent contacts and
// topics are the scene's:
//   "tencent-compose.png"  the compose screen with a text and a picture,
//                          once the lists are in the account's cache
//   "tencent-friends.png"  the friend picker over it: "常用联系人", the
//                          letters, the index and the mutual friends'
//                          avatars (frequent contacts carry no "head")
//   "tencent-repost.png"   the repost screen with its picture and the
//                          video's thumbnail, both arrived
// Each waits for a fixed state, on the standing clock. The data folder is
// the caller's. Main thread only.
class TencentScene {
public:
    using Writer = std::function<bool(const std::string& fileName, UIView& view)>;
    static constexpr const char* kVideo = "http://video.velora.invalid/v/42";

    TencentScene(UIViewController& host, SceneClock& clock);
    ~TencentScene();
    TencentScene(const TencentScene&) = delete;
    TencentScene& operator=(const TencentScene&) = delete;

    // Writes every picture; false when one could not be written.
    bool writeScreens(const Writer& write);

private:
    UIViewController& host_;
    SceneClock& clock_;
    testserver::TestServer server_;
    testserver::TencentMicroblogService tencent_;
    std::shared_ptr<app::TMBEngine> engine_;

    void seedService();
    bool writeCompose(const Writer& write);
    bool writeRepost(const Writer& write);
    // The top screen the host presents, in its navigation controller.
    template <class Screen>
    std::shared_ptr<Screen> presented(const UIViewController& presenter) const;
    void settle(double seconds);
    void dismissAll();
};

}  // namespace velora::screens
