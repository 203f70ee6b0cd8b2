/*
 * Builds the views of a message-record screen and keeps the page controls in step with the page
 * shown. The screen's list and cover picture go into its own view, while the title bar and page
 * bar are handed back unattached for the caller to place and later remove. The caller keeps the
 * returned PageBar and passes it to checkBtnEnable whenever the page or the page count changes.
 * Nothing is stored here between calls.
 */
#include "Classes/messages/RecordsScreenParts.h"

#include "Classes/uikit/UIColorExtend.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIWindow.h"
#include "Classes/Namespace.h"
#include "Classes/uikit/FirstWindow.h"

namespace velora::app {

namespace {

// The bar's contents are placed in the bar's own coordinates, so they start near 0 although the
// bars themselves lie at y 78 and y 704.
constexpr CGRect kTitleBackgroundFrame{{-1, 0}, {818, 48}};
constexpr CGRect kTitleLabelFrame{{344, 5}, {100, 30}};
constexpr CGRect kPageBackgroundFrame{{0, 0}, {818, 44}};
constexpr CGRect kFrontFrame{{290, 12}, {20, 20}};
constexpr CGRect kNextFrame{{510, 12}, {20, 20}};
constexpr CGRect kLabelBackgroundFrame{{344, 3}, {132, 38}};
// Relative to the label background, not to the bar: the label fills that 132 by 38 picture
// exactly.
constexpr CGRect kPageLabelFrame{{0, 0}, {132, 38}};
constexpr CGFloat kRecordsButtonFontSize = 14;

// The "on" picture shows only while the button is pressed; the "off" picture is the one for the
// normal state.
std::shared_ptr<UIButton> arrowButton(CGRect frame, const char* off, const char* on, bool enabled) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(frame);
    button->setBackgroundImage(UIImage::imageNamed("butDown"));
    button->setImage(UIImage::imageNamed(off));
    button->setImage(UIImage::imageNamed(on), UIControlStateHighlighted);
    button->titleLabel()->setFont(UIFont::boldSystemFontOfSize(kRecordsButtonFontSize));
    button->setEnabled(enabled);
    return button;
}

}  // namespace

void RecordsScreenParts::prepareScreen(UIViewController& screen, const std::string& title) {
    screen.view()->setFrame(kScreenFrame);
    screen.view()->setBackgroundColor(UIColor::clearColor());
    screen.setTitle(title);
}

std::shared_ptr<UITableView> RecordsScreenParts::recordList() {
    auto table = std::make_shared<UITableView>(kTableFrame, UITableViewStyle::Plain);
    // The rows bring their own lines (the side and bottom images of RecordsViewCell), so the table
    // draws none.
    table->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    table->setBackgroundColor(UIColor::clearColor());
    return table;
}

std::shared_ptr<UIImageView> RecordsScreenParts::coverPicture(UIView& view, const char* name) {
    auto picture = std::make_shared<UIImageView>(UIImage::imageNamed(name));
    picture->setFrame(kScreenFrame);
    // Stays hidden until the screen has something to say with it. Because it is added on top of
    // what the view already holds, it must be created after the list to cover it.
    picture->setHidden(true);
    view.addSubview(picture);
    return picture;
}

std::shared_ptr<UIToolbar> RecordsScreenParts::titleBar(const std::string& title) {
    auto bar = std::make_shared<UIToolbar>(kTitleBarFrame);
    auto background = std::make_shared<UIImageView>(UIImage::imageNamed("musicbar.png"));
    background->setFrame(kTitleBackgroundFrame);
    bar->addSubview(background);
    auto label = std::make_shared<UILabel>(kTitleLabelFrame);
    label->setBackgroundColor(UIColor::clearColor());
    label->setTextAlignment(UITextAlignment::Center);
    label->setTextColor(UIColor::whiteColor());
    label->setText(title);
    bar->addSubview(label);
    return bar;
}

// The caller's callbacks are moved into the button handlers and live as long as those do. A
// callback that held its screen strongly would form a cycle through the bar the screen keeps;
// pageBarOf therefore captures a weak pointer and locks it on each press.
RecordsScreenParts::PageBar RecordsScreenParts::pageBar(bool buttonsEnabled, std::weak_ptr<void> target,
                                                        std::function<void()> front, std::function<void()> next) {
    PageBar bar;
    bar.toolbar = std::make_shared<UIToolbar>(kPageBarFrame);
    bar.toolbar->setTintColor(UIColor::clearColor());
    auto background = std::make_shared<UIImageView>(UIImage::imageNamed("bgrecord.png"));
    background->setFrame(kPageBackgroundFrame);
    bar.toolbar->addSubview(background);
    bar.frontButton = arrowButton(kFrontFrame, "turnleftOff", "turnleftOn", buttonsEnabled);
    bar.frontButton->addTarget(target, [front = std::move(front)](UIControl&) { front(); });
    bar.toolbar->addSubview(bar.frontButton);
    bar.nextButton = arrowButton(kNextFrame, "turnrightOff", "turnrightOn", buttonsEnabled);
    bar.nextButton->addTarget(target, [next = std::move(next)](UIControl&) { next(); });
    bar.toolbar->addSubview(bar.nextButton);
    auto labelBackground = std::make_shared<UIImageView>(UIImage::imageNamed("bgBtn.png"));
    labelBackground->setFrame(kLabelBackgroundFrame);
    bar.pageLabel = std::make_shared<UILabel>(kPageLabelFrame);
    bar.pageLabel->setBackgroundColor(UIColor::clearColor());
    bar.pageLabel->setTextAlignment(UITextAlignment::Center);
    bar.pageLabel->setTextColor(UIColor::whiteColor());
    // The label sits inside the background picture, so moving kLabelBackgroundFrame moves the page
    // text with it.
    labelBackground->addSubview(bar.pageLabel);
    bar.toolbar->addSubview(labelBackground);
    return bar;
}

void RecordsScreenParts::checkBtnEnable(const PageBar& bar, int page, int lastPage) {
    // An empty PageBar, as a screen holds while it is off display, has no buttons either; without
    // this return the next lines would dereference null.
    if (!bar.toolbar) return;
    // With 0 or 1 pages both buttons go off, whatever the page is. On page 1 of 3 only "next" is
    // on, on page 2 both are, on page 3 only "front".
    const bool paged = lastPage > 1;
    bar.frontButton->setEnabled(paged && page != 1);
    bar.nextButton->setEnabled(paged && page != lastPage);
}

std::string RecordsScreenParts::pageText(int page, int lastPage) {
    return std::to_string(page) + "/" + std::to_string(lastPage);
}

std::shared_ptr<ProgressHUD> RecordsScreenParts::showLoading(const std::shared_ptr<UIView>& view) {
    auto hud = ProgressHUD::showLoading(view, kLoadingText);
    // Touches stay off until someone calls takeTouches(true). Removing the overlay does not do
    // that by itself, so whoever hides it must make both calls.
    FirstWindow::takeTouches(false);
    return hud;
}

// Rows count from 0, so the top row takes the even colour.
UIColor RecordsScreenParts::rowColour(int row) { return UIColorExtend::getColor(row % 2 ? "BDE7E6" : "D6EFFE"); }

std::shared_ptr<UIButton> RecordsScreenParts::textButton(CGRect frame, const char* background, const char* title) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(frame);
    button->setBackgroundImage(UIImage::imageNamed(background));
    button->setTitle(title);
    // Green applies only while the button is pressed; the normal title colour is left at the
    // button's default.
    button->setTitleColor(UIColor::greenColor(), UIControlStateHighlighted);
    button->titleLabel()->setFont(UIFont::boldSystemFontOfSize(kRecordsButtonFontSize));
    return button;
}

}  // namespace velora::app
