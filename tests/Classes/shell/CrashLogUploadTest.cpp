/*
 * Runs the upload of a crash log against a loopback service, from the offer in an alert to the
 * deletion of the file. A confirmed upload makes two exchanges in turn, first the file and then a
 * feedback entry, and the log may go only when both are accepted. The fixture points the
 * process-wide paths and configuration at a temporary folder and the loopback, and records each
 * change of the busy overlay. A collector registered for the same two request types lets the tests
 * wait for replies that leave the log in place.
 */
#include "Classes/shell/CrashLogUpload.h"

#include <gtest/gtest.h>

#include "CloudClient/int/business/FeedBack.h"
#include "CloudClient/int/framework/Config.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "support/cloud/ClientLoopbackFixture.h"
#include "support/transport/QuietNetwork.h"
#include "support/ui/VisibleAlerts.h"
#include "testserver/AccountServices.h"

namespace velora::app {
namespace {

using testserver::AccountServices;

constexpr const char* kFeedbackToken = "feedback-token";
// Invalid UTF-8 around the text: the log goes up byte for byte.
const std::string kLogBytes =
    std::string("\xff\xfe=====异常崩溃报告=====\n") + "\x80\xc3(" + std::string(1, '\0') + "end";

class CrashLogUploadTest : public testsupport::ClientLoopbackFixture {
protected:
    AccountServices* services = nullptr;
    // Every call of the overlay callback in order, so a complete run reads true, false and a
    // leftover overlay shows as a lone true.
    std::vector<bool> overlayShown;
    std::shared_ptr<ReplyCollector> replies = std::make_shared<ReplyCollector>();

    void SetUp() override {
        ClientLoopbackFixture::SetUp();
        services = &loopback->accountServices();
        // The data directory must be set first, since the documents directory created next is
        // derived from it.
        Paths::setDataDirectory(folder.path().string());
        FileManager::defaultManager().createDirectory(Paths::documentsDirectory(), true);
        Config& config = Config::getInstance();
        config.setStrFeedBackUrl(server.baseUrl() + AccountServices::kFeedbackFormPath);
        config.setStrFeedBackUploadUrl(server.baseUrl());
        config.setStrFeedbackToken(std::string(kFeedbackToken));
        services->feedback().acceptToken(kFeedbackToken);
        // The two steps carry different tokens: the file goes up under the account's token, the
        // feedback under its own. The service has to know both, and the refusal test forges one at
        // a time.
        services->feedback().acceptToken(cloud->account().token());
        for (int type : {FeedBack::CloudRequestFeedBackFileUpload, FeedBack::CloudRequestFeedBack}) {
            client.registerResponseHandler(replies, type);
        }
    }
    void TearDown() override {
        for (int type : {FeedBack::CloudRequestFeedBackFileUpload, FeedBack::CloudRequestFeedBack}) {
            client.unregisterResponseHander(replies, type);
        }
        testsupport::dismissVisibleAlerts();
        // The configuration and the paths outlive the test, so they are reset here. The base
        // class, which owns the loopback, is torn down last.
        Config::getInstance().setStrFeedbackToken(std::nullopt);
        Paths::setDataDirectory("");
        ClientLoopbackFixture::TearDown();
    }

    std::shared_ptr<CrashLogUpload> makeUpload(const char* prefix) {
        // The callback holds a plain pointer to the fixture, so an upload must not report after
        // its test has ended.
        return CrashLogUpload::create(prefix, [this](bool shown) { overlayShown.push_back(shown); });
    }
    // Worked out on each call, because it follows the data directory that SetUp changes.
    static std::string logPath() { return Paths::documentsDirectory() + "/CashLog.txt"; }
    static void writeLog() {
        const Bytes bytes(kLogBytes.begin(), kLogBytes.end());
        ASSERT_TRUE(FileManager::defaultManager().writeAtomically(logPath(), bytes));
    }
    static std::shared_ptr<UIAlertView> offered() {
        const auto alerts = UIAlertView::visibleAlerts();
        return alerts.empty() ? nullptr : alerts.back();
    }
    // Offers the upload and presses "上传".
    void confirm(CrashLogUpload& upload) {
        upload.debugfile();
        const auto alert = offered();
        ASSERT_TRUE(alert);
        alert->tapButtonWithTitle("上传");
        ASSERT_TRUE(pumpUntil([&] { return !alert->isVisible(); }));
    }
    std::vector<testserver::RecordedRequest> slotRequests() {
        return requestsTo(std::string("/") + FeedBack::kUploadPath);
    }
};

TEST_F(CrashLogUploadTest, SendsTheExactBytesWithItsFeedbackThenDeletesTheLog) {
    struct Case {
        const char* prefix;
        const char* fileId;
    };
    // The order matters: the service numbers the uploaded files as they come, so the first case
    // expects crashlog-1 and the second crashlog-2.
    for (const Case& c : {Case{CrashLogUpload::kMasterListPrefix, "crashlog-1"},
                          Case{CrashLogUpload::kHomeScreenPrefix, "crashlog-2"}}) {
        writeLog();
        overlayShown.clear();
        const auto upload = makeUpload(c.prefix);
        upload->debugfile();
        const auto alert = offered();
        ASSERT_TRUE(alert) << c.prefix;
        EXPECT_EQ(alert->tag(), CrashLogUpload::kAlertTag);
        EXPECT_EQ(alert->title(), "提示信息：");
        EXPECT_EQ(alert->message(), "检测到您上一次异常退出，是否上传故障日志？");
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "取消");
        EXPECT_EQ(upload->crashLogs(), std::vector<std::string>{logPath()});
        alert->tapButtonWithTitle("上传");

        // The log's deletion marks the end of the whole run. The checks below do not wait any
        // more, so by then the feedback must be stored and the overlay taken away.
        ASSERT_TRUE(pumpUntil([] { return !CrashLogUpload::crashLogExists(); })) << c.prefix;
        EXPECT_EQ(services->feedback().uploadedFile(c.fileId), kLogBytes) << c.prefix;
        const auto feedback = services->feedback().feedbacks().back();
        EXPECT_EQ(feedback.at("Content"), "客户端异常退出日志");
        EXPECT_EQ(feedback.at("clientType"), "iPhone");
        const std::string query = slotRequests().back().query;
        EXPECT_NE(query.find(std::string("fileName=") + c.prefix), std::string::npos) << query;
        // The size counts bytes, not characters: 31 for the first piece, 3 for the second, the
        // zero byte and 3 for the end make 38. A length that stopped at the zero byte would be 34.
        EXPECT_NE(query.find("fileSize=" + std::to_string(kLogBytes.size())), std::string::npos) << query;
        EXPECT_EQ(overlayShown, (std::vector<bool>{true, false})) << c.prefix;
        EXPECT_EQ(upload->collapseLogDic()->size(), 0u);
    }
}

TEST_F(CrashLogUploadTest, ARefusedStepKeepsTheLogAndTakesTheOverlayAway) {
    struct Case {
        const char* scene;
        const char* slotToken;
        const char* feedbackToken;
        // How many replies come before the run ends: one when the file is refused, since no
        // feedback follows, and two when the file is accepted and the feedback is not.
        std::size_t replies;
    };
    const Case cases[] = {
        {"slot refused", "forged", kFeedbackToken, 1},
        {"feedback refused", nullptr, "forged", 2},
    };
    // Declared outside the loop so that the last upload is still alive when the unrelated feedback
    // is posted below; a destroyed one could not react to it and the check would prove nothing.
    std::shared_ptr<CrashLogUpload> upload;
    for (const Case& c : cases) {
        writeLog();
        overlayShown.clear();
        replies->replies.clear();
        Config& config = Config::getInstance();
        // A null slot token stands for the real account token. It has to be set again because the
        // case before left a forged one in the shared configuration.
        config.setStrAasToken(c.slotToken ? std::string(c.slotToken) : cloud->account().token());
        config.setStrFeedbackToken(std::string(c.feedbackToken));
        upload = makeUpload(CrashLogUpload::kHomeScreenPrefix);
        confirm(*upload);
        ASSERT_TRUE(pumpUntil([&] { return replies->replies.size() == c.replies; })) << c.scene;
        EXPECT_NE(replies->replies.back().status, 0) << c.scene;
        EXPECT_TRUE(CrashLogUpload::crashLogExists()) << c.scene;
        EXPECT_EQ(overlayShown, (std::vector<bool>{true, false})) << c.scene;
    }

    // Another screen's accepted feedback is not this upload's.
    overlayShown.clear();
    // This entry carries the accepted token itself, so it succeeds although the configuration
    // still holds the forged one from the last case.
    const DictRef feedback = Dict::make({{FeedBack::kContentKey, "闪退太多"}, {FeedBack::kTokenKey, kFeedbackToken}});
    EXPECT_EQ(post(feedback, FeedBack::CloudRequestFeedBack).status, 0);
    EXPECT_TRUE(CrashLogUpload::crashLogExists());
    EXPECT_TRUE(overlayShown.empty());
}

TEST_F(CrashLogUploadTest, NothingIsOfferedOrSentWithoutALogOrWhenCancelled) {
    const auto upload = makeUpload(CrashLogUpload::kMasterListPrefix);
    upload->debugfile();
    EXPECT_FALSE(offered());
    EXPECT_FALSE(CrashLogUpload::crashLogExists());

    // Another text file is listed as a crash log, but only "CashLog.txt" goes up.
    ASSERT_TRUE(FileManager::defaultManager().writeAtomically(Paths::documentsDirectory() + "/other.txt",
                                                              std::string_view("x")));
    // The offer appears for the other file and is accepted, yet the check on slot requests at the
    // end must still find none.
    confirm(*upload);
    writeLog();
    upload->debugfile();
    offered()->tapButtonWithTitle("取消");
    ASSERT_TRUE(pumpUntil([] { return UIAlertView::visibleAlerts().empty(); }));
    // An absence can be checked only once traffic has come to rest; a request still on its way
    // would otherwise be missed.
    ASSERT_TRUE(testsupport::QuietNetwork::settleExchanges());
    EXPECT_TRUE(slotRequests().empty());
    EXPECT_TRUE(overlayShown.empty());
    EXPECT_TRUE(CrashLogUpload::crashLogExists());
}

// The process-wide offer after the first sign-in: not used up while there is no log.
TEST_F(CrashLogUploadTest, TheOfferAfterSignInComesOncePerProcessAndOnlyWithALog) {
    // Nothing in the fixture resets the once-per-process mark, so a second test in the same
    // process that expected this offer would not get it.
    const auto upload = makeUpload(CrashLogUpload::kMasterListPrefix);
    upload->debugfileOncePerProcess();
    EXPECT_FALSE(offered());
    writeLog();
    upload->debugfileOncePerProcess();
    ASSERT_TRUE(offered());
    testsupport::dismissVisibleAlerts();
    // A new object with the other prefix shows that the limit belongs to the process and not to
    // one upload.
    makeUpload(CrashLogUpload::kHomeScreenPrefix)->debugfileOncePerProcess();
    EXPECT_FALSE(offered());
}

}  // namespace
}  // namespace velora::app
