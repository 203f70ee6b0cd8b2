/*
 * Drives the mail and message composers as a user would, through a host screen, and checks both
 * what is displayed and what is written to disk. Each test presents a composer as a form sheet,
 * types into it, taps a bar button, then reads the delegate's result and the files in a temporary
 * folder. The folder is passed in an environment variable, which has to be set before anything is
 * sent.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/foundation/FileManager.h"
#include "platform/ui/compose/MFMailComposeViewController.h"
#include "platform/ui/compose/MFMessageComposeViewController.h"
#include "platform/ui/compose/MailOutbox.h"
#include "platform/ui/compose/MessageOutbox.h"
#include "platform/ui/ScreenSnapshot.h"
#include "platform/ui/testing/UIDriver.h"
#include "support/system/EmlReader.h"
#include "support/graphics/ReferenceImage.h"
#include "support/system/TempDirectory.h"

namespace velora::platform::ui {
namespace {

using testing::UIDriver;
using testsupport::EmlReader;
using testsupport::ReferenceImage;
using testsupport::TempDirectory;

// Serves as delegate for both composers and keeps their results apart. It also takes the finished
// composer down, without animation, which leaves the host free to present the next one.
struct Results : MFMailComposeViewControllerDelegate, MFMessageComposeViewControllerDelegate {
    std::vector<int> mail;
    std::vector<int> messages;
    void mailComposeControllerDidFinishWithResult(MFMailComposeViewController& composer, MFMailComposeResult result,
                                                  const ErrorRef&) override {
        mail.push_back(static_cast<int>(result));
        composer.dismissModalViewControllerAnimated(false);
    }
    void messageComposeViewControllerDidFinishWithResult(MFMessageComposeViewController& composer,
                                                         MessageComposeResult result) override {
        messages.push_back(static_cast<int>(result));
        composer.dismissModalViewControllerAnimated(false);
    }
};

class ComposeScreensTest : public ::testing::Test {
protected:
    TempDirectory data;
    UIDriver driver;
    std::shared_ptr<UIViewController> host = std::make_shared<UIViewController>();
    std::shared_ptr<Results> results = std::make_shared<Results>();

    void SetUp() override {
        // Turns whatever the layout check reports into a test failure, so each test here also
        // covers the layout along its way.
        driver.checkLayoutAfterEachAction([](const std::string& findings) { ADD_FAILURE() << findings; });
        ::setenv(MailOutbox::kFolderVariable, (data / "Outbox").c_str(), 1);
        driver.keyWindow()->setRootViewController(host);
        driver.settle();
    }
    // The variable belongs to the whole process. Left set, it would point later tests at a
    // temporary folder that is no longer theirs.
    void TearDown() override { ::unsetenv(MailOutbox::kFolderVariable); }

    static std::vector<std::filesystem::path> filesIn(const std::string& folder) {
        std::vector<std::filesystem::path> files;
        // A folder that doesn't exist counts as empty, since directory_iterator would throw for
        // it.
        if (!std::filesystem::exists(folder)) return files;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
        return files;
    }
    static std::string contents(const std::filesystem::path& path) {
        const auto bytes = FileManager::defaultManager().contentsAtPath(path.string());
        return bytes ? std::string(bytes->begin(), bytes->end()) : "";
    }
    // The style is set before presenting, and settling lets the queued work finish, so that
    // lookups and screenshots see the finished screen.
    void present(const std::shared_ptr<UIViewController>& composer) {
        composer->setModalPresentationStyle(UIModalPresentationStyle::FormSheet);
        host->presentModalViewController(composer, false);
        driver.settle();
    }
};

TEST_F(ComposeScreensTest, AMailWithTwoAttachmentsIsShownEditedAndWrittenWithItsHeadersAndParts) {
    auto mail = std::make_shared<MFMailComposeViewController>();
    mail->setMailComposeDelegate(results);
    mail->setSubject("分享文件");
    mail->setToRecipients({"li@example.com"});
    mail->setMessageBody("<p>链接：<b>http://share/x</b></p>", true);
    mail->addAttachmentData(Bytes(2048, 'a'), "image/jpeg", "照片.jpg");
    mail->addAttachmentData(Bytes(10, 'b'), "text/plain", "notes.txt");
    present(mail);

    // Sizes are shown in units that suit them: 2048 bytes read as 2.0 KB, 10 bytes as 10 B.
    EXPECT_NE(driver.viewWithText("附件：照片.jpg (2.0 KB)"), nullptr) << driver.screenText();
    EXPECT_NE(driver.viewWithText("附件：notes.txt (10 B)"), nullptr);
    // The tags are stripped for display, and a space stands where the bold tag opened.
    EXPECT_EQ(mail->bodyView()->text(), "链接： http://share/x") << "an HTML body shows as its text";
    // Taken before the cc address is typed, so the reference picture has that field empty.
    ReferenceImage::expectMatches(*ScreenSnapshot::image(), ReferenceImage::beside("platform/ui", "compose-mail.png"), 3);

    driver.typeInto(*mail->ccField(), "wang@example.com");
    driver.tapBarItem(*driver.find<UINavigationBar>()->topItem()->rightBarButtonItem());
    ASSERT_EQ(results->mail, std::vector<int>{static_cast<int>(MFMailComposeResult::Sent)});
    const auto files = filesIn(data / "Outbox");
    // Stops the test if there is no file, because files[0] is read next.
    ASSERT_EQ(files.size(), 1u);
    EmlReader eml(contents(files[0]));
    EXPECT_EQ(eml.headers().at("to"), "li@example.com");
    EXPECT_EQ(eml.headers().at("cc"), "wang@example.com");
    EXPECT_EQ(eml.headers().at("subject"), "分享文件");
    // The body comes first and the attachments follow in the order they were added, so part 2 is
    // notes.txt with its ten bytes.
    ASSERT_EQ(eml.parts().size(), 3u);
    // The screen showed plain text, yet the mail carries the original HTML, because the body was
    // never edited.
    EXPECT_NE(eml.parts()[0].headers.at("content-type").find("text/html"), std::string::npos)
        << "an unedited HTML body is sent as given";
    EXPECT_EQ(eml.parts()[2].body, std::string(10, 'b'));
}

TEST_F(ComposeScreensTest, AMessageIsWrittenToTheSMSFolderAndCancelWritesNothing) {
    auto cancelled = std::make_shared<MFMessageComposeViewController>();
    cancelled->setMessageComposeDelegate(results);
    cancelled->setBody("draft");
    present(cancelled);
    // The left bar item cancels and the right one sends. The folder is checked while still empty,
    // so the single file found later must come from the second composer.
    driver.tapBarItem(*driver.find<UINavigationBar>()->topItem()->leftBarButtonItem());
    EXPECT_EQ(results->messages, std::vector<int>{static_cast<int>(MessageComposeResult::Cancelled)});
    EXPECT_TRUE(filesIn(MessageOutbox::folder()).empty());

    auto message = std::make_shared<MFMessageComposeViewController>();
    message->setMessageComposeDelegate(results);
    message->setRecipients({"10612000"});
    message->setBody("KTYP");
    present(message);
    ReferenceImage::expectMatches(*ScreenSnapshot::image(), ReferenceImage::beside("platform/ui", "compose-message.png"), 3);
    // The typed text is added behind the recipient already there, so 10612000 and the new number
    // end up together on one To line.
    driver.typeInto(*message->recipientsField(), ", 13800138000");
    driver.tapBarItem(*driver.find<UINavigationBar>()->topItem()->rightBarButtonItem());

    EXPECT_EQ(results->messages.back(), static_cast<int>(MessageComposeResult::Sent));
    // Only the mail variable is set, to Outbox in the temporary folder. The message folder follows
    // from it as a sibling named SMS.
    EXPECT_EQ(MessageOutbox::folder(), data / "SMS");
    const auto files = filesIn(MessageOutbox::folder());
    ASSERT_EQ(files.size(), 1u);
    // The file is a To line, an empty line and the body, with no line break at the end.
    EXPECT_EQ(contents(files[0]), "To: 10612000, 13800138000\n\nKTYP");
    // Masking with perms::all leaves just the permission bits, which must be exactly read and
    // write for the owner.
    EXPECT_EQ(std::filesystem::status(files[0]).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace
}  // namespace velora::platform::ui
