#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/controllers/UIBarButtonItem.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIImage.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The toolbar buttons of the music, documents and e-book screens: white
// bold titles on the "nav-button" picture ("nav-button-press" when pressed
// or selected). A segment of a row of buttons cuts the picture so that only
// the row's outer ends keep their rounded caps. Main thread.
class NavButtonFactory {
public:
    // Which part of a row of buttons a button is; kWhole keeps both caps.
    enum Cap { kLeftEnd = 0, kMiddle = 1, kRightEnd = 2, kWhole = 3 };
    static constexpr int kCapWidth = 5;
    static constexpr CGFloat kSegmentWidth = 64;
    static constexpr CGFloat kWholeWidth = 44;

    NavButtonFactory() = delete;

    // A custom button of the kind's width and the picture's height; the
    // image, when given, stands in place of the title.
    static std::shared_ptr<UIButton> buttonWithText(const std::optional<std::string>& text, const UIImageRef& image,
                                                    int kind);
    // `image` drawn into a picture `buttonWidth` wide, shifted so that only
    // the caps the part keeps show; an empty picture for an unknown part.
    static UIImageRef image(const UIImageRef& image, int cap, CGFloat capWidth, CGFloat buttonWidth);
    static std::shared_ptr<UIBarButtonItem> barButtonItemWithText(const std::optional<std::string>& text,
                                                                  const UIImageRef& image);
};

}  // namespace velora::app
