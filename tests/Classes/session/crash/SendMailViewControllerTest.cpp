/*
 * Checks how crash logs are offered for mailing and when they are deleted. The screen looks for
 * logs in the documents folder and, if there are some, presents a mail composer with them
 * attached, or opens a mailto address when the device cannot send mail. The tests play the user by
 * finishing the composer with a result. Documents, outbox and opened addresses are redirected for
 * each test, because they are otherwise settings of the whole process.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Classes/session/crash/CrashMailSettings.h"
#include "Classes/session/crash/SendMailViewController.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/compose/MailOutbox.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"
#include "support/system/TempDirectory.h"

using namespace velora::app;
using namespace velora::platform;
using namespace velora::platform::ui;
using velora::testsupport::TempDirectory;

namespace {

class SendMailViewControllerTest : public ::testing::Test {
protected:
    TempDirectory directory;
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRect{{0, 0}, {1024, 768}});
    std::shared_ptr<SendMailViewController> screen = std::make_shared<SendMailViewController>();
    std::shared_ptr<URLOpener> opener = std::make_shared<URLOpener>();

    void SetUp() override {
        Paths::setDataDirectory(directory.path().string());
        ::setenv(MailOutbox::kFolderVariable, (directory.path() / "Outbox").c_str(), 1);
        // This opener keeps the addresses it is given, which lets a test see what would have been
        // opened.
        UIApplication::sharedApplication().setURLOpener(opener);
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
    }
    // Whether mail can be sent, and the URL opener, are settings of the process. They are put back
    // here and not in the tests, so it also happens when an assertion ends a test early.
    void TearDown() override {
        MFMailComposeViewController::setCanSendMail(true);
        UIApplication::sharedApplication().setURLOpener(URLOpener::fromSettings());
        ::unsetenv(MailOutbox::kFolderVariable);
        Paths::setDataDirectory("");
    }

    // The name must end in ".txt" for the file to count as a crash log.
    std::string writeLog(const std::string& name) {
        const std::string path = Paths::documentsDirectory() + "/" + name;
        std::ofstream(path) << "crash of " << name;
        return path;
    }
    // Gives null both when nothing is presented and when it is some other screen, so the tests
    // assert on it before using it.
    std::shared_ptr<MFMailComposeViewController> composer() const {
        return std::dynamic_pointer_cast<MFMailComposeViewController>(screen->presentedViewController());
    }
};

}  // namespace

TEST_F(SendMailViewControllerTest, WithoutLogsNothingIsOffered) {
    screen->sendCrashLogs();
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_TRUE(opener->openedURLs().empty());
}

TEST_F(SendMailViewControllerTest, ASentMailCarriesEveryLogAndDeletesThem) {
    const std::string first = writeLog("CashLog.txt");
    const std::string second = writeLog("older.txt");
    screen->sendCrashLogs();

    ASSERT_NE(composer(), nullptr);
    // A reference into the composer. It is read only before finishWithResult, which takes the
    // composer off the screen and may end its life.
    const MailMessage& mail = composer()->message();
    EXPECT_EQ(mail.subject, "Trevix TV Crash Logs");
    EXPECT_EQ(mail.toRecipients, CrashMailSettings::shared().composerRecipients);
    EXPECT_EQ(mail.body, "It is Trevix TV Crash Logs!");
    ASSERT_EQ(mail.attachments.size(), 2u);
    for (const auto& attachment : mail.attachments) {
        EXPECT_EQ(attachment.mimeType, "text/plain");
        // The attachments carry the full path as their name, and either order is accepted.
        EXPECT_TRUE(attachment.fileName == first || attachment.fileName == second);
    }

    // Reporting the mail as sent is what triggers the deletion. Until then the files have to stay,
    // since the user can still cancel.
    composer()->finishWithResult(MFMailComposeResult::Sent);
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_FALSE(std::filesystem::exists(second));
}

TEST_F(SendMailViewControllerTest, AMailNotSentKeepsTheLogs) {
    for (MFMailComposeResult result :
         {MFMailComposeResult::Cancelled, MFMailComposeResult::Saved, MFMailComposeResult::Failed}) {
        // The same screen serves all three rounds, so each must end with the composer dismissed
        // before the next can present one. A saved draft counts as not sent, like a cancelled or
        // failed mail.
        const std::string log = writeLog("CashLog.txt");
        screen->sendCrashLogs();
        ASSERT_NE(composer(), nullptr);
        composer()->finishWithResult(result);
        EXPECT_EQ(screen->presentedViewController(), nullptr);
        EXPECT_TRUE(std::filesystem::exists(log)) << static_cast<int>(result);
    }
}

TEST_F(SendMailViewControllerTest, WithoutAComposerTheMailAddressIsOpened) {
    writeLog("CashLog.txt");
    // Must be set before sendCrashLogs(), which then has to choose the address over the composer.
    MFMailComposeViewController::setCanSendMail(false);
    screen->sendCrashLogs();

    EXPECT_EQ(screen->presentedViewController(), nullptr);
    ASSERT_EQ(opener->openedURLs().size(), 1u);
    // The address has its own subject and body texts, separate from the composer's, with spaces
    // written as %20 because a URL cannot contain them.
    EXPECT_EQ(opener->openedURLs()[0].absoluteString(),
              "mailto:crash-logs@velora.invalid?subject=Trevix%20TV%20Crash%20Logs!&body=It%20is%20Quindle%20Crash%20Logs!");
}
