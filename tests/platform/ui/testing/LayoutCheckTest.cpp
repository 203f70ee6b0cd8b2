/*
 * Builds small scenes of views, shows them through a UIDriver and compares the LayoutCheck's
 * findings with those expected, for broken scenes as well as for sound ones that look suspicious.
 * Two table tests, one for size and place and one for contrast, list their scenes as Case entries
 * and hand them to expectFindings, which builds, shows and then checks each in turn. The remaining
 * tests work a driver directly, because they are about time, the wording of a finding, or when the
 * driver reports. The helper functions fix frames, fonts and colours, so that a scene's numbers
 * alone decide its result.
 */
#include "platform/ui/testing/LayoutCheck.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/text/UITextField.h"
#include "platform/ui/testing/UIDriver.h"

using namespace velora::platform::ui;
using namespace velora::platform::ui::testing;

namespace {

// The fixed 14 point font lets a scene's width be judged by eye: a Chinese character takes about
// 14 points, so eight need about 112.
std::shared_ptr<UILabel> label(CGRect frame, const std::string& text) {
    auto view = std::make_shared<UILabel>(frame);
    view->setText(text);
    view->setFont(UIFont::systemFontOfSize(14));
    return view;
}

// The font is set on the title label itself, so titles are about as wide as the text of label() at
// the same size.
std::shared_ptr<UIButton> button(CGRect frame, const std::string& title) {
    auto view = UIButton::buttonWithType(UIButtonType::RoundedRect);
    view->setFrame(frame);
    view->setTitle(title);
    view->titleLabel()->setFont(UIFont::boldSystemFontOfSize(14));
    return view;
}

// With clips false, children may stick out and still be seen; with true, this view is the ancestor
// that cuts them. No background is set, so the view itself shows nothing.
std::shared_ptr<UIView> container(CGRect frame, bool clips) {
    auto view = std::make_shared<UIView>(frame);
    view->setClipsToBounds(clips);
    return view;
}

// One row of a table test. build is a std::function, so scenes may capture colours of the test by
// reference; that holds because the cases run before the test returns.
struct Case {
    const char* name;
    // Builds the scene into the container and marks what is meant.
    std::function<void(UIView& box, LayoutCheck& check)> build;
    // The kinds found, in order; empty when the scene passes.
    std::vector<LayoutFinding::Kind> expected;
};

using Kind = LayoutFinding::Kind;

// Each scene in a white box on the screen.
void expectFindings(const std::vector<Case>& cases) {
    // Each scene gets a new driver, so views and marks of one scene cannot change the result of
    // the next.
    for (const Case& scene : cases) {
        UIDriver driver;
        auto box = container({{100, 100}, {400, 300}}, false);
        // What sticks out of a view shows on white, not on the black screen.
        box->setBackgroundColor(UIColor::whiteColor());
        // The scene is built and marked before it is shown, so a mark has to work on a view that
        // is not yet on the screen.
        scene.build(*box, driver.layoutCheck());
        driver.show(box);
        std::vector<Kind> kinds;
        // The findings are kept in a variable because they are used twice: for their kinds, and in
        // full for the message of a failure.
        const auto findings = driver.layoutCheck().findings();
        for (const auto& finding : findings) kinds.push_back(finding.kind);
        // Comparing whole vectors makes order and repeats count: two findings of one kind need two
        // entries. EXPECT rather than ASSERT lets the later scenes run after a failure.
        EXPECT_EQ(kinds, scene.expected) << scene.name << ":\n" << LayoutCheck::describe(findings);
    }
}

}  // namespace

// Frames are in the box's coordinates and the box stands at (100, 100), so add 100 to both to get
// a place on the screen. Most broken scenes have a sound neighbour that differs in one respect,
// which pins down where the check must stay silent.
TEST(LayoutCheckTest, ReportsWhatAPersonWouldSeeAsBrokenAndNothingElse) {
    const std::vector<Case> cases = {
        {"a label too short for its text",
         [](UIView& box, LayoutCheck&) { box.addSubview(label({{10, 10}, {40, 20}}, "全部暂停中的任务")); },
         {Kind::TextDoesNotFit}},
        {"a label too low for its font",
         [](UIView& box, LayoutCheck&) { box.addSubview(label({{10, 10}, {200, 8}}, "0.0KB/S")); },
         {Kind::TextDoesNotFit}},
        {"a label that fits",
         [](UIView& box, LayoutCheck&) { box.addSubview(label({{10, 10}, {200, 20}}, "传输完成")); }, {}},
        {"a label that shortens its text in the middle",
         [](UIView& box, LayoutCheck&) {
             // The text is far wider than 60 points, but a label told to truncate in the middle
             // shortens it on purpose, so that is not a finding.
             auto name = label({{10, 10}, {60, 20}}, "一个很长很长的文件名字.docx");
             name->setLineBreakMode(UILineBreakMode::MiddleTruncation);
             box.addSubview(name);
         },
         {}},
        {"a label that shrinks its font to fit",
         [](UIView& box, LayoutCheck&) {
             // Five characters need about 70 points at size 14 and have 50. At size 10 they fit,
             // which is above the minimum of 8 set below, so the shrunken text is whole.
             auto title = label({{10, 10}, {50, 20}}, "自动备份中");
             title->setAdjustsFontSizeToFitWidth(true);
             title->setMinimumFontSize(8);
             box.addSubview(title);
         },
         {}},
        {"wrapped lines that do not fit the label's height",
         [](UIView& box, LayoutCheck&) {
             // Seventeen characters at about four to a line of 60 points need five lines, while a
             // height of 20 holds one. Zero lines means no limit, so the height is what fails
             // here, not the width.
             auto text = label({{10, 10}, {60, 20}}, "这是一段需要好几行才能显示完的文字");
             text->setNumberOfLines(0);
             box.addSubview(text);
         },
         {Kind::TextDoesNotFit}},
        {"a button whose title is wider than the button",
         [](UIView& box, LayoutCheck&) { box.addSubview(button({{60, 10}, {40, 30}}, "全部清空全部清空")); },
         {Kind::TextDoesNotFit}},
        {"a text field whose placeholder is wider than its text area",
         [](UIView& box, LayoutCheck&) {
             auto field = std::make_shared<UITextField>(CGRect{{10, 10}, {60, 30}});
             field->setPlaceholder("请输入您的手机号码");
             box.addSubview(field);
         },
         {Kind::TextDoesNotFit}},
        {"a button cut by its clipping parent",
         [](UIView& box, LayoutCheck&) {
             auto bar = container({{0, 0}, {200, 40}}, true);
             // The button runs from 150 to 220 and the bar ends at 200, so its last 20 points are
             // cut.
             bar->addSubview(button({{150, 5}, {70, 30}}, "暂停"));
             box.addSubview(bar);
         },
         {Kind::CutByAncestor}},
        {"a view cut off entirely, as a panel waiting off its parent",
         [](UIView& box, LayoutCheck&) {
             auto bar = container({{0, 0}, {200, 40}}, true);
             // Starting at 250, the button has no part inside the bar's 200 points. Nothing half
             // cut is seen, so nothing is reported.
             bar->addSubview(button({{250, 5}, {70, 30}}, "暂停"));
             box.addSubview(bar);
         },
         {}},
        {"a parent marked as meant to clip",
         [](UIView& box, LayoutCheck& check) {
             auto bar = container({{0, 0}, {200, 40}}, true);
             bar->addSubview(button({{150, 5}, {70, 30}}, "暂停"));
             // The mark goes on the parent that clips, not on the button that is cut; otherwise
             // this is the scene that gave CutByAncestor above.
             check.markMeantToClip(bar);
             box.addSubview(bar);
         },
         {}},
        {"a label marked as meant to clip its text",
         [](UIView& box, LayoutCheck& check) {
             auto name = label({{10, 10}, {40, 20}}, "全部暂停中的任务");
             // On a label the same mark excuses its own text, here the text and frame that failed
             // in the first scene.
             check.markMeantToClip(name);
             box.addSubview(name);
         },
         {}},
        {"rows of a scroll view out of sight but within its content",
         [](UIView& box, LayoutCheck&) {
             auto list = std::make_shared<UIScrollView>(CGRect{{0, 0}, {200, 100}});
             list->setContentSize({200, 300});
             // Six rows of 50 points end at 300, exactly the content height. Rows below the
             // visible 100 points can be scrolled to, so they do not count as cut.
             for (int row = 0; row < 6; ++row) list->addSubview(label({{0, row * 50.0}, {200, 50}}, "行"));
             box.addSubview(list);
         },
         {}},
        {"a row of a scroll view beyond its content",
         [](UIView& box, LayoutCheck&) {
             auto list = std::make_shared<UIScrollView>(CGRect{{0, 0}, {200, 100}});
             list->setContentSize({200, 60});
             // The row spans 60 to 120, while the content ends at 60 and the list at 100. Its last
             // 20 points are cut, and no scrolling within the content brings them into view.
             list->addSubview(label({{0, 60}, {200, 60}}, "行"));
             box.addSubview(list);
         },
         {Kind::CutByAncestor}},
        {"a row whose scroll view shows it only above the screen's edge",
         [](UIView& box, LayoutCheck&) {
             auto list = std::make_shared<UIScrollView>(CGRect{{0, 500}, {200, 100}});
             list->setContentSize({200, 300});
             // On the screen the list spans 600 to 700 and the row 690 to 790. The list clips the
             // row to 690 to 700, so the row must be judged by that part and not by its full
             // frame, which would run past the screen.
             list->addSubview(label({{0, 90}, {200, 100}}, "行"));
             box.addSubview(list);
         },
         {}},
        {"a row of a scroll view that itself runs past the screen's edge",
         [](UIView& box, LayoutCheck&) {
             auto list = std::make_shared<UIScrollView>(CGRect{{0, 600}, {200, 100}});
             list->setContentSize({200, 300});
             // Here the list itself spans 700 to 800 on the screen and the row 750 to 800. Both
             // pass the lower edge, hence two findings, one for the list and one for the row.
             list->addSubview(label({{0, 50}, {200, 50}}, "行"));
             box.addSubview(list);
         },
         {Kind::CutByScreen, Kind::CutByScreen}},
        {"two overlapping buttons",
         [](UIView& box, LayoutCheck&) {
             box.addSubview(button({{10, 10}, {80, 30}}, "正在传输"));
             // The first button ends at 90 and this one starts at 80, so they share a strip 10
             // points wide.
             box.addSubview(button({{80, 10}, {80, 30}}, "传输完成"));
         },
         {Kind::OverlappingControls}},
        {"two buttons side by side",
         [](UIView& box, LayoutCheck&) {
             box.addSubview(button({{10, 10}, {80, 30}}, "正在传输"));
             // Both buttons meet at 90 without sharing any area; touching edges are not an
             // overlap.
             box.addSubview(button({{90, 10}, {80, 30}}, "传输完成"));
         },
         {}},
        {"a label at the screen's edge",
         [](UIView& box, LayoutCheck&) { box.addSubview(label({{-120, 10}, {100, 20}}, "边")); },
         {Kind::CutByScreen}},
        {"hidden and clear views, whatever they hold",
         [](UIView& box, LayoutCheck&) {
             // The text would not fit in 10 points, but a hidden view shows nothing that could
             // look broken.
             auto hidden = label({{10, 10}, {10, 20}}, "看不见的文字");
             hidden->setHidden(true);
             box.addSubview(hidden);
             auto clear = container({{0, 0}, {20, 20}}, true);
             // Alpha 0 on the parent hides its children too, so the button that it cuts at 20 is
             // not reported either.
             clear->setAlpha(0);
             clear->addSubview(button({{10, 0}, {60, 20}}, "按钮"));
             box.addSubview(clear);
             // An empty view without a background, placed from 1000 to 1300 on the screen: there
             // is nothing in it to see, so its place does not matter.
             box.addSubview(container({{900, 10}, {300, 20}}, false));
         },
         {}},
    };
    expectFindings(cases);
}

namespace {

std::shared_ptr<UIView> ground(CGRect frame, const UIColor& color) {
    auto view = std::make_shared<UIView>(frame);
    view->setBackgroundColor(color);
    return view;
}

// The clear background lets whatever lies below show through, so contrast depends on the scene and
// not on the label. The font set here replaces the 14 points of label(); frames have to leave room
// for 20 point text, or a scene would also give TextDoesNotFit.
std::shared_ptr<UILabel> clearLabel(CGRect frame, const std::string& text, const UIColor& color) {
    auto view = label(frame, text);
    view->setFont(UIFont::boldSystemFontOfSize(20));
    view->setBackgroundColor(UIColor::clearColor());
    view->setTextColor(color);
    return view;
}

// A picture of one colour, as artwork under text.
std::shared_ptr<UIImageView> picture(CGRect frame, double white) {
    // The grey is painted into a bitmap and shown as an image, so no view's background colour
    // tells what lies under the text.
    auto bitmap = BitmapContext::create(frame.size);
    bitmap->context().setFillColor(Color::white(white));
    bitmap->context().fillRect({{0, 0}, frame.size});
    auto view = std::make_shared<UIImageView>(frame);
    view->setImage(std::make_shared<const UIImage>(*bitmap->image()));
    return view;
}

// A clear view that draws a translucent dark box in its middle itself, as
// a busy overlay does.
class DrawnBox : public UIView {
public:
    using UIView::UIView;
    void drawRect(CGRect) override {
        auto* context = UIGraphicsGetCurrentContext();
        context->setFillColor(Color::white(0, 0.8));
        // The box covers the middle half of the width over the full height: from 55 to 165 in a
        // view 220 wide, from 100 to 300 in one 400 wide. Black at 0.8 turns white beneath it into
        // a grey of 0.2.
        context->fillRect({{bounds().size.width / 4, 0}, {bounds().size.width / 2, bounds().size.height}});
    }
};

}  // namespace

// Scenes in which the text fits its label but may be hard to read. The silent ones cover text that
// is partly or wholly hidden, shaded, shadowed or disabled, where comparing the text colour with a
// single ground would mislead.
TEST(LayoutCheckTest, ReportsTextThatHardlyStandsOutFromWhatIsUnderIt) {
    const UIColor white = UIColor::whiteColor();
    const UIColor pale = UIColor::colorWithRed(0.99, 0.9, 0.84, 1);
    const std::vector<Case> cases = {
        {"white bold text on pale artwork",
         [&](UIView& box, LayoutCheck&) {
             box.addSubview(picture({{0, 0}, {300, 60}}, 0.9));
             box.addSubview(clearLabel({{10, 10}, {200, 40}}, "产品介绍.ppt", white));
         },
         {Kind::LowContrast}},
        {"white text on a peach header",
         [&](UIView& box, LayoutCheck&) {
             auto header = ground({{0, 0}, {300, 60}}, pale);
             header->addSubview(clearLabel({{10, 10}, {200, 40}}, "当前账号:", white));
             box.addSubview(header);
         },
         {Kind::LowContrast}},
        {"white text on dark artwork",
         [&](UIView& box, LayoutCheck&) {
             box.addSubview(picture({{0, 0}, {300, 60}}, 0.3));
             box.addSubview(clearLabel({{10, 10}, {200, 40}}, "产品介绍.ppt", white));
         },
         {}},
        {"a label's own dark ground over pale artwork",
         [&](UIView& box, LayoutCheck&) {
             box.addSubview(picture({{0, 0}, {300, 60}}, 0.9));
             auto name = clearLabel({{10, 10}, {200, 40}}, "产品介绍.ppt", white);
             // The label's own ground lies between its text and the pale picture, so white is
             // measured against dark blue.
             name->setBackgroundColor(UIColor::colorWithRed(0.1, 0.3, 0.5, 1));
             box.addSubview(name);
         },
         {}},
        {"dark text half scrolled out of its white list",
         [&](UIView& box, LayoutCheck&) {
             auto list = std::make_shared<UIScrollView>(CGRect{{0, 0}, {300, 40}});
             list->setBackgroundColor(white);
             list->setContentSize({300, 80});
             // The label spans 20 to 60 in a list 40 high, so its lower half is clipped. The
             // content of 80 holds it whole, which also keeps it from counting as cut by the list.
             list->addSubview(clearLabel({{0, 20}, {300, 40}}, "传输完成传输完成", UIColor::blackColor()));
             box.addSubview(list);
         },
         {}},
        {"dark text with a white shadow on light grey, as a grouped table's header",
         [&](UIView& box, LayoutCheck&) {
             auto header = ground({{0, 0}, {300, 60}}, UIColor::colorWithRed(0.78, 0.8, 0.83, 1));
             auto title = clearLabel({{10, 10}, {200, 40}}, "Velora intranet", UIColor::colorWithRed(0.3, 0.34, 0.42, 1));
             title->setShadowColor(white);
             // The white shadow lies one point below the dark glyphs, so light pixels belong to
             // the drawn text as well. The title still reads well and must pass.
             title->setShadowOffset({0, 1});
             header->addSubview(title);
             box.addSubview(header);
         },
         {}},
        {"white text on pale ground under a screen pushed over it",
         [&](UIView& box, LayoutCheck&) {
             auto header = ground({{0, 0}, {300, 60}}, pale);
             header->addSubview(clearLabel({{10, 10}, {200, 40}}, "当前账号:", white));
             box.addSubview(header);
             // Added last, this opaque ground covers the header entirely. The pale header and
             // white text would be LowContrast if they could be seen.
             box.addSubview(ground({{0, 0}, {400, 300}}, white));
         },
         {}},
        {"text behind the half-black shade of a panel shown over it",
         [&](UIView& box, LayoutCheck&) {
             box.addSubview(picture({{0, 0}, {300, 60}}, 0.95));
             box.addSubview(clearLabel({{10, 10}, {200, 40}}, "下次自动登录", UIColor::colorWithRed(0.41, 0.38, 0.38, 1)));
             auto shade = ground({{0, 0}, {400, 300}}, UIColor::blackColor());
             // The shade darkens text and artwork alike: the picture's 0.95 becomes about 0.48 and
             // the text's 0.41 about 0.2. The contrast shrinks with them, yet text behind a shade
             // is not a finding.
             shade->setAlpha(0.5);
             box.addSubview(shade);
         },
         {}},
        {"pale text on dark artwork beside a pale panel over a third of its label",
         [&](UIView& box, LayoutCheck&) {
             box.addSubview(picture({{0, 0}, {300, 60}}, 0.3));
             box.addSubview(clearLabel({{10, 10}, {270, 40}}, "meeting-notes.txt", UIColor::colorWithWhite(0.9, 1)));
             // The panel covers 60 to 150 of a label that spans 10 to 280, and has the same grey
             // as the text. Measured against the panel the text would vanish, but it lies under
             // it; what stays visible stands on the dark picture.
             auto panel = ground({{60, 0}, {90, 100}}, UIColor::colorWithWhite(0.9, 1));
             box.addSubview(panel);
         },
         {}},
        {"dark text on white under the middle of a box a clear view draws over it",
         [&](UIView& box, LayoutCheck&) {
             box.addSubview(clearLabel({{10, 10}, {200, 40}}, "meeting-notes.txt", UIColor::colorWithWhite(0.35, 1)));
             // The overlay draws its box from 55 to 165, so the text starts on plain white and
             // runs on beneath the box. There 0.35 becomes 0.07 on a ground of 0.2, which is hard
             // to read but is covered text.
             auto overlay = std::make_shared<DrawnBox>(CGRect{{0, 0}, {220, 60}});
             overlay->setBackgroundColor(UIColor::clearColor());
             box.addSubview(overlay);
         },
         {}},
        {"near-black text on white under the middle of a box a clear view draws over it",
         [&](UIView& box, LayoutCheck&) {
             // With text this dark, the box leaves almost black on dark grey, while the part
             // outside it has the strongest contrast with white.
             box.addSubview(clearLabel({{10, 10}, {200, 40}}, "meeting-notes.txt", UIColor::colorWithWhite(0.05, 1)));
             auto overlay = std::make_shared<DrawnBox>(CGRect{{0, 0}, {220, 60}});
             overlay->setBackgroundColor(UIColor::clearColor());
             box.addSubview(overlay);
         },
         {}},
        {"grey text hidden under a dark box a clear view draws, with a white title of its own over it",
         [&](UIView& box, LayoutCheck&) {
             box.addSubview(clearLabel({{110, 10}, {180, 40}}, "2023-11-14", UIColor::colorWithWhite(0.2, 1)));
             auto overlay = std::make_shared<DrawnBox>(CGRect{{0, 0}, {400, 60}});
             overlay->setBackgroundColor(UIColor::clearColor());
             // This title has the same frame as the grey text below, and both lie inside the drawn
             // box, which spans 100 to 300. The title is a child of the overlay and so stands
             // above its drawing, white on dark, and passes; the covered text must not be
             // reported.
             overlay->addSubview(clearLabel({{110, 10}, {180, 40}}, "移动文件", white));
             box.addSubview(overlay);
         },
         {}},
        {"a disabled button's faint title",
         [&](UIView& box, LayoutCheck&) {
             auto pause = button({{10, 10}, {80, 30}}, "暂停");
             // The faint colour belongs to the disabled state, so it takes effect through
             // setEnabled(false) below. A disabled control is meant to look faint.
             pause->setTitleColor(UIColor::colorWithWhite(0.85, 1), UIControlStateDisabled);
             pause->setEnabled(false);
             box.addSubview(pause);
         },
         {}},
        {"low contrast in a view meant to clip",
         [&](UIView& box, LayoutCheck& check) {
             auto header = ground({{0, 0}, {300, 60}}, pale);
             header->addSubview(clearLabel({{10, 10}, {200, 40}}, "7.0G/20.0G", white));
             // The mark excuses clipping, not contrast: the header's text is still reported.
             check.markMeantToClip(header);
             box.addSubview(header);
         },
         {Kind::LowContrast}},
    };
    expectFindings(cases);
}

// The animation turns the header white under white text and moves it. While it runs there is no
// finding; once the 1.1 seconds are past its duration of 1, white on white gives the lowest
// possible ratio, 1.0:1.
TEST(LayoutCheckTest, ContrastIsMeasuredOnceTheScreenStandsStill) {
    UIDriver driver;
    auto header = ground({{0, 0}, {300, 60}}, UIColor::colorWithRed(0.1, 0.2, 0.4, 1));
    auto name = clearLabel({{10, 10}, {200, 40}}, "当前账号:", UIColor::whiteColor());
    header->addSubview(name);
    driver.show(header);
    UIView::animateWithDuration(1, [&] {
        header->setBackgroundColor(UIColor::whiteColor());
        header->setFrame({{0, 100}, {300, 60}});
    });
    EXPECT_EQ(driver.layoutFindings(), "") << "halfway";
    driver.advance(1.1);
    EXPECT_EQ(driver.layoutFindings(), "UILabel \"当前账号:\": text stands out 1.0:1 from what is under it\n");
}

// The label starts 33 points down a row that stands at 100, so it is at 133 on the screen and ends
// at 149, 5 points past the row's end at 144. The description gives places on the screen, not in
// the parent.
TEST(LayoutCheckTest, NamesTheViewItsPlaceAndTheAncestorThatCutsIt) {
    UIDriver driver;
    auto row = container({{0, 100}, {320, 44}}, true);
    auto speed = label({{50, 33}, {100, 16}}, "191.9KB/S");
    row->addSubview(speed);
    driver.show(row);
    const auto findings = driver.layoutCheck().findings();
    // ASSERT stops the test here, because reading findings[0] of an empty result would be
    // undefined.
    ASSERT_EQ(findings.size(), 1u) << LayoutCheck::describe(findings);
    EXPECT_EQ(findings[0].view, speed);
    EXPECT_EQ(findings[0].other, row);
    EXPECT_EQ(findings[0].description,
              "UILabel \"191.9KB/S\" at (50, 133, 100, 16): cut by UIView at (0, 100, 320, 44)");
}

// The callback is not called for a clean screen, so show() leaves the list empty. Setting the text
// is no action of the driver; the report comes with the next advance. The new text of 24
// characters needs about 336 points and has 200.
TEST(LayoutCheckTest, TheDriverReportsFindingsAfterEachActionWhenAskedTo) {
    UIDriver driver;
    std::vector<std::string> reports;
    driver.checkLayoutAfterEachAction([&](const std::string& findings) { reports.push_back(findings); });
    auto title = label({{10, 10}, {200, 20}}, "传输管理");
    driver.show(title);
    EXPECT_TRUE(reports.empty());
    title->setText("传输管理传输管理传输管理传输管理传输管理传输管理");
    driver.advance(0.1);
    ASSERT_EQ(reports.size(), 1u) << "one report for the whole advance, at its end";
    EXPECT_NE(reports[0].find("text does not fit"), std::string::npos) << reports[0];
    // The report handed to the callback is the same text that a direct question gives.
    EXPECT_EQ(driver.layoutFindings(), reports[0]);
}

TEST(LayoutCheckTest, AWaitIsCheckedOnceWhenItEnds) {
    UIDriver driver;
    std::vector<std::string> reports;
    driver.checkLayoutAfterEachAction([&](const std::string& findings) { reports.push_back(findings); });
    auto title = label({{10, 10}, {200, 20}}, "传输管理");
    driver.show(title);
    title->setText("传输管理传输管理传输管理传输管理传输管理传输管理");
    bool answered = false;
    // The answer comes after 0.3 seconds, so at 0.05 a step the wait takes about six steps. The
    // text is already too wide from the first one, and a check at each step would give several
    // reports.
    auto answer = velora::platform::RunLoop::main().performAfter(velora::platform::seconds(0.3), [&] { answered = true; });
    ASSERT_TRUE(driver.advanceUntil([&] { return answered; }, 0.05, std::chrono::seconds(20)));
    ASSERT_EQ(reports.size(), 1u) << "the steps of the wait are not checked one by one";
    EXPECT_NE(reports[0].find("text does not fit"), std::string::npos) << reports[0];
}
