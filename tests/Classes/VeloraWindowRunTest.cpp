// velora as a person runs it: against velora-cloudsim as scripts/run starts
// it, in a window on a display of its own (Xvfb), the mouse and the keys
// through XTest, what the window shows read from the screen it tells
// (VELORA_TELL_SCREEN). The SMS sign-in finished with the code the service
// printed, a screen of each master-list row, a feedback sent and thanked,
// and the sign-out. Every wait is for what the window shows next, save the
// master list's own pause between two rows.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Classes/shell/settings/FeedBackViewController.h"
#include "Classes/shell/signin/LoginForMessageController.h"
#include "Classes/shell/signin/LoginForMessageView.h"
#include "Classes/shell/QuindleforIpadAppDelegate.h"
#include "Classes/shell/RootViewController.h"
#include "Classes/shell/settings/SettingViewController.h"
#include "Classes/shell/signin/UserLoginViewController.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/window/ScreenTeller.h"
#include "support/system/CloudSimProcess.h"
#include "support/system/OutputLines.h"
#include "support/system/ProgramRun.h"
#include "support/system/TempDirectory.h"
#include "support/desktop/XTestDesktop.h"
#include "support/system/XvfbDisplay.h"
#include "testserver/TestSubscriber.h"

using namespace velora;
using namespace velora::app;
using namespace velora::testsupport;

namespace {

using SteadyClock = std::chrono::steady_clock;

// A sanitizer build of velora on two busy cores draws a screen in seconds.
constexpr auto kPatience = std::chrono::seconds(120);
constexpr std::string_view kScreenStart = "velora: screen at ";
constexpr std::string_view kScreenEnd = "velora: screen end";
constexpr int kAnyColumn = 1 << 20;
constexpr int kDetailColumn = static_cast<int>(RootViewController::kColumnWidth);
constexpr const char* kFeedback = "the app runs well here";
constexpr const char* kSignOutTitle = "注销";
constexpr const char* kSignOutQuestion = "是否退出当前登录？";
constexpr const char* kAccountPlaceholder = "Tolvan账号（目前仅支持手机号）";
constexpr const char* kPasswordPlaceholder = "登录密码";
constexpr const char* kSmsNumberPlaceholder = "请输入手机号（仅支持Kelvara用户）";
constexpr const char* kSmsCodePlaceholder = "请输入动态密码";
constexpr const char* kSmsSignInTitle = "登  录";
constexpr const char* kFeedbackRow = "意见反馈";

// One text the window told, in points of the screen.
struct ToldText {
    int x = 0, y = 0, width = 0, height = 0;
    std::string text;
};

// One screen the window told.
struct ToldScreen {
    int originX = 0, originY = 0, scale = 1;
    std::vector<ToldText> texts;

    // The front-most text equal to `text` that starts within the columns
    // [left, right).
    std::optional<ToldText> find(const std::string& text, int left = 0, int right = kAnyColumn) const {
        for (auto told = texts.rbegin(); told != texts.rend(); ++told) {
            if (told->text == text && told->x >= left && told->x < right) return *told;
        }
        return std::nullopt;
    }
    bool shows(const std::string& text) const { return find(text).has_value(); }
    std::string all() const {
        std::string lines;
        for (const ToldText& told : texts) {
            lines += std::to_string(told.x) + " " + std::to_string(told.y) + " " + told.text + "\n";
        }
        return lines;
    }
};

// How a row's screen goes: the next row's replaces it, its own button
// closes it, or a tap beside it does (a popover).
enum class Leaving { Replaced, ByItsButton, ByATapBeside };

// A row of the master list and the text its screen shows in the detail
// column.
struct MasterRow {
    const char* title;
    const char* shown;
    Leaving leaving = Leaving::Replaced;
    const char* button = nullptr;
};
const MasterRow kRows[] = {
    {"文件管理", "我的文档"},
    {"照片", "云端照片"},
    {"视频", "云端视频"},
    {"音乐", "云端音乐"},
    {"文档", "云端文档"},
    {"电子书", "云端电子书"},
    {"通讯录", "同步日志"},
    {"云应用", "云笔记"},
    {"即拍即传", "上传照片", Leaving::ByItsButton, "取消"},
    {"拼图", "选择照片", Leaving::ByATapBeside},
    {"传输管理", "一键暂停", Leaving::ByATapBeside},
};
// Beside every popover of the master list, over the detail column.
constexpr int kBesidePopoverX = 900;
constexpr int kBesidePopoverY = 400;

class VeloraWindowRunTest : public ::testing::Test {
protected:
    const testserver::TestSubscriber subscriber{};
    std::unique_ptr<XvfbDisplay> display;
    std::unique_ptr<XTestDesktop> desktop;
    TempDirectory folder;
    std::unique_ptr<CloudSimProcess> service;
    pid_t velora = 0;
    std::unique_ptr<OutputLines> told;
    ToldScreen screen;
    SteadyClock::time_point lastMasterRowShown;

    void SetUp() override {
        // The window fills the display, the pointer resting in it.
        display = XvfbDisplay::start(1024, 768);
        if (!display) GTEST_SKIP() << "Xvfb is not installed";
        desktop = std::make_unique<XTestDesktop>(display->name());
        ASSERT_TRUE(desktop->isOpen());
        service = std::make_unique<CloudSimProcess>();
        ASSERT_NO_FATAL_FAILURE(skipTheFirstRunGuide());
        const std::string https = service->httpsBaseUrl();
        FILE* output = nullptr;
        velora = ProgramRun::startReadingOutput(
            {CloudSimProcess::programBeside("velora")},
            {"VELORA_CLOUD_URL=" + service->baseUrl(),
             "VELORA_CLOUD_HTTPS_URL=https://localhost" + https.substr(https.rfind(':')),
             "VELORA_TRUSTED_CA_FILE=" + service->authorityFile(), "VELORA_DATA_DIR=" + dataFolder().string(),
             std::string(platform::ui::window::ScreenTeller::kVariable) + "=1", "VELORA_HEADLESS=0",
             // A click that comes within moments of the window gaining the
             // focus (the pointer entering it) is a click all the same.
             "SDL_MOUSE_FOCUS_CLICKTHROUGH=1", withoutLeakCheck()},
            output);
        told = std::make_unique<OutputLines>(output);
    }
    void TearDown() override {
        if (velora > 0) {
            kill(velora, SIGTERM);
            waitpid(velora, nullptr, 0);
        }
        told.reset();
    }

    std::filesystem::path dataFolder() const { return folder / "data"; }

    // The leak checker cannot follow the libraries SDL loads for the display
    // (as in the window's own tests); the other checks stay.
    static std::string withoutLeakCheck() {
        const char* options = std::getenv("ASAN_OPTIONS");
        return std::string("ASAN_OPTIONS=") + (options ? std::string(options) + ":" : "") + "detect_leaks=0";
    }

    // The guide has its own walk; here the launch goes to the sign-in.
    void skipTheFirstRunGuide() {
        platform::Paths::setDataDirectory(dataFolder());
        UserDefaults::resetStandardUserDefaults();
        UserDefaults::standardUserDefaults().setObject(Value("0"), QuindleforIpadAppDelegate::kFirstNewUserKey);
        ASSERT_TRUE(UserDefaults::standardUserDefaults().synchronize());
        platform::Paths::setDataDirectory("");
        UserDefaults::resetStandardUserDefaults();
    }

    // Reads the screens the window tells until one satisfies `shows`.
    bool awaitScreen(const std::function<bool(const ToldScreen&)>& shows) {
        const auto deadline = SteadyClock::now() + kPatience;
        while (!shows(screen)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
            const std::optional<std::string> start = told->awaitLineAfter(std::string(kScreenStart), left);
            if (!start) return false;
            screen = readScreen(*start);
        }
        return true;
    }
    bool awaitText(const std::string& text, int left = 0) {
        return awaitScreen([&](const ToldScreen& shown) { return shown.find(text, left).has_value(); });
    }
    bool awaitNoText(const std::string& text) {
        return awaitScreen([&](const ToldScreen& shown) { return !shown.find(text); });
    }
    // The screens told so far, without waiting for more.
    void catchUp() {
        while (const auto start = told->awaitLineAfter(std::string(kScreenStart), std::chrono::milliseconds(0))) {
            screen = readScreen(*start);
        }
    }

    ToldScreen readScreen(const std::string& start) {
        ToldScreen read;
        std::string scaleWord;
        std::istringstream(start) >> read.originX >> read.originY >> scaleWord >> read.scale;
        for (;;) {
            const std::optional<std::string> line = told->next(kPatience);
            if (!line || *line == kScreenEnd) return read;
            ToldText text;
            std::istringstream fields(*line);
            fields >> text.x >> text.y >> text.width >> text.height;
            std::getline(fields >> std::ws, text.text);
            read.texts.push_back(std::move(text));
        }
    }

    void tapAt(int x, int y) {
        desktop->moveTo(screen.originX + x * screen.scale, screen.originY + y * screen.scale);
        desktop->click();
    }
    // Taps the middle of the text where the window told it last.
    void tapText(const std::string& text, int left = 0, int right = kAnyColumn) {
        catchUp();
        const std::optional<ToldText> shown = screen.find(text, left, right);
        ASSERT_TRUE(shown) << "no \"" << text << "\" on the screen:\n" << screen.all();
        tapAt(shown->x + shown->width / 2, shown->y + shown->height / 2);
    }
    // Taps a field by what it shows and types into it, until the window
    // shows what was typed (`shown`: a secure field's stars).
    void typeInto(const std::string& field, const std::string& text, const std::string& shown) {
        ASSERT_NO_FATAL_FAILURE(tapText(field));
        desktop->type(text);
        ASSERT_TRUE(awaitText(shown)) << screen.all();
    }
    // The master list takes a row's touch a second after it took the last
    // one, as a person who waits that long finds it: the pause is the list's
    // rule, not something this run waits to see not happen. It counts from
    // when the last row's screen showed, which the list took its touch
    // before, however late a busy window took it.
    void openMasterRow(const std::string& title, const std::string& shown, int shownFrom = kDetailColumn) {
        std::this_thread::sleep_until(lastMasterRowShown +
                                      std::chrono::duration<double>(RootViewController::kTapPauseSeconds * 1.5));
        ASSERT_NO_FATAL_FAILURE(tapText(title, 0, kDetailColumn));
        ASSERT_TRUE(awaitText(shown, shownFrom)) << title << ":\n" << screen.all();
        lastMasterRowShown = SteadyClock::now();
    }
    bool signedIn() {
        return awaitScreen([&](const ToldScreen& shown) {
            return shown.shows(subscriber.account + "（在线）") && !shown.shows(kPasswordPlaceholder);
        });
    }
};

TEST_F(VeloraWindowRunTest, SignsInOpensEachRowsScreenSendsFeedbackAndSignsOut) {
    ASSERT_TRUE(awaitText(kPasswordPlaceholder)) << screen.all();
    ASSERT_NO_FATAL_FAILURE(typeInto(kAccountPlaceholder, subscriber.account, subscriber.account));
    ASSERT_NO_FATAL_FAILURE(
        typeInto(kPasswordPlaceholder, subscriber.password, std::string(subscriber.password.size(), '*')));
    ASSERT_NO_FATAL_FAILURE(tapText("登录"));
    ASSERT_TRUE(signedIn()) << screen.all();

    for (const MasterRow& row : kRows) {
        ASSERT_NO_FATAL_FAILURE(openMasterRow(row.title, row.shown));
        if (row.leaving == Leaving::Replaced) continue;
        if (row.leaving == Leaving::ByItsButton) {
            ASSERT_NO_FATAL_FAILURE(tapText(row.button));
        } else {
            tapAt(kBesidePopoverX, kBesidePopoverY);
        }
        ASSERT_TRUE(awaitNoText(row.shown)) << row.title << ":\n" << screen.all();
    }

    ASSERT_NO_FATAL_FAILURE(openMasterRow("设置", kFeedbackRow, 0));
    ASSERT_NO_FATAL_FAILURE(tapText(kFeedbackRow));
    ASSERT_TRUE(awaitText(FeedBackViewController::kPlaceholder)) << screen.all();
    ASSERT_NO_FATAL_FAILURE(typeInto(FeedBackViewController::kPlaceholder, kFeedback, kFeedback));
    ASSERT_NO_FATAL_FAILURE(tapText("提交"));
    ASSERT_TRUE(awaitText(FeedBackViewController::kThanksMessage)) << screen.all();
    ASSERT_NO_FATAL_FAILURE(tapText(FeedBackViewController::kOkTitle));
    ASSERT_TRUE(awaitNoText(FeedBackViewController::kThanksMessage)) << screen.all();

    ASSERT_NO_FATAL_FAILURE(tapText(SettingViewController::kTitle, kDetailColumn));
    ASSERT_TRUE(awaitText(kSignOutTitle)) << screen.all();
    ASSERT_NO_FATAL_FAILURE(tapText(kSignOutTitle));
    ASSERT_TRUE(awaitText(kSignOutQuestion)) << screen.all();
    ASSERT_NO_FATAL_FAILURE(tapText(UserLoginViewController::kOkTitle));
    ASSERT_TRUE(awaitText(kPasswordPlaceholder)) << screen.all();
}

// The service stands for the phone: the code it printed finishes the
// SMS sign-in.
TEST_F(VeloraWindowRunTest, AnSmsSignInFinishesWithTheCodeTheServicePrinted) {
    ASSERT_TRUE(awaitText(kPasswordPlaceholder)) << screen.all();
    const std::optional<ToldText> background = screen.find("bgLogin.png");
    ASSERT_TRUE(background) << screen.all();
    const CGRect button = UserLoginViewController::kSmsSignInFrame;
    tapAt(background->x + static_cast<int>(CGRectGetMidX(button)),
          background->y + static_cast<int>(CGRectGetMidY(button)));
    ASSERT_TRUE(awaitText(LoginForMessageView::kGetCodeTitle)) << screen.all();

    ASSERT_NO_FATAL_FAILURE(typeInto(kSmsNumberPlaceholder, subscriber.account, subscriber.account));
    ASSERT_NO_FATAL_FAILURE(tapText(LoginForMessageView::kGetCodeTitle));
    ASSERT_TRUE(awaitText(LoginForMessageController::kSentMessage)) << screen.all();
    const std::optional<std::string> code = service->awaitLineAfter("SMS to " + subscriber.account + ": ", kPatience);
    ASSERT_TRUE(code);
    ASSERT_NO_FATAL_FAILURE(tapText(LoginForMessageController::kOkTitle));
    ASSERT_TRUE(awaitNoText(LoginForMessageController::kSentMessage)) << screen.all();

    ASSERT_NO_FATAL_FAILURE(typeInto(kSmsCodePlaceholder, *code, std::string(code->size(), '*')));
    ASSERT_NO_FATAL_FAILURE(tapText(kSmsSignInTitle));
    ASSERT_TRUE(signedIn()) << screen.all();
}

}  // namespace
