#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/controllers/UIViewController.h"
#include "testserver/SinaMicroblogService.h"
#include "testserver/TencentMicroblogService.h"
#include "testserver/TestServer.h"
#include "tools/screens/Namespace.h"

namespace velora::screens {

// The share screens over `host`, with the Sina and Tencent services and the
// microblog site on a loopback server of the scene's own that the microblog
// clients point at while the scene lives:
//   "share-picture.png"       the collage's share screen, Sina bound and on
//   "recommend-compose.png"   the recommend compose screen in its tinted
//                             form sheet, with the close button
//   "share-link-compose.png"  the same sheet in share mode with a link
//   "recommend-prompt.png"    the recommend choice
//   "compose-widgets.png"     the Tencent compose widgets on one sheet
// The data folder (keychain, user defaults) and the signed-in mobile number
// are the caller's. Main thread only.
class ShareScene {
public:
    using Writer = std::function<bool(const std::string& fileName, UIView& view)>;

    explicit ShareScene(UIViewController& host);
    ~ShareScene();
    ShareScene(const ShareScene&) = delete;
    ShareScene& operator=(const ShareScene&) = delete;

    // Writes every picture; false when one could not be written.
    bool writeScreens(const Writer& write);

private:
    UIViewController& host_;
    testserver::TestServer server_;
    testserver::SinaMicroblogService sina_;
    testserver::TencentMicroblogService tencent_;

    bool writeSharePicture(const Writer& write);
    bool writeCompose(const Writer& write, const std::string& fileName, bool shareMode);
    bool writePrompt(const Writer& write);
    bool writeWidgets(const Writer& write);
    void storeSinaSignIn();
    void dismissAll();
};

}  // namespace velora::screens
