/*
 * Draws views into pictures and compares them with stored reference pictures, with pixels worked
 * out by hand, or with a second drawing of the same content. The helpers build shared content: a
 * screen of controls, a list controller fed with plain section data, and a table of numbered rows.
 * A test either takes a snapshot of the screen after putting views on the driver's window, or
 * renders a view's layer into a bitmap. The spinner tests and the animated square also move the
 * driver's clock, since what they draw depends on time.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/ControlAppearance.h"
#include "platform/ui/ScreenSnapshot.h"
#include "platform/ui/controls/UIActivityIndicatorView.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/controls/UIPageControl.h"
#include "platform/ui/controls/UIProgressView.h"
#include "platform/ui/controls/UISlider.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/controllers/UIPopoverController.h"
#include "platform/ui/controllers/UISplitViewController.h"
#include "platform/ui/controls/UISwitch.h"
#include "platform/ui/controllers/UITableViewController.h"
#include "platform/ui/text/UITextField.h"
#include "platform/ui/text/UITextView.h"
#include "platform/ui/ViewRenderer.h"
#include "platform/ui/testing/UIDriver.h"
#include "support/graphics/ReferenceImage.h"
#include "support/graphics/TestPictures.h"

using namespace velora::platform::ui;
using namespace velora::platform::ui::testing;
using velora::testsupport::ReferenceImage;
using velora::testsupport::Rgba;
using velora::testsupport::TestPictures;

namespace {

// Antialiased edges and text may differ by a step or two between builds.
constexpr int kTolerance = 3;

void expectPicture(const Image& rendered, const char* reference) {
    ReferenceImage::expectMatches(rendered, ReferenceImage::beside("platform/ui", reference), kTolerance);
}

// A 21-point button picture with 10-point caps: a rounded, bordered
// gradient, as the application's button pictures are.
UIImageRef buttonBackground(const Color& top, const Color& bottom) {
    // At scale 1 a point is a pixel, so the picture is 21 pixels each way. The picture has to be
    // taken before the context is ended, and the context reference must not be used after that.
    UIGraphicsBeginImageContextWithOptions({21, 21}, false, 1);
    GraphicsContext& context = *UIGraphicsGetCurrentContext();
    ControlAppearance::fillRoundedRectGradient(context, {{0, 0}, {21, 21}}, 8, top, bottom);
    ControlAppearance::strokeRoundedRect(context, {{0, 0}, {21, 21}}, 8, Color::rgb(0.1, 0.2, 0.4));
    UIImageRef image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    // Caps of 10 on the left and the top leave 21 - 10 - 10 = 1 pixel column and row in the middle
    // to stretch. The corner radius of 8 fits inside the caps, so the curves are not distorted.
    return image->stretchableImageWithLeftCapWidth(10, 10);
}

std::shared_ptr<UILabel> label(CGRect frame, const std::string& text) {
    auto view = std::make_shared<UILabel>(frame);
    view->setText(text);
    // With a clear background, whatever lies behind the label shows between its letters. Callers
    // that want a filled label set another colour afterwards.
    view->setBackgroundColor(UIColor::clearColor());
    return view;
}

std::shared_ptr<UIButton> roundedButton(CGRect frame, const std::string& title) {
    auto button = UIButton::buttonWithType(UIButtonType::RoundedRect);
    button->setFrame(frame);
    button->setTitle(title);
    return button;
}

// Every kind of control the screens use, in each state worth seeing.
std::shared_ptr<UIView> controlsScreen() {
    auto screen = std::make_shared<UIView>(CGRect{{0, 0}, {1024, 768}});
    screen->setBackgroundColor(UIColor::colorWithRed(0.93, 0.94, 0.96, 1));

    // This label has to stay the first subview: RenderInContextDrawsASubtreeAsTheScreenShowsIt
    // picks it by index 0 and compares its pixels with the screen.
    screen->addSubview(label({{40, 30}, {400, 30}}, "控件一览 Controls"));
    auto bold = label({{40, 70}, {300, 24}}, "粗体居中 Bold, centred");
    bold->setFont(UIFont::boldSystemFontOfSize(16));
    bold->setTextAlignment(UITextAlignment::Center);
    bold->setBackgroundColor(UIColor::whiteColor());
    screen->addSubview(bold);
    // The name is far too long for 180 points, so the cut in the middle must show while the
    // extension at the end stays readable.
    auto truncated = label({{40, 104}, {180, 22}}, "一个很长很长的文件名称_final_version.docx");
    truncated->setLineBreakMode(UILineBreakMode::MiddleTruncation);
    screen->addSubview(truncated);
    auto shadowed = label({{40, 134}, {300, 24}}, "白字阴影 White with a shadow");
    shadowed->setTextColor(UIColor::whiteColor());
    shadowed->setShadowColor(UIColor::blackColor());
    shadowed->setShadowOffset({1, 1});
    shadowed->setBackgroundColor(UIColor::colorWithRed(0.3, 0.5, 0.7, 1));
    screen->addSubview(shadowed);
    // Zero lines means no limit, so the height of 60 decides how much of the text fits.
    auto wrapped = label({{40, 168}, {300, 60}},
                         "多行文字会在宽度处换行，超出的部分以省略号结束。Several lines wrap at the width.");
    wrapped->setNumberOfLines(0);
    wrapped->setFont(UIFont::systemFontOfSize(14));
    screen->addSubview(wrapped);
    // The text may shrink to fit 150 points, but not below a font size of 10.
    auto shrunk = label({{40, 236}, {150, 24}}, "Shrinks to fit its width");
    shrunk->setAdjustsFontSizeToFitWidth(true);
    shrunk->setMinimumFontSize(10);
    screen->addSubview(shrunk);

    // The order matches the checks on i in both loops: 0 normal, 1 highlighted, 2 selected, 3
    // disabled. Buttons are 100 wide and start 110 apart, at 40, 150, 260 and 370, which leaves
    // gaps of 10.
    const char* titles[] = {"正常", "按下", "选中", "禁用"};
    for (int i = 0; i < 4; ++i) {
        auto button = roundedButton({{40 + i * 110.0, 660}, {100, 40}}, titles[i]);
        if (i == 1) button->setHighlighted(true);
        if (i == 2) button->setSelected(true);
        if (i == 3) button->setEnabled(false);
        screen->addSubview(button);
    }
    // One picture serves all four custom buttons and the image view further down, so differences
    // between the buttons come from how each state is drawn.
    const UIImageRef blue = buttonBackground(Color::rgb(0.45, 0.65, 0.95), Color::rgb(0.15, 0.35, 0.75));
    for (int i = 0; i < 4; ++i) {
        auto button = UIButton::buttonWithType(UIButtonType::Custom);
        button->setFrame({{40 + i * 110.0, 710}, {100, 40}});
        button->setBackgroundImage(blue);
        button->setTitle(titles[i]);
        // The grey title is given for the disabled state alone, so among these four it concerns
        // the last button.
        button->setTitleColor(UIColor::colorWithWhite(0.8, 1), UIControlStateDisabled);
        if (i == 1) button->setHighlighted(true);
        if (i == 2) button->setSelected(true);
        if (i == 3) button->setEnabled(false);
        screen->addSubview(button);
    }

    auto empty = std::make_shared<UITextField>(CGRect{{40, 390}, {300, 31}});
    empty->setBorderStyle(UITextBorderStyle::RoundedRect);
    empty->setPlaceholder("手机号");
    screen->addSubview(empty);
    auto filled = std::make_shared<UITextField>(CGRect{{40, 430}, {300, 31}});
    filled->setBorderStyle(UITextBorderStyle::RoundedRect);
    filled->setText("13800138000");
    filled->setClearButtonMode(UITextFieldViewMode::Always);
    screen->addSubview(filled);
    auto secure = std::make_shared<UITextField>(CGRect{{40, 470}, {300, 31}});
    secure->setBorderStyle(UITextBorderStyle::Line);
    secure->setSecureTextEntry(true);
    secure->setText("s3cret");
    screen->addSubview(secure);

    auto off = std::make_shared<UISwitch>(CGRect{{40, 520}, {}});
    screen->addSubview(off);
    auto on = std::make_shared<UISwitch>(CGRect{{140, 520}, {}});
    on->setOn(true);
    screen->addSubview(on);
    auto slider = std::make_shared<UISlider>(CGRect{{40, 565}, {300, 23}});
    slider->setValue(0.3f);
    screen->addSubview(slider);
    auto progress = std::make_shared<UIProgressView>(CGRect{{40, 605}, {300, 9}});
    progress->setProgress(0.6f);
    screen->addSubview(progress);
    auto bar = std::make_shared<UIProgressView>(UIProgressViewStyle::Bar);
    bar->setFrame({{40, 625}, {300, 9}});
    bar->setProgress(0.25f);
    screen->addSubview(bar);
    // Stopping a spinner hides it, as a later test checks, so this one is left running to have
    // something to draw.
    auto spinner = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::Gray);
    spinner->setCenter({400, 540});
    spinner->startAnimating();
    screen->addSubview(spinner);
    auto pages = std::make_shared<UIPageControl>(CGRect{{380, 600}, {120, 20}});
    pages->setBackgroundColor(UIColor::darkGrayColor());
    // Pages count from zero: page 1 of 5 marks the second dot.
    pages->setNumberOfPages(5);
    pages->setCurrentPage(1);
    screen->addSubview(pages);

    auto text = std::make_shared<UITextView>(CGRect{{560, 30}, {420, 120}});
    text->setText("文本视图 A text view wraps its text at words, inside a margin, over as many lines as it needs.");
    text->setFont(UIFont::systemFontOfSize(16));
    text->layer().setBorderWidth(1);
    text->layer().setBorderColor(UIColor::grayColor());
    text->layer().setCornerRadius(8);
    screen->addSubview(text);

    auto card = std::make_shared<UIView>(CGRect{{560, 170}, {200, 120}});
    card->setBackgroundColor(UIColor::colorWithRed(1, 0.85, 0.4, 1));
    card->layer().setCornerRadius(12);
    card->setClipsToBounds(true);
    // The label reaches 300 by 160 inside a card of 200 by 120, so 100 points on the right and 40
    // at the bottom must be cut off. It also covers the card's lower right corner, where the
    // clipping has to follow the radius of 12.
    auto overflowing = label({{100, 60}, {200, 100}}, "clipped");
    overflowing->setBackgroundColor(UIColor::colorWithRed(0.2, 0.6, 0.3, 1));
    card->addSubview(overflowing);
    screen->addSubview(card);
    auto faded = std::make_shared<UIView>(CGRect{{780, 170}, {120, 120}});
    faded->setBackgroundColor(UIColor::redColor());
    faded->setAlpha(0.5);
    // The label sets no alpha of its own; its fading has to come from the parent, whose alpha
    // covers the whole subtree.
    faded->addSubview(label({{10, 40}, {100, 40}}, "alpha 0.5"));
    screen->addSubview(faded);
    auto turned = label({{800, 460}, {160, 40}}, "旋转 Turned");
    turned->setTextAlignment(UITextAlignment::Center);
    turned->setBackgroundColor(UIColor::colorWithRed(0.7, 0.85, 1, 1));
    // The angle is in radians, about 17 degrees. The frame was given at construction, before the
    // transform: once a view is turned, its frame no longer describes its own size.
    turned->setTransform(CGAffineTransform::makeRotation(-0.3));
    screen->addSubview(turned);
    auto picture = std::make_shared<UIImageView>(CGRect{{800, 320}, {160, 90}});
    picture->setImage(blue);
    picture->setContentMode(UIViewContentMode::ScaleToFill);
    screen->addSubview(picture);
    return screen;
}

// The constructor is not explicit and has defaults, so tables of rows can be written as nested
// braces: a text alone, a text with a detail, and so on up to the switch.
struct Row {
    Row(std::string text, std::string detail = "",
        UITableViewCellAccessoryType accessory = UITableViewCellAccessoryType::None, bool toggle = false)
        : text(std::move(text)), detail(std::move(detail)), accessory(accessory), toggle(toggle) {}
    std::string text;
    std::string detail;
    UITableViewCellAccessoryType accessory;
    bool toggle;
};

// An aggregate filled in the order header, footer, rows. std::nullopt means the section has no
// such title, which is not the same as an empty one.
struct Section {
    std::optional<std::string> header;
    std::optional<std::string> footer;
    std::vector<Row> rows;
};

// A list screen as the application writes them: rows with a detail text
// (value 1 cells), an accessory or a switch, in titled sections.
class ListScreen : public UITableViewController {
public:
    std::vector<Section> sections;
    // The table asks for this through the delegate method below, so a test that wants another
    // style sets it before it turns editing on.
    UITableViewCellEditingStyle editingStyle = UITableViewCellEditingStyleDelete;

    ListScreen(std::string title, UITableViewStyle style, std::vector<Section> content)
        : UITableViewController(style), sections(std::move(content)) {
        setTitle(std::move(title));
    }
    int numberOfSectionsInTableView(UITableView&) override { return static_cast<int>(sections.size()); }
    // The index is not checked. It relies on the table asking for sections below the count given
    // above; with an empty list, as for the home screen, there is no valid index at all.
    int tableViewNumberOfRowsInSection(UITableView&, int section) override {
        return static_cast<int>(sections[static_cast<std::size_t>(section)].rows.size());
    }
    std::optional<std::string> tableViewTitleForHeaderInSection(UITableView&, int section) override {
        return sections[static_cast<std::size_t>(section)].header;
    }
    std::optional<std::string> tableViewTitleForFooterInSection(UITableView&, int section) override {
        return sections[static_cast<std::size_t>(section)].footer;
    }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& table,
                                                                    const NSIndexPath& path) override {
        // A reused cell still carries the settings of the row it showed before. For that reason
        // the text, the detail, the accessory type and the accessory view are each written every
        // time, even when the row has nothing to put there.
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Value1, "row");
        const Row& row = sections[static_cast<std::size_t>(path.section())].rows[static_cast<std::size_t>(path.row())];
        cell->textLabel()->setText(row.text);
        cell->detailTextLabel()->setText(row.detail);
        cell->setAccessoryType(row.accessory);
        std::shared_ptr<UISwitch> toggle;
        if (row.toggle) {
            toggle = std::make_shared<UISwitch>();
            toggle->setOn(true);
        }
        // For a row without a switch the pointer is null, which takes away a switch left by an
        // earlier row. Setting it only for rows that have one would let switches turn up in the
        // wrong rows after reuse.
        cell->setAccessoryView(toggle);
        return cell;
    }
    UITableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(UITableView&, const NSIndexPath&) override {
        return editingStyle;
    }
};

// Two tests show this list, so a change to its rows alters both of their reference pictures. The
// six rows also match the count written in the navigation test's toolbar. The last name is long on
// purpose, to meet the detail text beside it.
std::shared_ptr<ListScreen> documentsScreen() {
    using Accessory = UITableViewCellAccessoryType;
    return std::make_shared<ListScreen>(
        "我的文档", UITableViewStyle::Plain,
        std::vector<Section>{
            {"文件夹", std::nullopt,
             {{"照片", "128 项", Accessory::DisclosureIndicator},
              {"工作资料", "12 项", Accessory::DisclosureIndicator},
              {"共享", "", Accessory::DetailDisclosureButton}}},
            {"文件", std::nullopt,
             {{"年度报告.doc", "2.1 MB", Accessory::Checkmark},
              {"预算.xls", "860 KB"},
              {"一个名字很长很长很长很长很长很长很长很长的文件.pdf", "12 MB"}}},
        });
}

// The target is empty and the action null: these items are there to be drawn and do nothing when
// pressed.
std::shared_ptr<UIBarButtonItem> titledItem(const std::string& title, UIBarButtonItemStyle style) {
    return std::make_shared<UIBarButtonItem>(title, style, std::weak_ptr<void>(), nullptr);
}

// Rows of one height with no titles, enough to scroll.
class NumberedRows : public UITableViewDataSource {
public:
    // The number of sections is not overridden, so the table's default applies. Forty rows are
    // enough for the test to scroll ten rows down and still fill the view.
    int tableViewNumberOfRowsInSection(UITableView&, int) override { return 40; }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& table,
                                                                    const NSIndexPath& path) override {
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "row");
        // Each row carries its own number, so a row drawn at the wrong place differs in its
        // pixels.
        cell->textLabel()->setText("第 " + std::to_string(path.row()) + " 行");
        return cell;
    }
};

// Works on a view that is in no window, since it renders the layer directly. The bitmap is as
// large as the view's bounds, so nothing around the view gets into the picture.
Image rendered(const UIView& view) {
    auto bitmap = BitmapContext::create(view.bounds().size, true);
    view.layer().renderInContext(bitmap->context());
    return *bitmap->image();
}

}  // namespace

// A navigation screen: the bar with its title, a back button and a right
// item over a plain table with section headers, a selected row, accessories
// of each kind, and a toolbar with bordered, plain and done items.
TEST(ViewRendererTest, NavigationScreenDrawsItsBarsTableAndAccessories) {
    UIDriver driver;
    // The root screen is empty because it is never seen; its title is what the back button of the
    // pushed screen shows.
    auto home = std::make_shared<ListScreen>("云存储", UITableViewStyle::Plain, std::vector<Section>{});
    auto navigation = std::make_shared<UINavigationController>(home);
    auto documents = documentsScreen();
    documents->navigationItem().setRightBarButtonItem(titledItem("编辑", UIBarButtonItemStyle::Bordered));
    // The two flexible spaces share the free width, which pushes the first item to the left edge
    // and the last to the right, with the count between them.
    documents->setToolbarItems({titledItem("上传", UIBarButtonItemStyle::Bordered),
                                std::make_shared<UIBarButtonItem>(UIBarButtonSystemItem::FlexibleSpace,
                                                                  std::weak_ptr<void>(), nullptr),
                                titledItem("共 6 项", UIBarButtonItemStyle::Plain),
                                std::make_shared<UIBarButtonItem>(UIBarButtonSystemItem::FlexibleSpace,
                                                                  std::weak_ptr<void>(), nullptr),
                                std::make_shared<UIBarButtonItem>(UIBarButtonSystemItem::Done, std::weak_ptr<void>(),
                                                                  nullptr)});
    // Pushed without animation, so the snapshot below does not catch a transition half way.
    navigation->pushViewController(documents, false);
    navigation->setToolbarHidden(false);
    driver.keyWindow()->setRootViewController(navigation);
    // The row comes first and the section second: this is the second row of the first section.
    documents->tableView()->selectRowAtIndexPath(NSIndexPath(1, 0), false, UITableViewScrollPosition::None);
    // Checked before the picture, so a wrong title fails with a readable text and not merely as
    // differing pixels.
    ASSERT_EQ(navigation->navigationBar()->backButton()->currentTitle(), "云存储");
    expectPicture(*ScreenSnapshot::image(), "render-navigation-table.png");
}

// A grouped settings table in a popover pointing at a row of a split
// view's master list; the detail side has a black translucent toolbar.
TEST(ViewRendererTest, GroupedTableInAPopoverOverASplitView) {
    UIDriver driver;
    using Accessory = UITableViewCellAccessoryType;
    auto master = std::make_shared<ListScreen>(
        "云存储", UITableViewStyle::Plain,
        std::vector<Section>{{std::nullopt, std::nullopt, {{"文档"}, {"传输管理"}, {"设置"}}}});
    auto detail = documentsScreen();
    detail->setToolbarItems({titledItem("全选", UIBarButtonItemStyle::Bordered),
                             titledItem("删除", UIBarButtonItemStyle::Done)});
    // Each side has a navigation controller of its own. The toolbar made visible here takes its
    // items from the detail screen, and the bar style affects this side alone.
    auto detailNavigation = std::make_shared<UINavigationController>(detail);
    detailNavigation->toolbar()->setBarStyle(UIBarStyle::BlackTranslucent);
    detailNavigation->setToolbarHidden(false);
    auto split = std::make_shared<UISplitViewController>();
    split->setViewControllers({std::make_shared<UINavigationController>(master), detailNavigation});
    split->setMasterColumnWidth(207);
    driver.keyWindow()->setRootViewController(split);
    // The popover is anchored to the rectangle of a master row, so the table has to have its final
    // place and size before that rectangle is asked for.
    driver.keyWindow()->layoutIfNeeded();

    auto settings = std::make_shared<ListScreen>(
        "设置", UITableViewStyle::Grouped,
        std::vector<Section>{
            {"账户", std::nullopt, {{"手机号", "138****8000"}, {"存储空间", "2.3 GB / 10 GB", Accessory::DisclosureIndicator}}},
            {"同步", "照片只在连接 Wi-Fi 时上传", {{"自动上传照片", "", Accessory::None, true}, {"通讯录", "", Accessory::Checkmark}, {"短信"}}},
        });
    auto popover = std::make_shared<UIPopoverController>(std::make_shared<UINavigationController>(settings));
    popover->setPopoverContentSize({400, 430});
    // The anchor is the third master row. An arrow pointing left puts the popover on the right of
    // that row, over the detail side.
    popover->presentPopoverFromRect(master->tableView()->rectForRowAtIndexPath({2, 0}), *master->tableView(),
                                    UIPopoverArrowDirectionLeft, false);
    // Third row of the second section, the last one in the table. It has neither a detail nor an
    // accessory, so the selection is seen on a bare row.
    settings->tableView()->selectRowAtIndexPath(NSIndexPath(2, 1), false, UITableViewScrollPosition::None);
    expectPicture(*ScreenSnapshot::image(), "render-popover-grouped.png");
}

// Rows being edited show their controls: delete and insert discs, and
// multi-selection marks, filled where a row is selected.
TEST(ViewRendererTest, EditingRowsShowTheirControls) {
    UIDriver driver;
    auto canvas = std::make_shared<UIView>(CGRect{{0, 0}, {640, 160}});
    canvas->setBackgroundColor(UIColor::whiteColor());
    const UITableViewCellEditingStyle styles[] = {UITableViewCellEditingStyleDelete, UITableViewCellEditingStyleInsert,
                                                  UITableViewCellEditingStyleMultiSelect};
    std::vector<std::shared_ptr<ListScreen>> screens;
    // The panels are 210 wide and start at 0, 214 and 428, so the last ends at 638, inside the
    // canvas of 640, with gaps of 4 between them.
    for (int index = 0; index < 3; ++index) {
        auto screen = std::make_shared<ListScreen>(
            "", UITableViewStyle::Plain,
            std::vector<Section>{{std::nullopt, std::nullopt, {{"照片", "128 项"}, {"工作资料"}, {"共享"}}}});
        // Set before editing is switched on, because the table gets the style from the controller
        // when it lays out its editing rows.
        screen->editingStyle = styles[index];
        screen->view()->setFrame({{index * 214.0, 0}, {210, 160}});
        canvas->addSubview(screen->view());
        screen->tableView()->setAllowsMultipleSelectionDuringEditing(true);
        screen->tableView()->setEditing(true);
        // The canvas holds just the views. This list keeps the controllers that supply their rows
        // alive until the end of the test.
        screens.push_back(screen);
    }
    driver.show(canvas);
    // The rows have to be laid out before one can be tapped.
    screens[2]->tableView()->layoutIfNeeded();
    // While this table is being edited, the tap marks the row. The other two rows stay unmarked,
    // so the picture holds both forms of the mark.
    driver.tapRow(*screens[2]->tableView(), {1, 0});
    ASSERT_EQ(screens[2]->tableView()->indexPathsForSelectedRows(), std::vector<NSIndexPath>{NSIndexPath(1, 0)});
    expectPicture(rendered(*canvas), "render-editing-rows.png");
}

// What a scrolled table shows is the part of its rows at its offset, as a
// taller table shows them.
TEST(ViewRendererTest, ScrolledTableDrawsTheRowsAtItsOffset) {
    UIDriver driver;
    auto rows = std::make_shared<NumberedRows>();
    // The tall table must reach past the scrolled one's last line, as the loop reads it at top +
    // y. At 1000 points this holds for rows up to 69 high: 10 × 69 + 7 + 300 = 997.
    auto tall = std::make_shared<UITableView>(CGRect{{0, 0}, {200, 1000}});
    tall->setDataSource(rows);
    auto scrolled = std::make_shared<UITableView>(CGRect{{0, 0}, {200, 300}});
    scrolled->setDataSource(rows);
    // The extra 7 points cut the first visible row, so the offset has to be right to the pixel and
    // not just to the row.
    scrolled->setContentOffset({0, 10 * UITableView::kDefaultRowHeight + 7});
    const Image whole = rendered(*tall);
    const Image shown = rendered(*scrolled);
    ASSERT_EQ(scrolled->indexPathsForVisibleRows().front(), NSIndexPath(10, 0));
    const int top = static_cast<int>(scrolled->contentOffset().y);
    for (int y = 0; y < shown.pixelHeight(); ++y) {
        for (int x = 0; x < shown.pixelWidth(); ++x) {
            // An assertion stops at the first differing pixel; otherwise a shifted table could
            // report up to 200 × 300 = 60,000 failures.
            ASSERT_EQ(TestPictures::pixelAt(shown, x, y), TestPictures::pixelAt(whole, x, top + y))
                << "at " << x << ", " << y;
        }
    }
}

TEST(ViewRendererTest, ControlsDrawAsAPersonSeesThem) {
    UIDriver driver;
    driver.show(controlsScreen());
    // The delegate is empty, as nobody answers the alert; it lies over the controls so that the
    // picture also shows how the screen behind it looks.
    auto alert = std::make_shared<UIAlertView>("删除文件", "确定要删除选中的 3 个文件吗？",
                                               std::weak_ptr<UIAlertViewDelegate>(), "取消",
                                               std::vector<std::string>{"删除"});
    alert->show();
    expectPicture(*ScreenSnapshot::image(), "render-controls.png");
}

TEST(ViewRendererTest, AlertWithFieldsAndThreeButtonsStacksItsButtons) {
    UIDriver driver;
    driver.show(controlsScreen());
    auto alert = std::make_shared<UIAlertView>("登录", "请输入用户名和密码", std::weak_ptr<UIAlertViewDelegate>(),
                                               "取消", std::vector<std::string>{"登录", "注册"});
    // The style is set before the alert is shown, and it provides the text field that is typed
    // into below.
    alert->setAlertViewStyle(UIAlertViewStyle::LoginAndPasswordInput);
    alert->show();
    driver.typeInto(*alert->textFieldAtIndex(0), "13800138000");
    // Asks for the button under the middle of button 2's own rectangle, so the drawn geometry and
    // the hit test must agree.
    EXPECT_EQ(alert->buttonIndexAtPoint({CGRectGetMidX(alert->buttonRectAtIndex(2)), CGRectGetMidY(alert->buttonRectAtIndex(2))}), 2);
    // The y axis runs downwards: button 1 lies lower than button 0, which would not hold if they
    // stood side by side.
    EXPECT_GT(alert->buttonRectAtIndex(1).origin.y, alert->buttonRectAtIndex(0).origin.y);
    expectPicture(*ScreenSnapshot::image(), "render-login-alert.png");
}

TEST(ViewRendererTest, StretchableBackgroundKeepsItsCapsAtEverySize) {
    UIDriver driver;
    const UIImageRef background = buttonBackground(Color::rgb(0.95, 0.95, 0.95), Color::rgb(0.75, 0.75, 0.78));
    // The first size is the picture's own, where nothing is stretched; the others stretch it
    // further in both directions.
    const CGSize sizes[] = {{21, 21}, {44, 30}, {120, 44}, {300, 60}};
    auto canvas = std::make_shared<UIView>(CGRect{{0, 0}, {320, 200}});
    canvas->setBackgroundColor(UIColor::whiteColor());
    CGFloat top = 4;
    for (const CGSize& size : sizes) {
        auto button = UIButton::buttonWithType(UIButtonType::Custom);
        button->setFrame({{4, top}, size});
        button->setBackgroundImage(background);
        button->setTitle("确定");
        button->setTitleColor(UIColor::blackColor());
        canvas->addSubview(button);
        // The tops come to 4, 31, 67 and 117, and the last button ends at 177, within the canvas
        // height of 200.
        top += size.height + 6;
    }
    UIGraphicsBeginImageContextWithOptions(canvas->bounds().size, true, 1);
    canvas->layer().renderInContext(*UIGraphicsGetCurrentContext());
    UIImageRef picture = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    ASSERT_NE(picture, nullptr);

    // The corners keep their size: the same pixels at the top left of a
    // middle-sized and the largest button (the smaller ones' titles overlap
    // their corners).
    const Image& pixels = picture->CGImage();
    // Repeats the layout above by hand, 4 + 21 + 6 + 30 + 6 = 67 for the third button and 67 + 44
    // + 6 = 117 for the fourth. A change to the sizes, the first top or the gap has to be made
    // here too.
    const int middleTop = 4 + 21 + 6 + 30 + 6;
    const int largestTop = middleTop + 44 + 6;
    // Ten by ten pixels is exactly the corner covered by the left and top caps.
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            EXPECT_EQ(TestPictures::pixelAt(pixels, 4 + x, middleTop + y),
                      TestPictures::pixelAt(pixels, 4 + x, largestTop + y))
                << "at " << x << ", " << y;
        }
    }
    expectPicture(pixels, "render-nine-slice.png");
}

TEST(ViewRendererTest, RenderInContextDrawsASubtreeAsTheScreenShowsIt) {
    UIDriver driver;
    auto screen = controlsScreen();
    driver.show(screen);
    const std::shared_ptr<UIView> card = screen->subviews()[0];  // the title label
    const CGRect frame = card->frame();
    const auto shown = ScreenSnapshot::image();
    ASSERT_TRUE(shown);

    UIGraphicsBeginImageContextWithOptions(frame.size, true, 1);
    GraphicsContext& context = *UIGraphicsGetCurrentContext();
    // What lies under the label on the screen, then the label itself.
    context.setFillColor(screen->backgroundColor()->CGColor());
    // The label's own background is clear. Without this fill its smoothed letter edges would blend
    // with another colour than on the screen, and the comparison would fail.
    context.fillRect({{0, 0}, frame.size});
    card->layer().renderInContext(context);
    UIImageRef rendered = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    ASSERT_NE(rendered, nullptr);
    ASSERT_EQ(rendered->CGImage().pixelWidth(), static_cast<int>(frame.size.width));

    int inked = 0;
    for (int y = 0; y < rendered->CGImage().pixelHeight(); ++y) {
        for (int x = 0; x < rendered->CGImage().pixelWidth(); ++x) {
            // The label's frame is in the screen view's coordinates. Adding its origin gives the
            // place in the snapshot, because the screen view starts at the window's corner and a
            // point is a pixel.
            const Rgba expected = TestPictures::pixelAt(*shown, static_cast<int>(frame.origin.x) + x,
                                                        static_cast<int>(frame.origin.y) + y);
            const Rgba got = TestPictures::pixelAt(rendered->CGImage(), x, y);
            ASSERT_TRUE(TestPictures::near(got, expected, 1)) << "at " << x << ", " << y << ": " << got;
            // The background's red is 0.93 × 255, about 237, so a value under 128 can come from
            // the dark text alone. The count guards against two pictures that agree because both
            // are empty.
            if (got.r < 128) ++inked;
        }
    }
    EXPECT_GT(inked, 50) << "the label's text was drawn";
}

// Black squares on white, one hidden and one with alpha 0, take a half of the picture each. The
// pixels read at x = 10 and x = 30 are their middles, so either square would show as black if it
// were drawn.
TEST(ViewRendererTest, HiddenAndTransparentViewsDrawNothing) {
    UIDriver driver;
    auto root = std::make_shared<UIView>(CGRect{{0, 0}, {40, 20}});
    root->setBackgroundColor(UIColor::whiteColor());
    auto hidden = std::make_shared<UIView>(CGRect{{0, 0}, {20, 20}});
    hidden->setBackgroundColor(UIColor::blackColor());
    hidden->setHidden(true);
    auto transparent = std::make_shared<UIView>(CGRect{{20, 0}, {20, 20}});
    transparent->setBackgroundColor(UIColor::blackColor());
    transparent->setAlpha(0);
    root->addSubview(hidden);
    root->addSubview(transparent);
    auto bitmap = BitmapContext::create({40, 20}, true);
    root->layer().renderInContext(bitmap->context());
    const Image picture = *bitmap->image();
    EXPECT_EQ(TestPictures::pixelAt(picture, 10, 10), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(TestPictures::pixelAt(picture, 30, 10), (Rgba{255, 255, 255, 255}));
}

TEST(ViewRendererTest, PatternBackgroundsTileTheirPicture) {
    UIDriver driver;
    // One red and one blue pixel side by side, so even columns must be red and odd ones blue
    // wherever the tile repeats.
    const Image checker = TestPictures::make(2, 1, [](int x, int) { return x == 0 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255}; });
    const UIImageRef tile = std::make_shared<const UIImage>(checker);
    auto view = std::make_shared<UIView>(CGRect{{0, 0}, {6, 2}});
    view->setBackgroundColor(UIColor::colorWithPatternImage(tile));
    EXPECT_EQ(view->backgroundColor(), UIColor::colorWithPatternImage(tile));
    EXPECT_NE(view->backgroundColor(), UIColor::redColor());
    auto bitmap = BitmapContext::create({6, 2}, true);
    view->layer().renderInContext(bitmap->context());
    const Image picture = *bitmap->image();
    for (int x = 0; x < 6; ++x) {
        // Reads the second row although the tile is one pixel high, so repeating downwards is
        // covered as well as the three repeats across.
        EXPECT_EQ(TestPictures::pixelAt(picture, x, 1), x % 2 == 0 ? (Rgba{255, 0, 0, 255}) : (Rgba{0, 0, 255, 255}));
    }
}

TEST(ViewRendererTest, DrawsAnAnimatedViewWhereItShowsOnTheClock) {
    UIDriver driver;
    auto root = std::make_shared<UIView>(CGRect{{0, 0}, {300, 20}});
    root->setBackgroundColor(UIColor::whiteColor());
    auto square = std::make_shared<UIView>(CGRect{{0, 0}, {20, 20}});
    square->setBackgroundColor(UIColor::blackColor());
    root->addSubview(square);
    driver.show(root);
    UIView::animateWithDuration(1.0, 0, UIViewAnimationOptionCurveLinear, [&] {
        square->setFrame({{200, 0}, {20, 20}});
        square->setAlpha(0.5);
    });
    driver.advance(0.5);
    const Image halfway = *ScreenSnapshot::image();
    // Half way, the square covers x from 100 to 120. The three points read are the middles of
    // where it started, where it is now and where it will end.
    EXPECT_EQ(TestPictures::pixelAt(halfway, 10, 10), (Rgba{255, 255, 255, 255})) << "gone from the start";
    // The alpha has gone half way from 1 to 0.5, to 0.75. Black at 0.75 over white leaves 0.25 ×
    // 255, about 64; at the end, alpha 0.5 gives about 128.
    EXPECT_TRUE(TestPictures::near(TestPictures::pixelAt(halfway, 110, 10), (Rgba{64, 64, 64, 255}), 2))
        << "half way across, a quarter faded: " << TestPictures::pixelAt(halfway, 110, 10);
    EXPECT_EQ(TestPictures::pixelAt(halfway, 210, 10), (Rgba{255, 255, 255, 255})) << "not yet at the end";
    driver.advance(0.5);
    EXPECT_TRUE(TestPictures::near(TestPictures::pixelAt(*ScreenSnapshot::image(), 210, 10), (Rgba{128, 128, 128, 255}), 2));
}

TEST(ViewRendererTest, ASpinnerTurnsTwelveStepsASecondAndAsksToBeDrawnAtEach) {
    UIDriver driver;
    auto spinner = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::Gray);
    driver.show(spinner);
    spinner->startAnimating();
    EXPECT_EQ(spinner->leadingSpoke(), 0);
    // Draws the spinner once, which clears the need left by showing and starting it. The need seen
    // further down must then come from a step.
    spinner->displayIfNeeded();
    driver.advance(0.05);
    EXPECT_FALSE(spinner->needsDisplay()) << "no step yet";
    // A step takes 1/12 s, about 0.083 s: at 0.05 s none is due, at 0.1 s one is.
    driver.advance(0.05);
    EXPECT_EQ(spinner->leadingSpoke(), 1);
    EXPECT_TRUE(spinner->needsDisplay());
    driver.advance(1.15);
    // The clock stands at 0.1 + 1.15 = 1.25 s, which is 1.25 × 12 = 15 steps. The spokes count
    // round from 0 to 11, so 15 comes out as 3.
    EXPECT_EQ(spinner->leadingSpoke(), 3) << "15 steps: a turn and a quarter";
    spinner->stopAnimating();
    EXPECT_EQ(spinner->leadingSpoke(), 0);
    EXPECT_TRUE(spinner->isHidden());
}

// Only a drawing asks for the next step: hidden with its panel, a spinner
// wakes the loop for the step already asked for and then not again until
// it is drawn once more.
TEST(ViewRendererTest, ASpinnerThatIsNotDrawnKeepsNoTimer) {
    UIDriver driver;
    auto panel = std::make_shared<UIView>(CGRect{{0, 0}, {60, 60}});
    auto spinner = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::Gray);
    panel->addSubview(spinner);
    driver.show(panel);
    spinner->startAnimating();
    auto canvas = BitmapContext::create({60, 60}, true);
    // A second of a window's frames: the screen drawn sixty times.
    const auto stepsInASecondOfFrames = [&] {
        // The run loop keeps a running total, so the timers of this second are the difference.
        // Every timer on the main loop counts, which is why nothing else that ticks should be on
        // this screen.
        const auto before = RunLoop::main().timersFired();
        for (int frame = 0; frame < 60; ++frame) {
            // Drawing comes before the clock moves, as it is the drawing that asks for the next
            // step. It starts at the window, so a hidden panel keeps the spinner from being
            // reached.
            driver.keyWindow()->layer().renderInContext(canvas->context());
            driver.advance(1.0 / 60);
        }
        return RunLoop::main().timersFired() - before;
    };
    // Twelve steps fall in a second; 11 is accepted because a step due right at the edge may land
    // in the next second.
    EXPECT_GE(stepsInASecondOfFrames(), 11u) << "drawn, it steps";
    // The panel is hidden, not the spinner, which goes on animating; what stops the timers is that
    // it is no longer drawn.
    panel->setHidden(true);
    EXPECT_LE(stepsInASecondOfFrames(), 1u) << "hidden, only the step its last drawing asked for";
    panel->setHidden(false);
    EXPECT_GE(stepsInASecondOfFrames(), 11u) << "shown again, it steps on";
}
