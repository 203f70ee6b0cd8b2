// velora: the application (QuindleforIpadAppDelegate through
// UIApplicationMain) in a desktop window while a display is present, or
// headless with "--screenshot FILE.png", which writes its screen once the
// launch has settled. "--open-url URL" launches the application with that
// URL to open, or hands the URL to the instance already running
// (desktop/velora.desktop sends the browser's "oauth" returns this way).
//
// Without a display and without --screenshot, or with "--report", "--play"
// or "--play-url", it prints the report run instead: the subscriber (the
// first argument, else the configured number) signs in through the sign-in
// chain with the password from VELORA_PASSWORD, and the session's ids,
// catalogs and quota show (SignInReport), then the file manager's first
// folder from the cached folder tree (FolderTreeReport), saved on exit, then
// the first page of the account's SMS and MMS records (MessageReport) with
// the attachment files of each MMS, the cloud contact count and the counters
// of a merge of the device book with the cloud book (ContactSyncReport), and
// a file sent up through the upload queue and fetched back through the
// download queue with the sha256 digests of both copies (TransferReport).
// "--play NAME" signs in and then streams the file of that name of the
// subscriber's music folder, "--play-url URL" streams any address (a radio
// station's too), printing the states, the progress and the stream titles
// (StreamPlayReport). The report is printed and also shown on the screen: in
// a desktop window while a display is present (VELORA_HEADLESS=1 keeps it
// headless) until the window is closed, and as a picture with "--report
// --screenshot FILE.png". When the cloud service does not answer, the first
// folder of the account's saved folder tree shows instead, after a notice
// that browsing is offline.
//
// VELORA_TRUSTED_CA_FILE names an extra certificate authority to trust, such
// as the loopback service's.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CloudClient/int/framework/Config.h"
#include "Classes/ApplicationHooks.h"
#include "Classes/ContactSyncReport.h"
#include "Classes/FolderTreeReport.h"
#include "Classes/MessageReport.h"
#include "Classes/PrintedLines.h"
#include "Classes/SignInReport.h"
#include "Classes/StreamPlayReport.h"
#include "Classes/TransferReport.h"
#include "Classes/shell/QuindleforIpadAppDelegate.h"
#include "Classes/shell/StatisticsSending.h"
#include "Classes/shell/signin/UserLoginViewController.h"
#include "Classes/session/core/AppContextManagement.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/TLSContext.h"
#include "platform/ui/ScreenSnapshot.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/window/UIApplicationMain.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/text/UITextView.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/window/ScreenWindow.h"

using namespace velora::app;
using namespace velora::cloud;
using namespace velora::platform;
using namespace velora::platform::net;
using namespace velora::platform::ui;
using namespace velora::platform::ui::window;

namespace {
constexpr const char* kPasswordVariable = "VELORA_PASSWORD";
constexpr const char* kTrustedAuthorityVariable = "VELORA_TRUSTED_CA_FILE";
constexpr const char* kScreenshotOption = "--screenshot";
constexpr const char* kPlayOption = "--play";
constexpr const char* kPlayUrlOption = "--play-url";
constexpr const char* kReportOption = "--report";
constexpr const char* kDelegateClassName = "QuindleforIpadAppDelegate";

struct Options {
    bool report = false;
    std::optional<std::string> screenshot;
    std::optional<std::string> play;
    std::optional<std::string> playUrl;
    std::vector<std::string> arguments;
};

Options readOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == kReportOption) {
            options.report = true;
        } else if (argument == kScreenshotOption && i + 1 < argc) {
            options.screenshot = argv[++i];
        } else if (argument == kPlayOption && i + 1 < argc) {
            options.play = argv[++i];
        } else if (argument == kPlayUrlOption && i + 1 < argc) {
            options.playUrl = argv[++i];
        } else {
            options.arguments.push_back(argument);
        }
    }
    return options;
}

// The key window: a title over the report's text.
std::shared_ptr<UIWindow> reportWindow(const std::string& report) {
    const CGRect screen = UIScreen::mainScreen().bounds();
    auto window = std::make_shared<UIWindow>(screen);
    window->setBackgroundColor(UIColor::colorWithRed(0.86, 0.9, 0.95, 1));
    auto title = std::make_shared<UILabel>(CGRect{{40, 30}, {screen.size.width - 80, 40}});
    title->setText("Velora");
    title->setFont(UIFont::boldSystemFontOfSize(28));
    title->setBackgroundColor(UIColor::clearColor());
    auto text = std::make_shared<UITextView>(CGRect{{40, 90}, {screen.size.width - 80, screen.size.height - 130}});
    text->setText(report);
    text->setFont(UIFont::systemFontOfSize(16));
    text->setEditable(false);
    text->layer().setCornerRadius(8);
    window->addSubview(title);
    window->addSubview(text);
    window->makeKeyAndVisible();
    return window;
}

// The printed run, shown in a window or as a picture as well.
int runReport(const Options& options) {
    if (options.playUrl) return StreamPlayReport(std::cout, std::cerr).playUrl(*options.playUrl);
    const char* password = std::getenv(kPasswordVariable);
    if (!password) {
        std::cerr << "velora: no password: set " << kPasswordVariable << std::endl;
        return 1;
    }
    const std::string account =
        !options.arguments.empty() ? options.arguments[0] : Config::getInstance().strMobileNumber().value_or("");
    // The session's usage records go to the service as the application sends
    // them: unsent, they would pile up run after run, each sign-in reading them all.
    StatisticsSending statistics;
    statistics.start();
    if (options.play) {
        if (int failed = SignInReport(std::cout, std::cerr).run(account, password)) return failed;
        return StreamPlayReport(std::cout, std::cerr).playFromMusicFolder(account, *options.play);
    }
    // Each line shows the moment it is known; the window gets the whole report.
    PrintedLines shown(std::cout), problems(std::cerr);
    const bool online = FolderTreeReport::serviceReachable();
    int result = online ? SignInReport(shown, problems).run(account, password)
                        : FolderTreeReport(shown, problems).runOffline(account);
    if (online && result == 0) result = FolderTreeReport(shown, problems).run();
    if (online && result == 0) result = MessageReport(shown, problems).run();
    if (online && result == 0) {
        result = ContactSyncReport(shown, problems)
                     .run(AppContextManagement::shareAppContextManagement().aasToken().value_or(""));
    }
    if (result == 0) result = TransferReport(shown, problems).run();

    const auto window = reportWindow(shown.str() + problems.str());
    if (options.screenshot && !ScreenSnapshot::writePNG(*options.screenshot)) {
        std::cerr << "velora: could not write " << *options.screenshot << std::endl;
        return 1;
    }
    if (auto desktop = ScreenWindow::open()) {
        desktop->attach([] { RunLoop::main().stop(); });
        RunLoop::main().run();
    }
    if (online) FolderTreeReport::save();
    return result;
}

// The report's options ask for it; else it is what shows where the
// application could not (no display and no picture to write).
bool wantsReport(const Options& options) {
    if (options.report || options.play || options.playUrl) return true;
    return !options.screenshot && !ScreenWindow::displayAvailable();
}

}  // namespace

int main(int argc, char** argv) {
    ApplicationHooks::install();
    registerApplicationDelegateClass(kDelegateClassName, [] { return std::make_shared<QuindleforIpadAppDelegate>(); });
    if (const char* authority = std::getenv(kTrustedAuthorityVariable)) {
        TLSContext::setExtraTrustedAuthorityFile(authority);
    }
    const Options options = readOptions(argc, argv);
    const bool opensURL = launchOptionsFromArguments(argc, argv)->get(UIApplication::kLaunchOptionsURLKey).isString();
    if (!opensURL && wantsReport(options)) return runReport(options);
    // The subscriber that the automatic sign-in signs in, as the report's.
    if (!options.arguments.empty() && !options.arguments.front().starts_with("--")) {
        UserLoginViewController::setSignInAccount(options.arguments.front());
    }
    return UIApplicationMain(argc, argv, nullptr, kDelegateClassName);
}
