#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Classes/uikit/ProgressHUD.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/tables/UITableView.h"
#include "platform/ui/controllers/UIToolbar.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/controllers/UIViewController.h"
#include "Classes/Namespace.h"

namespace velora::app {

// What the two message-record screens build alike: the title bar and the
// page bar they put on the navigation view, the loading overlay, the rows'
// colours and the page label. Main thread.
class RecordsScreenParts {
public:
    static constexpr CGRect kTitleBarFrame{{0, 78}, {818, 48}};
    static constexpr CGRect kPageBarFrame{{0, 704}, {818, 44}};
    static constexpr CGRect kTableFrame{{0, 78}, {818, 580}};
    static constexpr CGRect kScreenFrame{{0, 78}, {818, 670}};
    static constexpr const char* kLoadingText = "加载中...";
    static constexpr const char* kNoNetworkPicture = "noNetDefaultBig";
    static constexpr const char* kCellIdentifier = "recordsCellIdentifier";

    struct PageBar {
        std::shared_ptr<UIToolbar> toolbar;
        std::shared_ptr<UIButton> frontButton;
        std::shared_ptr<UIButton> nextButton;
        std::shared_ptr<UILabel> pageLabel;
    };

    // The bar with "musicbar.png" behind the centred white title.
    static std::shared_ptr<UIToolbar> titleBar(const std::string& title);
    // Sets the screen's view up and adds the record list to it, the screen
    // its data source and delegate; answers the list.
    template <typename Screen>
    static std::shared_ptr<UITableView> screenWithList(const std::shared_ptr<Screen>& screen, const std::string& title) {
        prepareScreen(*screen, title);
        auto table = recordList();
        table->setDataSource(std::weak_ptr<Screen>(screen));
        table->setDelegate(std::weak_ptr<Screen>(screen));
        screen->view()->addSubview(table);
        return table;
    }
    // A hidden picture over the screen's view (0, 78, 818, 670).
    static std::shared_ptr<UIImageView> coverPicture(UIView& view, const char* name);
    // The page bar; its buttons call `front` and `next`.
    static PageBar pageBar(bool buttonsEnabled, std::weak_ptr<void> target, std::function<void()> front,
                           std::function<void()> next);
    // The page bar of a screen with pageToolBarFrontBtnPressed and
    // pageToolBarNextBtnPressed, held weakly.
    template <typename Screen>
    static PageBar pageBarOf(bool buttonsEnabled, const std::weak_ptr<Screen>& screen) {
        return pageBar(
            buttonsEnabled, screen,
            [screen] {
                if (auto shown = screen.lock()) shown->pageToolBarFrontBtnPressed();
            },
            [screen] {
                if (auto shown = screen.lock()) shown->pageToolBarNextBtnPressed();
            });
    }
    // With more than one page each button is on unless the page is its end.
    static void checkBtnEnable(const PageBar& bar, int page, int lastPage);
    static std::string pageText(int page, int lastPage);
    // The "加载中..." overlay, shown over the view's centre.
    static std::shared_ptr<ProgressHUD> showLoading(const std::shared_ptr<UIView>& view);
    // "BDE7E6" for odd rows, "D6EFFE" for even ones.
    static UIColor rowColour(int row);
    // A bold 14-point button with its background picture and title.
    static std::shared_ptr<UIButton> textButton(CGRect frame, const char* background, const char* title);

private:
    static void prepareScreen(UIViewController& screen, const std::string& title);
    static std::shared_ptr<UITableView> recordList();
};

}  // namespace velora::app
