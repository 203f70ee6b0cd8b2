#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/controllers/UIPopoverController.h"
#include "platform/ui/UIView.h"
#include "platform/ui/controllers/UIViewController.h"
#include "tools/screens/Namespace.h"

namespace velora::screens {

// The photo pickers over `host`, each in its popover: the device's albums
// "旅行" (six photos of kTravelColours, oldest first) and "家人" (two
// photos and a movie) in the album list ("album-list.png"), the "旅行"
// grid with its first and third photos marked ("asset-grid.png"), the list
// where the library refuses access ("album-refused.png"), the upload menu
// ("upload-menu.png") and the video screen's movie picker
// ("movie-picker.png"). The library is emptied first, so photos of
// earlier scenes do not show. Main thread only.
class PickerScene {
public:
    using Writer = std::function<bool(const std::string& fileName, UIView& view)>;
    static constexpr int kTravelCount = 6;
    static constexpr std::uint32_t kTravelColours[kTravelCount] = {0xe53935, 0xfb8c00, 0x43a047,
                                                                  0x039be5, 0x8e24aa, 0x6d4c41};

    explicit PickerScene(UIViewController& host) : host_(host) {}

    bool writeScreens(const Writer& write);

private:
    UIViewController& host_;
    std::shared_ptr<UIPopoverController> popover_;

    void seedLibrary() const;
    // The screen in a popover of that size, once its albums have come.
    void present(const std::shared_ptr<UIViewController>& content, CGSize size);
    bool writeAlbumScreens(const Writer& write);
};

}  // namespace velora::screens
