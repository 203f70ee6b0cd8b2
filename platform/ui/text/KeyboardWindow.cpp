/*
 * Builds the keyboard's rows of buttons once, in the constructor, and works out their frames from
 * the window's bounds on each layout pass. A key's label serves as its face, its accessibility
 * name and its identity: a tap hands the label to `pressed`, which turns it into a call on the
 * shared UIKeyboard or, for the hide key, has the first responder resign. The window keeps no
 * typing state of its own.
 */
#include "platform/ui/text/KeyboardWindow.h"

#include "platform/ui/text/UIKeyboard.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIResponder.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

constexpr CGFloat kKeyGap = 8;
constexpr CGFloat kKeyCornerRadius = 6;
constexpr const char* kKeyRows[] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};

}  // namespace

KeyboardWindow::KeyboardWindow(CGRect frame) : UIWindow(frame) {
    setBackgroundColor(UIColor::colorWithRed(0.82, 0.84, 0.87, 1));
    setWindowLevel(UIWindowLevelAlert + 1);
    for (const char* letters : kKeyRows) {
        // The reference holds only until the next `emplace_back`, which may move the rows in
        // memory, so a row is filled before another is added.
        auto& row = rows_.emplace_back();
        for (const char* letter = letters; *letter; ++letter) addKey(row, std::string(1, *letter), 1);
    }
    addKey(rows_[1], kDeleteKey, 1.5);
    addKey(rows_[2], kReturnKey, 2);
    auto& bottom = rows_.emplace_back();
    addKey(bottom, kHideKey, 1.5);
    addKey(bottom, kSpaceKey, 7);
    setNeedsLayout();
}

void KeyboardWindow::addKey(std::vector<Key>& row, std::string label, double widthUnits) {
    auto button = std::make_shared<UIButton>();
    button->setTitle(label);
    button->setTitleColor(UIColor::blackColor());
    button->titleLabel()->setFont(UIFont::systemFontOfSize(22));
    button->setBackgroundColor(UIColor::whiteColor());
    button->layer().setCornerRadius(kKeyCornerRadius);
    button->setAccessibilityLabel(label);
    // The handler captures its own copy of the label, so moving `label` into the row below leaves
    // it intact. `pressed` is static, so no pointer to the window is needed.
    button->addTarget(std::static_pointer_cast<void>(button),
                      [label](UIControl&) { pressed(label); });
    addSubview(button);
    row.push_back({std::move(label), widthUnits, std::move(button)});
}

void KeyboardWindow::layoutSubviews() {
    UIWindow::layoutSubviews();
    const CGRect area = bounds();
    // One gap stands above each row and one below the last. With 5 rows in a height of 352: (352 -
    // 8) / 5 - 8 = 60.8, and 5 * 60.8 + 6 * 8 fills 352 again.
    const CGFloat rowHeight = (area.size.height - kKeyGap) / static_cast<CGFloat>(rows_.size()) - kKeyGap;
    // Every row is as wide as the widest, which sets the width of one unit.
    double widestUnits = 0;
    std::size_t widestKeys = 0;
    for (const auto& row : rows_) {
        double units = 0;
        for (const auto& key : row) units += key.widthUnits;
        if (units > widestUnits) {
            widestUnits = units;
            widestKeys = row.size();
        }
    }
    // The gaps keep their size and the keys share what is left. The second row is the widest, with
    // 11 keys and 11.5 units: a width of 1016 leaves 1016 - 8 * 12 = 920, so a unit is 80.
    const CGFloat unit = (area.size.width - kKeyGap * static_cast<CGFloat>(widestKeys + 1)) / widestUnits;
    CGFloat y = kKeyGap;
    for (const auto& row : rows_) {
        CGFloat rowWidth = kKeyGap * static_cast<CGFloat>(row.size() - 1);
        for (const auto& key : row) rowWidth += unit * key.widthUnits;
        // Narrower rows are centred. At a unit of 80 the digits take 10 * 80 + 9 * 8 = 872 of 1016
        // and start at x = 72, while the widest row starts at 8.
        CGFloat x = (area.size.width - rowWidth) / 2;
        for (const auto& key : row) {
            const CGFloat width = unit * key.widthUnits;
            key.button->setFrame({{x, y}, {width, rowHeight}});
            x += width + kKeyGap;
        }
        y += rowHeight + kKeyGap;
    }
}

std::shared_ptr<UIButton> KeyboardWindow::keyWithLabel(const std::string& label) const {
    for (const auto& row : rows_)
        for (const auto& key : row)
            if (key.label == label) return key.button;
    return nullptr;
}

// The special labels are compared by content before anything is typed, since their words must not
// reach the text. Hiding goes through the first responder, whose change the keyboard follows,
// rather than hiding the window here, which would leave UIKeyboard's state behind.
void KeyboardWindow::pressed(const std::string& label) {
    UIKeyboard& keyboard = UIKeyboard::shared();
    if (label == kDeleteKey) {
        keyboard.pressDelete();
    } else if (label == kReturnKey) {
        keyboard.pressReturn();
    } else if (label == kSpaceKey) {
        keyboard.typeText(" ");
    } else if (label == kHideKey) {
        if (auto responder = UIResponder::currentFirstResponder()) responder->resignFirstResponder();
    } else {
        keyboard.typeText(label);
    }
}

}  // namespace velora::platform::ui
