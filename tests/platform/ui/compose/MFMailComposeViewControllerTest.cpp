/*
 * Tests the mail composer without any screen: each test fills in a composer, ends it through
 * finishWithResult and looks at what the delegate heard and what landed in the outbox. A sent mail
 * is read back from the path the composer reports and parsed, so headers, parts and encodings are
 * checked as a mail reader would see them. The outbox folder comes from an environment variable
 * that the fixture sets before each test and clears afterwards.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/ui/compose/MFMailComposeViewController.h"
#include "platform/ui/compose/MailOutbox.h"
#include "support/system/EmlReader.h"
#include "support/system/TempDirectory.h"

using namespace velora::platform;
using namespace velora::platform::ui;
using velora::testsupport::EmlReader;
using velora::testsupport::TempDirectory;

namespace {

class ResultRecorder : public MFMailComposeViewControllerDelegate {
public:
    std::vector<MFMailComposeResult> results;
    // Overwritten by each result, so a successful sending after a failed one brings it back to
    // null.
    ErrorRef lastError;
    void mailComposeControllerDidFinishWithResult(MFMailComposeViewController&, MFMailComposeResult result,
                                                  const ErrorRef& error) override {
        results.push_back(result);
        lastError = error;
    }
};

class MFMailComposeViewControllerTest : public ::testing::Test {
protected:
    TempDirectory outbox;
    std::shared_ptr<ResultRecorder> recorder = std::make_shared<ResultRecorder>();
    std::shared_ptr<MFMailComposeViewController> composer = std::make_shared<MFMailComposeViewController>();

    void SetUp() override {
        ::setenv(MailOutbox::kFolderVariable, (outbox / "Outbox").c_str(), 1);
        composer->setMailComposeDelegate(recorder);
    }
    void TearDown() override { ::unsetenv(MailOutbox::kFolderVariable); }

    // A missing folder counts as 0, because the directory iterator would throw for it. Tests can
    // therefore count before anything has been sent.
    std::size_t filesInOutbox() const {
        if (!std::filesystem::exists(outbox / "Outbox")) return 0;
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(outbox / "Outbox"),
                                                      std::filesystem::directory_iterator()));
    }
    static std::string contents(const std::string& path) {
        // Binary mode keeps CR LF as written, which the check on line endings depends on.
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

}  // namespace

TEST_F(MFMailComposeViewControllerTest, EachResultReachesTheDelegateAndOnlySendingWritesTheOutbox) {
    composer->setToRecipients({"friend@example.com"});
    for (MFMailComposeResult result :
         {MFMailComposeResult::Cancelled, MFMailComposeResult::Saved, MFMailComposeResult::Failed}) {
        // The same composer is finished several times in a row. The first three results reach the
        // delegate but write nothing, so the count of 1 further down belongs to Sent alone.
        composer->finishWithResult(result);
        EXPECT_EQ(recorder->results.back(), result);
        EXPECT_EQ(filesInOutbox(), 0u);
    }
    composer->finishWithResult(MFMailComposeResult::Sent);
    EXPECT_EQ(recorder->results.back(), MFMailComposeResult::Sent);
    // Pins the numeric value of Sent, so reordering the enum would be noticed.
    EXPECT_EQ(static_cast<int>(recorder->results.back()), 2);
    EXPECT_EQ(recorder->lastError, nullptr);
    ASSERT_TRUE(composer->sentMessagePath());
    EXPECT_EQ(filesInOutbox(), 1u);
    struct stat info {};
    ASSERT_EQ(::stat(composer->sentMessagePath()->c_str(), &info), 0);
    // The mask removes the file type from the mode; what remains must be read and write for the
    // owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(MFMailComposeViewControllerTest, SentMailReadsBackWithItsTextAndAttachments) {
    composer->setToRecipients({"a@example.com", "b.c+d@example.org"});
    composer->setCcRecipients({"cc@example.com"});
    composer->setSubject("邮件");
    composer->setMessageBody("<p>下载地址为：http://example.com/f?id=1</p>", true);
    // A zero byte, 0xff and a CR LF pair would all be damaged if the attachment were handled as
    // text at any point.
    const Bytes picture{0x89, 'P', 'N', 'G', 0x00, 0xff, '\r', '\n'};
    composer->addAttachmentData(picture, "image/png", "照片 1.png");
    // A content type containing a line break is replaced as a whole by application/octet-stream,
    // so its second line never becomes a header. The quote in the file name is kept, escaped as
    // %22.
    composer->addAttachmentData(Bytes{'x'}, "text/plain\r\nX-Evil: 1", "notes\".txt");

    composer->finishWithResult(MFMailComposeResult::Sent);

    ASSERT_TRUE(composer->sentMessagePath());
    const std::string text = contents(*composer->sentMessagePath());
    EmlReader mail(text);
    EXPECT_EQ(mail.headers().at("to"), "a@example.com, b.c+d@example.org");
    EXPECT_EQ(mail.headers().at("cc"), "cc@example.com");
    EXPECT_EQ(mail.headers().at("subject"), "邮件");
    EXPECT_EQ(mail.headers().at("mime-version"), "1.0");
    EXPECT_TRUE(mail.headers().contains("date"));
    EXPECT_FALSE(mail.headers().contains("x-evil"));
    ASSERT_EQ(mail.parts().size(), 3u);
    EXPECT_EQ(mail.parts()[0].headers.at("content-type"), "text/html; charset=UTF-8");
    EXPECT_EQ(mail.parts()[0].body, "<p>下载地址为：http://example.com/f?id=1</p>");
    EXPECT_EQ(mail.parts()[1].headers.at("content-type"), "image/png");
    // The name is percent-encoded byte by byte: each of the two Chinese characters is three bytes
    // in UTF-8, giving six escapes, and the space becomes %20.
    EXPECT_EQ(mail.parts()[1].headers.at("content-disposition"),
              "attachment; filename*=UTF-8''%E7%85%A7%E7%89%87%201.png");
    EXPECT_EQ(mail.parts()[1].body, std::string(picture.begin(), picture.end()));
    EXPECT_EQ(mail.parts()[2].headers.at("content-type"), "application/octet-stream");
    EXPECT_EQ(mail.parts()[2].headers.at("content-disposition"), "attachment; filename*=UTF-8''notes%22.txt");
    std::vector<std::string> names;
    // Cuts each header line at its colon, so the comparison fixes the order of the headers and
    // would also reveal a repeated or additional one.
    for (const std::string& line : mail.headerLines()) names.push_back(line.substr(0, line.find(':')));
    EXPECT_EQ(names, (std::vector<std::string>{"From", "To", "Cc", "Subject", "Date", "X-Unsent", "MIME-Version",
                                               "Content-Type"}));
    // Finds the first LF and the first CR LF. The two positions differ by one only if the CR
    // stands directly before that LF.
    EXPECT_EQ(text.find("\n"), text.find("\r\n") + 1) << "every line ends in CR LF";
}

TEST_F(MFMailComposeViewControllerTest, LineBreaksInTheSubjectMakeNoHeaders) {
    composer->setToRecipients({"friend@example.com"});
    composer->setSubject("Hello\r\nBcc: victim@example.com\r\n\r\nforged body");
    composer->setMessageBody("plain body", false);

    composer->finishWithResult(MFMailComposeResult::Sent);

    ASSERT_TRUE(composer->sentMessagePath());
    EmlReader mail(contents(*composer->sentMessagePath()));
    EXPECT_FALSE(mail.headers().contains("bcc"));
    // Each CR and each LF turns into one space: the first pair leaves two spaces, the double pair
    // four. The Bcc text stays in the subject as plain words.
    EXPECT_EQ(mail.headers().at("subject"), "Hello  Bcc: victim@example.com    forged body");
    ASSERT_EQ(mail.parts().size(), 1u);
    EXPECT_EQ(mail.parts()[0].headers.at("content-type"), "text/plain; charset=UTF-8");
    EXPECT_EQ(mail.parts()[0].body, "plain body");
}

TEST_F(MFMailComposeViewControllerTest, ARecipientThatIsNoBareAddressFailsTheSending) {
    // In order: a line break, a display name, two at signs, nothing before the at sign, nothing
    // after it, and a comma. The comma matters because recipients are joined with commas in the To
    // header.
    for (const char* recipient : {"friend@example.com\r\nBcc: victim@example.com", "Friend <friend@example.com>",
                                  "a@b@c", "@example.com", "friend@", "a,b@example.com"}) {
        composer->setToRecipients({recipient});
        composer->finishWithResult(MFMailComposeResult::Sent);
        EXPECT_EQ(recorder->results.back(), MFMailComposeResult::Failed) << recipient;
        ASSERT_NE(recorder->lastError, nullptr);
        // The failure is reported through the delegate with a specific code although Sent was
        // asked for, and no file may be left behind by any of the tries.
        EXPECT_EQ(recorder->lastError->code(), MailOutbox::kInvalidRecipientError);
    }
    EXPECT_EQ(filesInOutbox(), 0u);
}

TEST_F(MFMailComposeViewControllerTest, ALongChineseSubjectIsFoldedIntoWholeCharacters) {
    std::string subject;
    // Forty repeats of three characters at three bytes each make 360 bytes, far more than one
    // header line may hold, so the subject has to be split. No recipient is set, and sending still
    // succeeds.
    for (int i = 0; i < 40; ++i) subject += "云存储";
    composer->setSubject(subject);
    composer->finishWithResult(MFMailComposeResult::Sent);

    ASSERT_TRUE(composer->sentMessagePath());
    const std::string text = contents(*composer->sentMessagePath());
    std::istringstream lines(text);
    // getline removes only the LF, so the CR is counted in the 78. The limit applies to all lines
    // of the file, not just the subject.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 78u);
    // The pieces must join up to the same text again, which would fail if a fold had cut a
    // character in the middle of its bytes.
    EXPECT_EQ(EmlReader(text).headers().at("subject"), subject);
}

TEST_F(MFMailComposeViewControllerTest, AvailabilitySwitches) {
    EXPECT_TRUE(MFMailComposeViewController::isClassAvailable());
    EXPECT_TRUE(MFMailComposeViewController::canSendMail());
    MFMailComposeViewController::setCanSendMail(false);
    EXPECT_FALSE(MFMailComposeViewController::canSendMail());
    // The switch is static and outlives the test, so it has to be turned back on for the tests
    // that follow.
    MFMailComposeViewController::setCanSendMail(true);
}
