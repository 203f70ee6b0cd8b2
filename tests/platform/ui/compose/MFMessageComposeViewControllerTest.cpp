/*
 * Finishes one message composer with three different results and checks that its delegate hears
 * them in order as the numbers 0, 1 and 2. Whether text can be sent is a static switch of the
 * composer class, so the second test turns it back off after use.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/ui/compose/MFMessageComposeViewController.h"
#include "platform/ui/compose/MailOutbox.h"
#include "support/system/TempDirectory.h"

using namespace velora::platform::ui;
using velora::testsupport::TempDirectory;

namespace {
class MessageResultRecorder : public MFMessageComposeViewControllerDelegate {
public:
    std::vector<int> results;
    void messageComposeViewControllerDidFinishWithResult(MFMessageComposeViewController&,
                                                         MessageComposeResult result) override {
        // Stored as a plain number, so the test pins down the enum's numeric values and not just
        // its names.
        results.push_back(static_cast<int>(result));
    }
};
}  // namespace

TEST(MFMessageComposeViewControllerTest, TheUsersChoiceReachesTheDelegateWithThePlatformsCodes) {
    TempDirectory data;
    ::setenv(MailOutbox::kFolderVariable, (data / "Outbox").c_str(), 1);
    auto recorder = std::make_shared<MessageResultRecorder>();
    auto composer = std::make_shared<MFMessageComposeViewController>();
    composer->setMessageComposeDelegate(recorder);
    composer->setRecipients({"10612000"});
    composer->setBody("KTYP");

    // One composer is finished three times in a row; its recipients and body must still be there
    // afterwards.
    composer->finishWithResult(MessageComposeResult::Cancelled);
    composer->finishWithResult(MessageComposeResult::Sent);
    composer->finishWithResult(MessageComposeResult::Failed);

    EXPECT_EQ(recorder->results, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(composer->recipients(), std::vector<std::string>{"10612000"});
    EXPECT_EQ(composer->body(), "KTYP");
    ::unsetenv(MailOutbox::kFolderVariable);
}

TEST(MFMessageComposeViewControllerTest, ATabletCannotSendTextUntilSwitchedOn) {
    EXPECT_TRUE(MFMessageComposeViewController::isClassAvailable());
    EXPECT_FALSE(MFMessageComposeViewController::canSendText());
    MFMessageComposeViewController::setCanSendText(true);
    EXPECT_TRUE(MFMessageComposeViewController::canSendText());
    // The switch outlives this test, and the check above expects it to start off.
    MFMessageComposeViewController::setCanSendText(false);
}
