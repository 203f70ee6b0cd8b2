#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "Classes/photos/webimages/CiImageCache.h"
#include "Classes/photos/webimages/CiWebImageManager.h"
#include "Classes/photos/CloudThumbsViewController.h"
#include "tools/screens/SceneClock.h"
#include "tools/screens/ScreensLoopback.h"
#include "tools/screens/Namespace.h"

namespace velora::screens {

// The photo and video screens on the loopback, full screen in `window`:
// twelve photos of known colours (kPhotoColours, in the list's order) in
// the cloud photo grid ("cloud-photos.png"), the grid selecting the second
// and fourth ("cloud-photos-select.png"), the pager on the third
// ("photo-pager.png", "3 of 12"); three clips made by ffmpeg (two seconds
// of red, green, blue and white; their thumbnails show the blue second) in
// the cloud video grid ("cloud-videos.png"), then the loading screen of
// the first while its download is held at 40 % ("video-loading.png"), and
// the movie player a quarter of a second into a clip, the clock standing
// ("movie-player.png"). The window's root is put back at the end. Main
// thread only.
class PhotoScene {
public:
    using Writer = std::function<bool(const std::string& fileName, UIView& view)>;
    static constexpr int kPhotoCount = 12;
    static constexpr float kHeldShare = 0.4f;
    static constexpr std::uint32_t kPhotoColours[kPhotoCount] = {
        0xe53935, 0xfb8c00, 0xfdd835, 0x43a047, 0x00897b, 0x039be5,
        0x3949ab, 0x8e24aa, 0xd81b60, 0x6d4c41, 0x546e7a, 0x212121};

    PhotoScene(ScreensLoopback& loopback, UIWindow& window, SceneClock& clock);
    ~PhotoScene();

    // Writes every picture; false when one could not be written.
    bool writeScreens(const Writer& write);
    bool writePhotoScreens(const Writer& write);
    bool writeVideoScreens(const Writer& write);

private:
    ScreensLoopback& loopback_;
    UIWindow& window_;
    SceneClock& clock_;
    std::shared_ptr<UIViewController> formerRoot_;
    std::unique_ptr<app::CiImageCache> cache_;
    app::CiWebImageManagerRef manager_;

    void seedPhotos();
    // A clip made by ffmpeg; empty when it could not be made.
    Bytes makeClip(const std::string& name) const;
    // Shows the screen in a navigation controller until its list has come
    // and each of its thumbnails shows its picture.
    std::shared_ptr<UINavigationController> showGrid(const std::shared_ptr<app::CloudThumbsViewController>& screen);
    // The photo screen lists the photo catalog, and keeps no earlier list.
    void usePhotoCatalog();
    bool writeEmptyGrid(const Writer& write);
    bool writeOfflineGrid(const Writer& write);
    // `pager` is the pager's navigation controller.
    bool writeZoomedPager(const Writer& write, const std::shared_ptr<UIViewController>& pager);
    bool writeMoviePlayer(const Writer& write, UIViewController& host, const std::string& clip);
};

}  // namespace velora::screens
