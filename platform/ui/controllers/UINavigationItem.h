#pragma once

#include <memory>
#include <string>

#include "platform/ui/controllers/UIBarButtonItem.h"
#include "platform/ui/UIView.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

class UINavigationBar;

// What a navigation bar shows for one screen: a title (or a view in its
// place), a prompt above them (none while empty), the left and right buttons, the button that leads back to this
// screen from the next one, and whether the back button is hidden. A change
// lays out the bar that shows the item at once.
//
// Every view controller has one (UIViewController::navigationItem). Main
// thread only; items live in std::shared_ptr.
class UINavigationItem {
public:
    explicit UINavigationItem(std::string title = {}) : title_(std::move(title)) {}
    UINavigationItem(const UINavigationItem&) = delete;
    UINavigationItem& operator=(const UINavigationItem&) = delete;

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const std::shared_ptr<UIView>& titleView() const { return titleView_; }
    void setTitleView(std::shared_ptr<UIView> view);
    const std::string& prompt() const { return prompt_; }
    void setPrompt(std::string prompt);
    const UIBarButtonItemRef& leftBarButtonItem() const { return leftItem_; }
    void setLeftBarButtonItem(UIBarButtonItemRef item, bool animated = false);
    const UIBarButtonItemRef& rightBarButtonItem() const { return rightItem_; }
    void setRightBarButtonItem(UIBarButtonItemRef item, bool animated = false);
    // Shown by the next screen's bar in place of this title.
    const UIBarButtonItemRef& backBarButtonItem() const { return backItem_; }
    void setBackBarButtonItem(UIBarButtonItemRef item);
    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides, bool animated = false);

    // The bar's side: the bar showing the item, not owned.
    void setBar(std::weak_ptr<UINavigationBar> bar) { bar_ = std::move(bar); }

private:
    std::string title_;
    std::shared_ptr<UIView> titleView_;
    std::string prompt_;
    UIBarButtonItemRef leftItem_;
    UIBarButtonItemRef rightItem_;
    UIBarButtonItemRef backItem_;
    bool hidesBackButton_ = false;
    std::weak_ptr<UINavigationBar> bar_;

    void changed();
};

using UINavigationItemRef = std::shared_ptr<UINavigationItem>;

}  // namespace velora::platform::ui
