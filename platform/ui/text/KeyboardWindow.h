#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// The drawn keyboard: a window of our own art above the application's
// windows, with plain keys (digits, letters, space, delete, return and a
// key that hides the keyboard) laid out across its width and height. A key
// sends itself to UIKeyboard, so a tap with the pointer types as the
// desktop's keys do. It never becomes the key window. UIKeyboard owns it
// and shows it while the keyboard is up. Main thread only.
class KeyboardWindow : public UIWindow {
public:
    static constexpr const char* kDeleteKey = "删除";
    static constexpr const char* kReturnKey = "换行";
    static constexpr const char* kSpaceKey = "空格";
    static constexpr const char* kHideKey = "收起";

    explicit KeyboardWindow(CGRect frame);

    // The key with that label; null when there is none.
    std::shared_ptr<UIButton> keyWithLabel(const std::string& label) const;

    void layoutSubviews() override;

private:
    struct Key {
        std::string label;
        double widthUnits;
        std::shared_ptr<UIButton> button;
    };
    std::vector<std::vector<Key>> rows_;

    void addKey(std::vector<Key>& row, std::string label, double widthUnits);
    static void pressed(const std::string& label);
};

}  // namespace velora::platform::ui
