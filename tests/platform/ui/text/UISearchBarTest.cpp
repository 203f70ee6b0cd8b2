/*
 * Walks a search bar through a whole search, from tap to typing, Return and Cancel, and compares
 * the calls its delegate received. Picker logs each call as a string and also acts on the bar,
 * showing the cancel button on begin and giving up the focus on search.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/text/UISearchBar.h"
#include "platform/ui/testing/UIDriver.h"

using namespace velora::platform::ui;
using namespace velora::platform::ui::testing;

namespace {

class Picker : public UISearchBarDelegate {
public:
    std::vector<std::string> calls;
    void searchBarTextDidBeginEditing(UISearchBar& bar) override {
        calls.push_back("begin");
        bar.setShowsCancelButton(true);
    }
    void searchBarTextDidChange(UISearchBar&, const std::string& text) override { calls.push_back("text " + text); }
    void searchBarSearchButtonClicked(UISearchBar& bar) override {
        calls.push_back("search");
        bar.resignFirstResponder();
    }
    void searchBarCancelButtonClicked(UISearchBar&) override { calls.push_back("cancel"); }
};

}  // namespace

TEST(UISearchBarTest, TypingSearchAndCancelReachTheDelegate) {
    UIDriver driver;
    // The zero height is replaced by the bar's own kHeight.
    auto bar = std::make_shared<UISearchBar>(CGRect{{0, 0}, {320, 0}});
    EXPECT_EQ(bar->frame().size.height, UISearchBar::kHeight);
    auto picker = std::make_shared<Picker>();
    bar->setDelegate(picker);
    driver.show(bar);

    driver.tap(*bar->searchField());
    driver.typeText("ab");
    driver.pressReturn();
    EXPECT_FALSE(bar->cancelButton()->isEnabled()) << "disabled once the field stops editing";
    // Search gave up the focus, which disabled the button, so it is enabled by hand before the
    // tap.
    bar->cancelButton()->setEnabled(true);
    driver.tap(*bar->cancelButton());
    // Text set from code isn't reported: no further "text" entry follows "cancel".
    bar->setText("");
    EXPECT_EQ(picker->calls, (std::vector<std::string>{"begin", "text a", "text ab", "search", "cancel"}));
    EXPECT_EQ(driver.viewWithText("取消"), bar->cancelButton());
}
