#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/controllers/UIPopoverController.h"
#include "platform/ui/controllers/UIViewController.h"
#include "platform/ui/picker/UIImagePickerController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/window/ScreenWindow.h"
#include "support/desktop/XTestDesktop.h"
#include "support/stores/PhotoLibraryFixture.h"
#include "support/system/XvfbDisplay.h"

using namespace velora::platform;
using namespace velora::platform::ui;
using namespace velora::platform::ui::window;
using velora::testsupport::PhotoLibraryFixture;
using velora::testsupport::XTestDesktop;
using velora::testsupport::XvfbDisplay;

namespace {

struct PickRecorder : UIImagePickerControllerDelegate {
    int picks = 0;
    void imagePickerController(UIImagePickerController&, const DictRef&) override { ++picks; }
};

// A movie whose bytes come from a pipe for as long as the test wants: its
// copy cannot end before the test lets it, however the machine is loaded.
// The bytes stop after two minutes at the latest, so that a copy that holds
// the window ends as well.
class SlowMovie {
public:
    explicit SlowMovie(std::string path) : path_(std::move(path)) {
        if (::mkfifo(path_.c_str(), 0600) == 0) feeder_ = std::thread([this] { feed(); });
    }
    ~SlowMovie() {
        stop();
        if (feeder_.joinable()) feeder_.join();
    }
    bool made() const { return feeder_.joinable(); }
    const std::string& path() const { return path_; }
    // No more bytes; a feeder still waiting for a reader is let go.
    void stop() {
        stopped_ = true;
        const int reader = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (reader >= 0) ::close(reader);
    }

private:
    std::string path_;
    std::atomic<bool> stopped_{false};
    std::thread feeder_;

    void feed() {
        // A reader that goes makes the write fail rather than end the program.
        sigset_t brokenPipe;
        sigemptyset(&brokenPipe);
        sigaddset(&brokenPipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
        const int writer = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
        if (writer < 0) return;
        const std::vector<char> bytes(64 * 1024, 'm');
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!stopped_ && std::chrono::steady_clock::now() < end && ::write(writer, bytes.data(), bytes.size()) > 0) {
        }
        ::close(writer);
    }
};

class PickerInWindowTest : public ::testing::Test {
protected:
    PhotoLibraryFixture library;
    std::unique_ptr<XvfbDisplay> display;
    std::unique_ptr<XTestDesktop> desktop;
    std::unique_ptr<ScreenWindow> window;
    std::shared_ptr<UIWindow> keyWindow = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
    std::shared_ptr<UIViewController> host = std::make_shared<UIViewController>();

    void SetUp() override {
        display = XvfbDisplay::start();
        if (!display) GTEST_SKIP() << "Xvfb is not installed";
        unsetenv(ScreenWindow::kHeadlessVariable);
        unsetenv(ScreenWindow::kScaleVariable);
        desktop = std::make_unique<XTestDesktop>(display->name());
        ASSERT_TRUE(desktop->isOpen());
        keyWindow->setRootViewController(host);
        keyWindow->makeKeyAndVisible();
        window = ScreenWindow::open();
        ASSERT_NE(window, nullptr);
        window->attach();
    }
    void TearDown() override {
        window.reset();
        desktop.reset();
        display.reset();
    }

    // The X server delivers input on its own time, slow on a loaded machine.
    static bool serveUntil(const std::function<bool()>& done) {
        return RunLoop::main().runUntil(done, std::chrono::seconds(90));
    }
    // The pointer in the window first: a press as it enters would only focus it.
    void pointAt(CGPoint point) {
        const SDL_Point origin = window->desktopOrigin();
        const SDL_Point pixel{origin.x + static_cast<int>(point.x * window->scale()),
                              origin.y + static_cast<int>(point.y * window->scale())};
        desktop->moveTo(pixel.x, pixel.y);
        ASSERT_TRUE(serveUntil([&] {
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            return x == pixel.x - origin.x && y == pixel.y - origin.y;
        })) << "the pointer did not reach the window";
    }
    static long copiesInTheTemporaryFolder() {
        const auto names = FileManager::defaultManager().contentsOfDirectory(Paths::temporaryDirectory());
        return std::count_if(names->begin(), names->end(), [](const std::string& name) { return name.starts_with("trim."); });
    }
};

// The movie picker in a popover: a click beside it while a picked movie is
// being copied closes it at once, and the unfinished copy goes with it.
TEST_F(PickerInWindowTest, AClickDuringAMovieCopyIsAnsweredAndTheCopyGoes) {
    auto recorder = std::make_shared<PickRecorder>();
    auto picker = std::make_shared<UIImagePickerController>();
    picker->setMediaTypes({UIImagePickerController::kMediaTypeMovie});
    picker->setDelegate(recorder);
    auto popover = std::make_shared<UIPopoverController>(picker);
    popover->setPopoverContentSize({320, 480});
    popover->presentPopoverFromRect({{660, 40}, {70, 32}}, *host->view(), UIPopoverArrowDirectionUp, false);
    const CGPoint beside{100, 600};
    pointAt(beside);

    SlowMovie movie(library.folder() / "slow.mov");
    ASSERT_TRUE(movie.made());
    ASSERT_TRUE(picker->pickFile(movie.path()));
    desktop->click();
    ASSERT_TRUE(serveUntil([&] { return !popover->isPopoverVisible(); })) << "the click was not answered";
    EXPECT_FALSE(picker->isCopyingMovie());
    movie.stop();
    EXPECT_EQ(recorder->picks, 0);
    EXPECT_EQ(copiesInTheTemporaryFolder(), 0);
}

}  // namespace
