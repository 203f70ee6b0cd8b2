/*
 * Runs a ScreenWindow on a private X display and checks it from outside: input is sent as a
 * desktop would send it, and screenshots are compared with the toolkit's own snapshot of the
 * screen. The fixture starts the display, a desktop connection to it and a key window with one
 * background view; a test adds its views and then calls openWindow(). Input and drawing take
 * effect while the main run loop is served, so tests wait with serveUntil() for a result before
 * they go on. The last test works on environment variables alone and needs no display.
 */
#include "platform/ui/window/ScreenWindow.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/ScreenSnapshot.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/gestures/UILongPressGestureRecognizer.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/text/UIPasteboard.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/tables/UITableView.h"
#include "platform/ui/text/UITextField.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/ViewAnimations.h"
#include "support/foundation/QuietLoops.h"
#include "support/graphics/TestPictures.h"
#include "support/desktop/XTestDesktop.h"
#include "support/system/XvfbDisplay.h"

#include <X11/keysym.h>

using namespace velora::platform::ui;
using namespace velora::platform::ui::window;
using velora::platform::RunLoop;
using velora::testsupport::QuietLoops;
using velora::testsupport::Rgba;
using velora::testsupport::TestPictures;
using velora::testsupport::XTestDesktop;
using velora::testsupport::XvfbDisplay;

// The leak checker's fast unwinding cannot follow the X client libraries
// that SDL loads at run time, and takes two of their blocks, held by the
// dynamic loader, for lost (with full unwinding, as in
// ASAN_OPTIONS=fast_unwind_on_malloc=0, it reports nothing). It is off for
// this program only; the address checks stay on.
extern "C" int __lsan_is_turned_off() { return 1; }

namespace {

// Walks over the size of `a`, so `b` must be at least as large. Colours within a tolerance of 2
// count as equal.
int differingPixels(const Image& a, const Image& b) {
    int differing = 0;
    for (int y = 0; y < a.pixelHeight(); ++y) {
        for (int x = 0; x < a.pixelWidth(); ++x) {
            if (!TestPictures::near(TestPictures::pixelAt(a, x, y), TestPictures::pixelAt(b, x, y), 2)) ++differing;
        }
    }
    return differing;
}

// User and system time of the whole process, all threads included, so other work in this program
// counts too.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class Rows : public UITableViewDataSource {
public:
    int tableViewNumberOfRowsInSection(UITableView&, int) override { return 50; }
    // The text is set on reused cells as well, since a cell that comes back still shows the row it
    // had before.
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& path) override {
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "row");
        cell->textLabel()->setText("第 " + std::to_string(path.row()) + " 行");
        return cell;
    }
};

// Rows covered by a button that takes the touch as it comes down.
class ButtonRows : public UITableViewDataSource {
public:
    // Tags of the rows whose button was touched, in order of the touches.
    std::vector<int> touched;
    int tableViewNumberOfRowsInSection(UITableView&, int) override { return 50; }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& path) override {
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        if (!cell) {
            cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "row");
            auto button = std::make_shared<UIButton>(cell->contentView()->bounds());
            button->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
            // Held weakly, because the cell holds the button and a strong reference in the
            // button's action would close a cycle that keeps both alive.
            std::weak_ptr<UITableViewCell> row = cell;
            button->addTarget(cell, [this, row](UIControl&) { touched.push_back(row.lock()->tag()); },
                              UIControlEventTouchDown);
            cell->contentView()->addSubview(button);
        }
        // Set outside the branch above, so that a reused cell reports its present row and not the
        // one it was made for.
        cell->setTag(path.row());
        return cell;
    }
};

// Offers a content view as large as the scroll view it is used in, so at scale 1 there is nothing
// to scroll.
class Zooming : public UIScrollViewDelegate {
public:
    std::shared_ptr<UIView> content = std::make_shared<UIView>(CGRect{{0, 0}, {400, 400}});
    std::shared_ptr<UIView> viewForZoomingInScrollView(UIScrollView&) override { return content; }
};

// Allows each change and keeps its replacement text, so that a test can tell one insertion from
// several.
class CountingDelegate : public UITextFieldDelegate {
public:
    std::vector<std::string> changes;
    bool textFieldShouldChangeCharactersInRange(UITextField&, NSRange, const std::string& replacement) override {
        changes.push_back(replacement);
        return true;
    }
};

class ScreenWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        display_ = XvfbDisplay::start();
        // The skip leaves SetUp at once with the other members still null; TearDown copes, as
        // resetting a null pointer does nothing.
        if (!display_) GTEST_SKIP() << "Xvfb is not installed";
        // Values from the environment of the test run would otherwise decide whether a window
        // opens and at what scale.
        unsetenv(ScreenWindow::kHeadlessVariable);
        unsetenv(ScreenWindow::kScaleVariable);
        desktop_ = std::make_unique<XTestDesktop>(display_->name());
        ASSERT_TRUE(desktop_->isOpen());
        screen_ = std::make_shared<UIView>(CGRect{{0, 0}, {1024, 768}});
        screen_->setBackgroundColor(UIColor::colorWithRed(0.86, 0.9, 0.95, 1));
        keyWindow_ = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
        keyWindow_->makeKeyAndVisible();
        keyWindow_->addSubview(screen_);
    }
    void TearDown() override {
        // The window and the desktop connection go before the server they talk to.
        window_.reset();
        keyWindow_.reset();
        desktop_.reset();
        display_.reset();
        // The scale test sets this variable, and a failed assertion there must not leave it to
        // later tests.
        unsetenv(ScreenWindow::kScaleVariable);
    }

    // The window, served by the main run loop from now on.
    ScreenWindow& openWindow() {
        window_ = ScreenWindow::open();
        EXPECT_NE(window_, nullptr) << "no window on " << display_->name();
        window_->attach([this] { closed_ = true; });
        return *window_;
    }
    // The X server delivers input and shows pictures on its own time, which
    // on a loaded machine (and a sanitizer build) can be tens of seconds:
    // a twice-scaled window took over 20 under a full parallel test run.
    static bool serveUntil(const std::function<bool()>& done, double seconds = 90) {
        // Converted to milliseconds so that fractions of a second count: 0.5 becomes 500.
        return RunLoop::main().runUntil(done, std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
    }
    // Real time on purpose: what is measured is what a still window costs
    // while the display's own time passes.
    static void serveWhileStill(double seconds) {
        // One pass of the loop may return early, so passes are repeated with the time that remains
        // until the end is reached.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (std::chrono::steady_clock::now() < end) RunLoop::main().runOnce(RunLoop::kDefaultMode, end - std::chrono::steady_clock::now());
    }
    // Window pixels of a point of the screen.
    SDL_Point pixelOf(CGPoint point) const {
        // At scale 2 the point (180, 122) lies 360 pixels right of the window's origin and 244
        // below it. Fractions of a pixel are cut off.
        const SDL_Point origin = window_->desktopOrigin();
        const int scale = window_->scale();
        return {origin.x + static_cast<int>(point.x * scale), origin.y + static_cast<int>(point.y * scale)};
    }
    // Moves the pointer there first: a press right after the window gains
    // focus (as the pointer enters) is taken as a focusing click, not a tap.
    void clickAt(CGPoint point) {
        pointAt(point);
        desktop_->click();
    }
    void pointAt(CGPoint point) {
        const SDL_Point pixel = pixelOf(point);
        desktop_->moveTo(pixel.x, pixel.y);
        const SDL_Point origin = window_->desktopOrigin();
        // SDL reports the pointer relative to the window and updates it as events are served, so a
        // match means that the move has arrived and not just been sent.
        ASSERT_TRUE(serveUntil([&] {
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            return x == pixel.x - origin.x && y == pixel.y - origin.y;
        })) << "the pointer did not reach the window";
    }
    bool showsTheScreen() {
        // Takes a new snapshot on each call, so a wait on this follows a screen that is still
        // changing. The screenshot takes its size from the snapshot, which makes the comparison
        // work at any scale.
        const std::optional<Image> expected = ScreenSnapshot::image();
        const SDL_Point origin = window_->desktopOrigin();
        return differingPixels(desktop_->screenshot(origin.x, origin.y, expected->pixelWidth(), expected->pixelHeight()),
                               *expected) == 0;
    }

    std::unique_ptr<XvfbDisplay> display_;
    std::unique_ptr<XTestDesktop> desktop_;
    std::shared_ptr<UIView> screen_;
    std::shared_ptr<UIWindow> keyWindow_;
    std::unique_ptr<ScreenWindow> window_;
    bool closed_ = false;
};

}  // namespace

TEST_F(ScreenWindowTest, ShowsTheScreenAndTakesClicksAndKeys) {
    auto button = UIButton::buttonWithType(UIButtonType::RoundedRect);
    button->setFrame({{100, 100}, {160, 44}});
    button->setTitle("点我 Click me");
    auto field = std::make_shared<UITextField>(CGRect{{100, 180}, {300, 31}});
    field->setBorderStyle(UITextBorderStyle::RoundedRect);
    auto other = std::make_shared<UITextField>(CGRect{{100, 280}, {300, 31}});
    other->setBorderStyle(UITextBorderStyle::RoundedRect);
    auto shown = std::make_shared<UILabel>(CGRect{{100, 240}, {300, 30}});
    int clicks = 0;
    bool returned = false;
    // The click also changes a label, which gives the picture comparison at the end something that
    // was drawn after the first frame.
    button->addTarget(screen_, [&](UIControl&) { shown->setText("clicked " + std::to_string(++clicks)); });
    field->addTarget(screen_, [&](UIControl&) { returned = true; }, UIControlEventEditingDidEndOnExit);
    for (const auto& view : std::vector<std::shared_ptr<UIView>>{button, field, other, shown}) screen_->addSubview(view);

    openWindow();
    ASSERT_TRUE(serveUntil([&] { return showsTheScreen(); })) << "the window does not show the screen";
    // The middle of the button: 100 + 160 / 2 and 100 + 44 / 2.
    clickAt({180, 122});
    ASSERT_TRUE(serveUntil([&] { return clicks == 1; })) << "the click did not reach the button";

    clickAt({250, 195});
    ASSERT_TRUE(serveUntil([&] { return field->isFirstResponder(); }));
    // After "abc" the two Lefts put the caret behind the a. BackSpace removes the a, Delete the b,
    // and End and d turn the remaining "c" into "cd".
    for (unsigned long key : {XK_a, XK_b, XK_c, XK_Left, XK_Left, XK_BackSpace, XK_Delete, XK_End, XK_d}) desktop_->press(key);
    ASSERT_TRUE(serveUntil([&] { return field->text() == "cd"; })) << "typed: " << field->text();
    // There are just two fields, so the second Tab has to wrap round to the first.
    desktop_->press(XK_Tab);
    ASSERT_TRUE(serveUntil([&] { return other->isFirstResponder(); })) << "Tab goes to the next field";
    desktop_->press(XK_Tab);
    ASSERT_TRUE(serveUntil([&] { return field->isFirstResponder(); })) << "and round to the first";
    desktop_->press(XK_Return);
    ASSERT_TRUE(serveUntil([&] { return returned; }));

    // The window shows what the screen draws, the changes drawn in parts included.
    EXPECT_TRUE(serveUntil([&] { return showsTheScreen(); })) << "the window does not show the screen";
    field->resignFirstResponder();
}

TEST_F(ScreenWindowTest, AStillScreenCostsNothingAndAnAnimationIsDrawnUntilItEnds) {
    auto box = std::make_shared<UIView>(CGRect{{100, 100}, {100, 100}});
    box->setBackgroundColor(UIColor::colorWithRed(0.9, 0.3, 0.2, 1));
    screen_->addSubview(box);
    ScreenWindow& window = openWindow();
    // The counts below need a settled start: a first frame drawn and its picture on the display.
    ASSERT_TRUE(serveUntil([&] { return window.frameCount() > 0 && showsTheScreen(); }));

    const long still = window.frameCount();
    const double cpuBefore = cpuSeconds();
    serveWhileStill(1.0);
    EXPECT_EQ(window.frameCount(), still) << "nothing changed, nothing drawn";
    // A tenth of a second of processor time in one second of waiting leaves room for the loop's
    // own upkeep but not for a loop that spins.
    EXPECT_LT(cpuSeconds() - cpuBefore, 0.1) << "the window sleeps while nothing changes";

    UIView::animateWithDuration(0.5, 0, UIViewAnimationOptionCurveLinear, [&] { box->setFrame({{600, 100}, {100, 100}}); });
    // All three are needed: the animation may be over while its last frame is still planned, or
    // drawn but not yet on the display. Counting too early would make the last check see a late
    // frame.
    EXPECT_TRUE(serveUntil([&] {
        return !ViewAnimations::shared().isMoving() && !window.hasFramePlanned() && showsTheScreen();
    })) << "the slide's end is shown";
    const long afterAnimation = window.frameCount();
    // A loaded machine draws fewer frames; what matters is that some fall between the ends.
    EXPECT_GE(afterAnimation - still, 3) << "the slide is drawn along the way";
    serveWhileStill(0.5);
    EXPECT_EQ(window.frameCount(), afterAnimation) << "no more frames once the animation ended";
}

TEST_F(ScreenWindowTest, TheWheelScrollsTheTableUnderThePointerAndPinchesWithControl) {
    auto rows = std::make_shared<Rows>();
    auto table = std::make_shared<UITableView>(CGRect{{0, 0}, {400, 768}});
    table->setDataSource(rows);
    screen_->addSubview(table);
    auto zooming = std::make_shared<Zooming>();
    auto zoomable = std::make_shared<UIScrollView>(CGRect{{500, 100}, {400, 400}});
    zoomable->setMaximumZoomScale(4);
    zoomable->setDelegate(zooming);
    zoomable->setContentSize({400, 400});
    zoomable->addSubview(zooming->content);
    screen_->addSubview(zoomable);
    openWindow();

    // The wheel acts on the view under the pointer, so the pointer has to be over the table first.
    pointAt({200, 300});
    desktop_->turnWheel(3);
    ASSERT_TRUE(serveUntil([&] { return table->contentOffset().y == 3 * PointerWheel::kPointsPerNotch; }))
        << "offset " << table->contentOffset().y;
    // Five notches back from three would pass the top by two; the offset has to stop at 0.
    desktop_->turnWheel(-5);
    ASSERT_TRUE(serveUntil([&] { return table->contentOffset().y == 0; })) << "no further than the top";
    EXPECT_EQ(zoomable->zoomScale(), 1);

    // A pinch at (600, 200), a quarter into the zoomable view: that content point stays under the pointer.
    pointAt({600, 200});
    // With Control held the same wheel zooms instead of scrolling, and negative notches enlarge.
    desktop_->holdKey(XK_Control_L, true);
    desktop_->turnWheel(-2);
    ASSERT_TRUE(serveUntil([&] { return zoomable->zoomScale() > 1.2; })) << "scale " << zoomable->zoomScale();
    // Releasing the key is what ends the pinch, so the zoom counts as going on until then.
    desktop_->holdKey(XK_Control_L, false);
    ASSERT_TRUE(serveUntil([&] { return !zoomable->isZooming(); })) << "the fingers lift with Control";
    // Each notch multiplies the scale by kPinchStep, so two notches give its square.
    EXPECT_NEAR(zoomable->zoomScale(), PointerWheel::kPinchStep * PointerWheel::kPinchStep, 1e-6);
    const CGPoint offset = zoomable->contentOffset();
    // The pointer is 100 points into the view on both axes. At scale z that content point lies at
    // 100z, and it stays under the pointer if the offset is 100z - 100; at a scale of 1.5 that is
    // 50.
    EXPECT_NEAR(offset.x, 100 * zoomable->zoomScale() - 100, 1);
    EXPECT_NEAR(offset.y, 100 * zoomable->zoomScale() - 100, 1);
    EXPECT_EQ(table->contentOffset().y, 0);
}

// Rows whose button acts when touched, as the master list's: a drag with
// the mouse scrolls the list and touches no row; a click touches one.
TEST_F(ScreenWindowTest, ADragOverAListOfButtonsScrollsItAndAClickPressesOne) {
    auto rows = std::make_shared<ButtonRows>();
    auto table = std::make_shared<UITableView>(CGRect{{0, 0}, {400, 768}});
    table->setDataSource(rows);
    screen_->addSubview(table);
    openWindow();

    pointAt({200, 300});
    desktop_->holdButton(1, true);
    // Ten moves of 20 points each take the pointer from y = 300 up to y = 100 with the button
    // held.
    for (int step = 1; step <= 10; ++step) {
        const SDL_Point pixel = pixelOf({200, 300 - 20.0 * step});
        desktop_->moveTo(pixel.x, pixel.y);
    }
    desktop_->holdButton(1, false);
    // The list may coast on after the release. The row worked out below depends on the offset, so
    // it must have come to rest.
    ASSERT_TRUE(serveUntil([&] {
        return table->contentOffset().y > 100 && !table->isDragging() && !table->isDecelerating();
    }))
        << "offset " << table->contentOffset().y;
    // The message is evaluated just when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(rows->touched.empty()) << "touched row " << rows->touched.front();

    clickAt({200, 300});
    ASSERT_TRUE(serveUntil([&] { return !rows->touched.empty(); })) << "the click did not reach a row";
    // The table starts at the top of the screen, so the click lands 300 plus the offset down the
    // content. With rows of 44 points and an offset of 180, 480 / 44 gives row 10.
    EXPECT_EQ(rows->touched, std::vector<int>{static_cast<int>((300 + table->contentOffset().y) / table->rowHeight())});
}

// A touchpad's tap sends the press and the release together; a press of a
// millisecond is still a press.
TEST_F(ScreenWindowTest, APressAndItsReleaseThatComeTogetherAreAShortPress) {
    auto tile = std::make_shared<UIView>(CGRect{{100, 100}, {200, 100}});
    std::vector<UIGestureRecognizerState> states;
    auto press = std::make_shared<UILongPressGestureRecognizer>(
        tile, [&](UIGestureRecognizer& recognizer) { states.push_back(recognizer.state()); });
    // One millisecond is a minimum that even a very quick click can be expected to meet.
    press->setMinimumPressDuration(0.001);
    tile->addGestureRecognizer(press);
    screen_->addSubview(tile);
    openWindow();

    clickAt({200, 150});
    ASSERT_TRUE(serveUntil([&] { return !states.empty() && states.back() == UIGestureRecognizerState::Ended; }))
        << states.size() << " actions";
    // Compares the whole list, so an extra action between the two or a second press would fail as
    // well.
    EXPECT_EQ(states, (std::vector{UIGestureRecognizerState::Began, UIGestureRecognizerState::Ended}));
}

TEST_F(ScreenWindowTest, AnInputMethodComposesChineseAndCommitsItAsOneChange) {
    auto field = std::make_shared<UITextField>(CGRect{{100, 180}, {300, 31}});
    field->setBorderStyle(UITextBorderStyle::RoundedRect);
    auto delegate = std::make_shared<CountingDelegate>();
    field->setDelegate(delegate);
    screen_->addSubview(field);
    ScreenWindow& window = openWindow();
    // Focus is given in code, so no click or pointer movement adds to the frames counted below.
    field->becomeFirstResponder();
    ASSERT_TRUE(serveUntil([&] { return showsTheScreen(); })) << "the field's focus is drawn";
    // Taken once the focus is on display, so that a higher count later comes from the marked text.
    const long before = window.frameCount();

    // Composition events go straight into SDL's queue, so no input method has to be running on the
    // display.
    SDL_Event editing{};
    editing.type = SDL_TEXTEDITING;
    std::snprintf(editing.edit.text, sizeof editing.edit.text, "%s", "zhong guo");
    SDL_PushEvent(&editing);
    ASSERT_TRUE(serveUntil([&] { return field->markedText() == "zhong guo"; }));
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(delegate->changes.empty()) << "a composition changes nothing yet";
    ASSERT_TRUE(serveUntil([&] { return window.frameCount() > before; })) << "the marked text is drawn";

    // A commit that comes in two text events, as SDL splits long ones.
    for (const char* part : {"中", "国"}) {
        SDL_Event text{};
        text.type = SDL_TEXTINPUT;
        std::snprintf(text.text.text, sizeof text.text.text, "%s", part);
        // Both parts are queued before the loop is served again, which lets the window find the
        // second one waiting and join it to the first.
        SDL_PushEvent(&text);
    }
    ASSERT_TRUE(serveUntil([&] { return field->text() == "中国"; })) << field->text();
    EXPECT_EQ(field->markedText(), "");
    // The delegate has to hear the joined text once, not each part, and nothing for the
    // composition before it.
    EXPECT_EQ(delegate->changes, (std::vector<std::string>{"中国"})) << "one insertion";
    field->resignFirstResponder();
}

TEST_F(ScreenWindowTest, ControlCAndControlVGoThroughTheDesktopClipboard) {
    auto from = std::make_shared<UITextField>(CGRect{{100, 180}, {300, 31}});
    from->setText("云存储 cloud");
    auto to = std::make_shared<UITextField>(CGRect{{100, 280}, {300, 31}});
    for (const auto& field : {from, to}) {
        field->setBorderStyle(UITextBorderStyle::RoundedRect);
        screen_->addSubview(field);
    }
    // Set before the window opens, to show at the end that the desktop's clipboard did not
    // overwrite it.
    UIPasteboard::generalPasteboard().setString("in the process");
    openWindow();
    clickAt({250, 195});
    ASSERT_TRUE(serveUntil([&] { return from->isFirstResponder(); }));
    desktop_->pressWithControl(XK_a);
    // Three Chinese characters, a space and five letters make 9; the length counts characters and
    // not the 15 bytes of UTF-8.
    ASSERT_TRUE(serveUntil([&] { return from->selectedRange().length == 9; })) << "all of it selected";
    desktop_->pressWithControl(XK_c);
    ASSERT_TRUE(serveUntil([&] { return SDL_HasClipboardText(); })) << UIPasteboard::generalPasteboard().string().value_or("none");
    char* copied = SDL_GetClipboardText();
    EXPECT_STREQ(copied, "云存储 cloud");
    // SDL hands over a copy that the caller has to free with SDL_free.
    SDL_free(copied);

    clickAt({250, 295});
    ASSERT_TRUE(serveUntil([&] { return to->isFirstResponder(); }));
    desktop_->pressWithControl(XK_v);
    ASSERT_TRUE(serveUntil([&] { return to->text() == "云存储 cloud"; })) << to->text();
    to->resignFirstResponder();
    // Closing the window has to bring back the process's own pasteboard, which the next check
    // reads.
    window_.reset();
    EXPECT_EQ(UIPasteboard::generalPasteboard().string(), "in the process") << "without the window, the process's own";
}

TEST_F(ScreenWindowTest, ScaleTwoDrawsTwiceThePixelsAndTakesClicksInPoints) {
    // Has to be set before openWindow(), as SetUp has just cleared it and the window takes its
    // scale when it opens.
    setenv(ScreenWindow::kScaleVariable, "2", 1);
    auto button = UIButton::buttonWithType(UIButtonType::RoundedRect);
    button->setFrame({{100, 100}, {160, 44}});
    button->setTitle("高清 Sharp");
    int clicks = 0;
    button->addTarget(screen_, [&](UIControl&) { ++clicks; });
    screen_->addSubview(button);
    ScreenWindow& window = openWindow();
    EXPECT_EQ(window.scale(), 2);
    EXPECT_EQ(UIScreen::mainScreen().scale(), 2);
    ASSERT_TRUE(serveUntil([&] { return showsTheScreen(); })) << "the window does not show the screen at scale 2";
    // The screen is 1024 points wide, and two pixels to the point make 2048.
    EXPECT_EQ(ScreenSnapshot::image()->pixelWidth(), 2048);
    // Given in points as at scale 1; pixelOf() doubles it, and the window has to turn it back to
    // hit the button.
    clickAt({180, 122});
    ASSERT_TRUE(serveUntil([&] { return clicks == 1; }));
    window_.reset();
    EXPECT_EQ(UIScreen::mainScreen().scale(), 1) << "the screen's scale comes back with the window gone";
}

TEST_F(ScreenWindowTest, ClosingTheWindowCallsTheCloseHandlerOnce) {
    openWindow();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // The event is already in SDL's queue and does not wait for the X server, so two seconds are
    // enough here.
    EXPECT_TRUE(serveUntil([&] { return closed_; }, 2));
    QuietLoops::settle();
    EXPECT_TRUE(closed_);
}

// Uses no fixture, because the point is to run without a display.
TEST(ScreenWindowHeadlessTest, StaysHeadlessWithoutADisplayOrWhenAskedTo) {
    // Both values are copied before they are unset, since the pointers from getenv do not outlast
    // that.
    const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    unsetenv("DISPLAY");
    const std::string wayland = std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "";
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_FALSE(ScreenWindow::displayAvailable());
    EXPECT_EQ(ScreenWindow::open(), nullptr);
    // This test starts no server for the name; it just asks displayAvailable() and opens no window
    // on it.
    setenv("DISPLAY", ":99", 1);
    setenv(ScreenWindow::kHeadlessVariable, "1", 1);
    // The request to stay headless wins over a display that is named.
    EXPECT_FALSE(ScreenWindow::displayAvailable());
    unsetenv(ScreenWindow::kHeadlessVariable);
    EXPECT_TRUE(ScreenWindow::displayAvailable());
    // Removes the made-up name first, so that a run that began without DISPLAY ends without it
    // too.
    unsetenv("DISPLAY");
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    if (!wayland.empty()) setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
}
