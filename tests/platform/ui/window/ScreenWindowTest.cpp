#include "platform/ui/window/ScreenWindow.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/PngCodec.h"
#include "platform/ui/ScreenSnapshot.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITextField.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"
#include "support/TempDirectory.h"
#include "support/TestPictures.h"

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

extern char** environ;

using namespace velora::platform::ui;
using namespace velora::platform::ui::window;
using velora::platform::RunLoop;
using velora::testsupport::Rgba;
using velora::testsupport::TempDirectory;
using velora::testsupport::TestPictures;

// The leak checker's fast unwinding cannot follow the X client libraries
// that SDL loads at run time, and takes two of their blocks, held by the
// dynamic loader, for lost (with full unwinding, as in
// ASAN_OPTIONS=fast_unwind_on_malloc=0, it reports nothing). It is off for
// this program only; the address checks stay on.
extern "C" int __lsan_is_turned_off() { return 1; }

namespace {

// An X server of its own on a free display, for the life of the test.
class VirtualDisplay {
public:
    // Null when Xvfb is not installed (scripts/setup installs it).
    static std::unique_ptr<VirtualDisplay> start() {
        int ready[2];
        if (pipe(ready) != 0) return nullptr;
        const std::string fd = std::to_string(ready[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                              nullptr};
        pid_t pid = 0;
        const int spawned = posix_spawnp(&pid, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ);
        close(ready[1]);
        std::string number;
        // Xvfb writes the display's number once it takes connections.
        pollfd wait{ready[0], POLLIN, 0};
        char c = 0;
        while (spawned == 0 && poll(&wait, 1, 10000) == 1 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
        close(ready[0]);
        if (spawned != 0) return nullptr;
        auto display = std::unique_ptr<VirtualDisplay>(new VirtualDisplay(pid, ":" + number));
        if (number.empty()) ADD_FAILURE() << "Xvfb did not start";
        return number.empty() ? nullptr : std::move(display);
    }

    ~VirtualDisplay() {
        if (connection_) XCloseDisplay(connection_);
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }

    const std::string& name() const { return name_; }
    Display* connection() {
        if (!connection_) connection_ = XOpenDisplay(name_.c_str());
        return connection_;
    }

    void moveTo(int x, int y) {
        XTestFakeMotionEvent(connection(), -1, x, y, 0);
        XFlush(connection());
    }

    void click() {
        XTestFakeButtonEvent(connection(), 1, True, 0);
        XTestFakeButtonEvent(connection(), 1, False, 0);
        XFlush(connection());
    }

    void press(KeySym key) {
        const KeyCode code = XKeysymToKeycode(connection(), key);
        XTestFakeKeyEvent(connection(), code, True, 0);
        XTestFakeKeyEvent(connection(), code, False, 0);
        XFlush(connection());
    }

    // What the display shows in the rectangle, as a person would see it.
    Image screenshot(int x, int y, int width, int height) {
        XImage* shot = XGetImage(connection(), DefaultRootWindow(connection()), x, y, width, height, AllPlanes, ZPixmap);
        Image picture = TestPictures::make(width, height, [shot](int px, int py) {
            const unsigned long pixel = XGetPixel(shot, px, py);
            return Rgba{static_cast<int>((pixel >> 16) & 0xff), static_cast<int>((pixel >> 8) & 0xff),
                        static_cast<int>(pixel & 0xff), 255};
        });
        XDestroyImage(shot);
        return picture;
    }

private:
    VirtualDisplay(pid_t pid, std::string name) : pid_(pid), name_(std::move(name)) {}
    pid_t pid_;
    std::string name_;
    Display* connection_ = nullptr;
};

// Serves the window and the main run loop until `done` holds, for at most
// five seconds: the X server delivers input on its own time.
bool serveUntil(ScreenWindow& window, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        window.pumpEvents();
        window.redraw();
        if (done()) return true;
        RunLoop::main().runOnce(RunLoop::kDefaultMode, std::chrono::milliseconds(10));
    }
    return false;
}

// Moves the pointer there first: a press right after the window gains
// focus (as the pointer enters) is taken as a focusing click, not a tap.
void clickAt(VirtualDisplay& display, ScreenWindow& window, int x, int y) {
    display.moveTo(x, y);
    const auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    serveUntil(window, [&] { return std::chrono::steady_clock::now() > settled; });
    display.click();
}

int differingPixels(const Image& a, const Image& b) {
    int differing = 0;
    for (int y = 0; y < a.pixelHeight(); ++y) {
        for (int x = 0; x < a.pixelWidth(); ++x) {
            if (!TestPictures::near(TestPictures::pixelAt(a, x, y), TestPictures::pixelAt(b, x, y), 2)) ++differing;
        }
    }
    return differing;
}

class ScreenWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        display_ = VirtualDisplay::start();
        if (!display_) GTEST_SKIP() << "Xvfb is not installed";
        previous_ = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
        setenv("DISPLAY", display_->name().c_str(), 1);
        unsetenv(ScreenWindow::kHeadlessVariable);
    }
    void TearDown() override {
        if (!display_) return;
        if (previous_.empty()) {
            unsetenv("DISPLAY");
        } else {
            setenv("DISPLAY", previous_.c_str(), 1);
        }
    }

    std::unique_ptr<VirtualDisplay> display_;
    std::string previous_;
};

}  // namespace

TEST_F(ScreenWindowTest, ShowsTheScreenAndTakesClicksAndKeys) {
    auto screen = std::make_shared<UIView>(CGRect{{0, 0}, {1024, 768}});
    screen->setBackgroundColor(UIColor::colorWithRed(0.86, 0.9, 0.95, 1));
    auto button = UIButton::buttonWithType(UIButtonType::RoundedRect);
    button->setFrame({{100, 100}, {160, 44}});
    button->setTitle("点我 Click me");
    auto field = std::make_shared<UITextField>(CGRect{{100, 180}, {300, 31}});
    field->setBorderStyle(UITextBorderStyle::RoundedRect);
    auto shown = std::make_shared<UILabel>(CGRect{{100, 240}, {300, 30}});
    int clicks = 0;
    bool returned = false;
    button->addTarget(screen, [&](UIControl&) { shown->setText("clicked " + std::to_string(++clicks)); });
    field->addTarget(screen, [&](UIControl&) { returned = true; }, UIControlEventEditingDidEndOnExit);
    screen->addSubview(button);
    screen->addSubview(field);
    screen->addSubview(shown);
    auto keyWindow = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
    keyWindow->makeKeyAndVisible();
    keyWindow->addSubview(screen);

    auto window = ScreenWindow::open();
    ASSERT_NE(window, nullptr) << "no window on " << display_->name();
    const SDL_Point origin = window->desktopOrigin();
    const auto showsTheScreen = [&] {
        const std::optional<Image> expected = ScreenSnapshot::image();
        return differingPixels(display_->screenshot(origin.x, origin.y, 1024, 768), *expected) == 0;
    };
    ASSERT_TRUE(serveUntil(*window, showsTheScreen)) << "the window does not show the screen";
    clickAt(*display_, *window, origin.x + 180, origin.y + 122);
    ASSERT_TRUE(serveUntil(*window, [&] { return clicks == 1; })) << "the click did not reach the button";

    clickAt(*display_, *window, origin.x + 250, origin.y + 195);
    ASSERT_TRUE(serveUntil(*window, [&] { return field->isFirstResponder(); }));
    display_->press(XK_a);
    display_->press(XK_b);
    display_->press(XK_Return);
    ASSERT_TRUE(serveUntil(*window, [&] { return returned; })) << "typed: " << field->text();
    EXPECT_EQ(field->text(), "ab");

    // The window shows what the screen draws, the click's result included.
    EXPECT_TRUE(serveUntil(*window, showsTheScreen)) << "the window does not show the screen";
    TempDirectory folder;
    const std::string file = folder / "screen.png";
    ASSERT_TRUE(ScreenSnapshot::writePNG(file));
    EXPECT_TRUE(PngCodec::decode(TestPictures::readFile(file), {}));
    field->resignFirstResponder();
}

TEST_F(ScreenWindowTest, ClosingTheWindowCallsTheCloseHandlerOnce) {
    auto window = ScreenWindow::open();
    ASSERT_NE(window, nullptr);
    int closed = 0;
    window->attach([&] { ++closed; });
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return closed > 0; }, std::chrono::seconds(2)));
    RunLoop::main().runUntil([] { return false; }, ScreenWindow::kPollInterval * 3);
    EXPECT_EQ(closed, 1);
}

TEST(ScreenWindowHeadlessTest, StaysHeadlessWithoutADisplayOrWhenAskedTo) {
    const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    unsetenv("DISPLAY");
    const std::string wayland = std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "";
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_FALSE(ScreenWindow::displayAvailable());
    EXPECT_EQ(ScreenWindow::open(), nullptr);
    setenv("DISPLAY", ":99", 1);
    setenv(ScreenWindow::kHeadlessVariable, "1", 1);
    EXPECT_FALSE(ScreenWindow::displayAvailable());
    unsetenv(ScreenWindow::kHeadlessVariable);
    EXPECT_TRUE(ScreenWindow::displayAvailable());
    unsetenv("DISPLAY");
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    if (!wayland.empty()) setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
}
