/*
 * Stores what a navigation bar shows for one screen; each setter saves its value and then has the
 * bar, if one is attached, lay out its items again.
 */
#include "platform/ui/controllers/UINavigationItem.h"

#include "platform/ui/controllers/UINavigationBar.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

void UINavigationItem::setTitle(std::string title) {
    title_ = std::move(title);
    changed();
}

void UINavigationItem::setTitleView(std::shared_ptr<UIView> view) {
    titleView_ = std::move(view);
    changed();
}

void UINavigationItem::setPrompt(std::string prompt) {
    prompt_ = std::move(prompt);
    changed();
}

void UINavigationItem::setLeftBarButtonItem(UIBarButtonItemRef item, bool /*animated*/) {
    leftItem_ = std::move(item);
    changed();
}

void UINavigationItem::setRightBarButtonItem(UIBarButtonItemRef item, bool /*animated*/) {
    rightItem_ = std::move(item);
    changed();
}

void UINavigationItem::setBackBarButtonItem(UIBarButtonItemRef item) {
    backItem_ = std::move(item);
    changed();
}

void UINavigationItem::setHidesBackButton(bool hides, bool /*animated*/) {
    hidesBackButton_ = hides;
    changed();
}

// Called after the new value is stored, so the bar reads it. The bar is held weakly: an item that
// no living bar shows just keeps its values.
void UINavigationItem::changed() {
    if (auto bar = bar_.lock()) bar->layoutItems();
}

}  // namespace velora::platform::ui
