#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The top bar the Tencent compose screens draw in place of a navigation
// bar: the bar picture, 320 x 44, with a centred white title, and its
// 52 x 33 buttons with 14-point titles. Main thread.
class ComposeTopBar {
public:
    static constexpr CGRect kLeftButtonFrame{{5, 5.5}, {52, 33}};
    static constexpr CGRect kRightButtonFrame{{263, 5}, {52, 33}};

    static std::shared_ptr<UIImageView> make(const std::string& title);
    // `action` runs on a tap while `target` lives; the button is added to the bar.
    static std::shared_ptr<UIButton> addButton(UIView& bar, CGRect frame, const std::string& title,
                                               const char* background, std::weak_ptr<void> target,
                                               std::function<void()> action);
};

}  // namespace velora::app
