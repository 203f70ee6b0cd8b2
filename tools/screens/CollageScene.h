#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/photos/collage/PuzzleViewController.h"
#include "platform/stores/AssetsGroup.h"
#include "platform/ui/controllers/UIPopoverController.h"
#include "platform/ui/UIWindow.h"
#include "tools/screens/Namespace.h"
#include "tools/screens/SceneClock.h"

namespace velora::screens {

// The collage screens in `window`, on an album of its own ("拼图", six
// photos of kPhotoColours, oldest first) so that no other scene's photos
// show: the chooser in the collage popover with the first three chosen
// ("collage-chooser.png"); the editor beside the master column with those
// three in layout 2 under frame 3, the first tile zoomed to 1.6
// ("collage-editor.png"); its save and share panel
// ("collage-save-panel.png"); and, the panel closed, the first tile's
// long-press frame dragged onto the second tile, the finger still down
// ("collage-mid-swap.png"). Each waits for a fixed state, on the standing
// clock. The window's root is put back at the end. Main thread only.
class CollageScene {
public:
    using Writer = std::function<bool(const std::string& fileName, UIView& view)>;
    static constexpr const char* kAlbum = "拼图";
    static constexpr int kPhotoCount = 6;
    static constexpr std::uint32_t kPhotoColours[kPhotoCount] = {0xe53935, 0x43a047, 0x039be5,
                                                                 0xfdd835, 0x8e24aa, 0x6d4c41};
    static constexpr CGFloat kMasterColumnWidth = 206;
    static constexpr CGFloat kZoomedScale = 1.6;
    // The finger's steps from the first tile towards the second.
    static constexpr int kSwapSteps = 6;

    CollageScene(UIWindow& window, SceneClock& clock);
    ~CollageScene();
    CollageScene(const CollageScene&) = delete;
    CollageScene& operator=(const CollageScene&) = delete;

    // Writes every picture; false when one could not be written.
    bool writeScreens(const Writer& write);

private:
    UIWindow& window_;
    SceneClock& clock_;
    std::shared_ptr<UIViewController> formerRoot_;
    std::shared_ptr<UIPopoverController> popover_;

    void seedAlbum() const;
    stores::AssetsGroupRef album() const;
    stores::AssetsGroupRef listedAlbum() const;
    bool writeChooser(const Writer& write, std::vector<UIImageRef>& chosen);
    bool writeEditor(const Writer& write, const std::vector<UIImageRef>& chosen);
    bool writeMidSwap(const Writer& write, app::PuzzleViewController& editor);
    CGPoint screenPointIn(const UIView& view, CGPoint point) const;
    void settle(double seconds);
};

}  // namespace velora::screens
