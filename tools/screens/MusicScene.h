#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Classes/media/MyMusicListView.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"
#include "tools/screens/ScreensLoopback.h"
#include "tools/screens/Namespace.h"

namespace velora::screens {

// The music screen on the loopback: the cloud list with its "more" row and
// an expanded row ("music-cloud.png"), the local list with the play-list
// panel ("music-local.png"), and the mini player strip with a title
// ("mini-player.png"). Main thread only.
class MusicScene {
public:
    using Writer = std::function<bool(const std::string& fileName, UIView& view)>;

    MusicScene(ScreensLoopback& loopback, UIWindow& window);
    ~MusicScene();

    // Writes the three pictures; false when one could not be written.
    bool writeMusic(const Writer& write);

private:
    ScreensLoopback& loopback_;
    UIWindow& window_;
    std::shared_ptr<app::MyMusicListView> screen_;
    std::shared_ptr<UINavigationController> navigation_;

    void seed();
    void open();
    bool writeCloudList(const Writer& write);
    bool writeLocalList(const Writer& write);
    bool writeMiniPlayer(const Writer& write);
};

}  // namespace velora::screens
