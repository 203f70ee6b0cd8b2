/*
 * Drives the contact sync engines through an upload engine whose failures land in the fixture's
 * recorder. Some tests read the exact request text the engine builds for its two steps, while
 * others hand literal replies straight to the parsers and compare code, message and extracted
 * text. The shared owner, the kept device identifier and the saved token live outside the engine,
 * so several checks depend on what was stored earlier in the same test. The last test runs a whole
 * upload against the fixture's service.
 */
#include "Classes/contacts/sync/SyncNetworkEngine.h"

#include <gtest/gtest.h>

#include "Classes/contacts/sync/ContactDeviceIdentifier.h"
#include "Classes/contacts/sync/DeleteContactEngine.h"
#include "Classes/contacts/book/GlobalDataManager.h"
#include "Classes/contacts/sync/InitStrParseEngine.h"
#include "Classes/contacts/sync/OnLineContactsEngine.h"
#include "Classes/contacts/sync/QueryContactsEngine.h"
#include "Classes/contacts/sync/UploadContactEngine.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "support/app/ContactSyncFixture.h"

namespace velora::app {
namespace {

using Failures = std::vector<std::pair<std::int32_t, std::string>>;

// request() is dereferenced unchecked, so a request must already have been built when this is
// called.
std::string bodyOf(const SyncNetworkEngine& engine) {
    const Bytes& body = engine.request()->httpBody();
    return std::string(body.begin(), body.end());
}

class SyncNetworkEngineTest : public testsupport::ContactSyncFixture {
protected:
    std::shared_ptr<UploadContactEngine> engine = std::make_shared<UploadContactEngine>();
    void SetUp() override {
        ContactSyncFixture::SetUp();
        engine->setDelegate(recorder);
    }
};

TEST_F(SyncNetworkEngineTest, TheCommonBlockWithoutAnOwnerAndTheFramesOfBothSteps) {
    const std::string imei = ContactDeviceIdentifier::uniqueIdentifier();
    EXPECT_EQ(imei.size(), 36u);
    EXPECT_EQ(ContactDeviceIdentifier::uniqueIdentifier(), imei);
    // The uuid is empty while there is no shared owner; further down the same block is expected
    // with uuid=U once one exists.
    const std::string common = "user_id_742=\nuser_id=\nuser=\nimei=" + imei +
                               "\nplatfrom=zenlink\nbrand=iphone\nclient_id=1\nmodel=iPad\nos=6.1\ntype=iphone_karsto\n"
                               "version=1.10\nfrom=zenlink_sdk_zerozu\nuuid=\ntoken=\n";
    EXPECT_EQ(engine->getCommonPostData(), common);

    engine->startWithMSession("S");
    // The request need not exist yet when startWithMSession returns, so the loop is pumped until
    // it does; reading the body earlier would dereference null.
    ASSERT_TRUE(pumpUntil([&] { return engine->request() != nullptr; }));
    EXPECT_EQ(bodyOf(*engine), "BEGIN[[\n" + common + "action=uploadKarsto\ncmd=init\nzenlink_session=S\n]]END");
    EXPECT_EQ(engine->request()->httpMethod(), "POST");
    EXPECT_EQ(engine->request()->valueForHTTPHeaderField("Content-Type"), "Text");
    EXPECT_EQ(engine->request()->url().absoluteString(), server.baseUrl() + "/m742/client_index.php?apiVersion=2.0");

    // The step-0 values go into a new shared owner and the next step-1 frame.
    InitStrParseEngine::saveToOwer(nullptr, *InitStrParseEngine::parseInitStr("BEGIN:RSP\nsession=x\nuuid=U\nenableSync=1\n"));
    ASSERT_TRUE(GlobalDataManager::Global_owner());
    engine->requestWithHttp(SyncNetworkEngine::kSendData, std::nullopt);
    const std::string withUuid = common.substr(0, common.find("uuid=")) + "uuid=U\ntoken=\n";
    // The session is still the S given at the start, not the x of the parsed reply. The empty line
    // before the end marker is where the contact payload would stand.
    EXPECT_EQ(bodyOf(*engine), "BEGIN[[\n" + withUuid +
                                   "action=uploadKarsto\ncmd=send_data\nenableSync=1\nzenlink_session=S\n\n]]END");
    EXPECT_EQ(engine->request()->alertViewStr(), UploadContactEngine::kTryAgainText);
}

// Set aside whole and said on the console, as the server will see a new device.
TEST_F(SyncNetworkEngineTest, AKeptIdentifierThatIsNoUuidIsSetAsideSayingSoAndReplacedAndAddsNoLineToTheFrame) {
    const std::string path = Paths::libraryDirectory() + "/" + ContactDeviceIdentifier::kFileName;
    // Three kinds of damage: a line break that would add a user_id line to the line-based frame, a
    // UUID one character short (35 instead of 36), and an empty file.
    for (const std::string kept : {"x\nuser_id=planted", "E621E1F8-C36C-495A-93FC-0C247A3E6E5", ""}) {
        FileManager::defaultManager().createDirectory(Paths::libraryDirectory(), true);
        ASSERT_TRUE(FileManager::defaultManager().writeAtomically(path, std::string_view(kept)));
        ::testing::internal::CaptureStderr();
        const std::string imei = ContactDeviceIdentifier::uniqueIdentifier();
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("The contact device identifier " + path + " is damaged: it is kept as " + path + ".damaged"),
                  std::string::npos)
            << said;
        const auto aside = FileManager::defaultManager().contentsAtPath(path + ".damaged");
        ASSERT_TRUE(aside) << kept;
        // The aside file must hold this round's bytes, so a later damaged identifier replaces the
        // one set aside in the round before.
        EXPECT_EQ(std::string(aside->begin(), aside->end()), kept);
        EXPECT_EQ(imei.size(), 36u) << kept;
        EXPECT_EQ(imei.find('\n'), std::string::npos) << kept;
        EXPECT_EQ(ContactDeviceIdentifier::uniqueIdentifier(), imei) << "the new one is kept";
    }
}

TEST_F(SyncNetworkEngineTest, ActionNamesAndStepsThatSendNothing) {
    // Neither a missing step nor step 2 may build a request; the engine has had none so far, so
    // request() must still be null.
    engine->requestWithTxHTTPOnMain(std::nullopt);
    engine->requestWithTxHTTPOnMain(2);
    EXPECT_FALSE(engine->request());
    // The index is the action number, and 6, one past the last named action, gives an empty name.
    const char* names[] = {"uploadKarsto", "downloadKarsto", "syncKarsto", "qsyncKarsto", "queryKarsto", "deleteKarsto", ""};
    for (int action = 0; action <= 6; ++action) {
        engine->setAction(action);
        EXPECT_EQ(engine->getCurAction(), names[action]) << action;
    }
}

TEST_F(SyncNetworkEngineTest, TheAuthCheck) {
    struct Row {
        std::optional<std::string> reply;
        bool abandoned;
        std::int32_t webContactCount;
        Failures failures;
    };
    const std::string accepted = "BEGIN:AUTH\n{\"result\":1,\"user_item\":{\"contactCount\":12}}\nEND:AUTH";
    // A missing reply, a missing end marker or markers in the wrong order abandon the sync with
    // -2. A closed block is refused only when its result is 0, as a number or as text; one without
    // a result, or that is not JSON at all, goes on. A refusal without a usable error_code reports
    // -1. The two default texts differ in one character, 稍候 with -2 and 稍后 with -1, so they cannot
    // share a constant.
    const Row rows[] = {
        {std::nullopt, true, -1, {{-2, "对不起，网络异常，请稍候重试"}}},
        {"BEGIN:AUTH\n{\"result\":1}", true, -1, {{-2, "对不起，网络异常，请稍候重试"}}},
        {"END:AUTH BEGIN:AUTH", true, -1, {{-2, "对不起，网络异常，请稍候重试"}}},
        {accepted, false, 12, {}},
        {"BEGIN:AUTH{\"result\":1,\"user_item\":{\"contactCount\":\"0\"}}END:AUTH", false, 0, {}},
        {"BEGIN:AUTH\n{\"result\":1}\nEND:AUTH", false, -1, {}},
        {"BEGIN:AUTH\n{\"user_item\":{}}\nEND:AUTH", false, -1, {}},
        {"BEGIN:AUTH\nnot json\nEND:AUTH", false, -1, {}},
        {"BEGIN:AUTH\n{\"result\":0}\nEND:AUTH", true, -1, {{-1, "对不起，网络异常，请稍后重试"}}},
        {"BEGIN:AUTH\n{\"result\":\"0\",\"error_code\":null,\"error_message\":null}\nEND:AUTH", true, -1,
         {{-1, "对不起，网络异常，请稍后重试"}}},
        {"BEGIN:AUTH\n{\"result\":0,\"error_code\":1001,\"error_message\":\"走开\"}\nEND:AUTH", true, -1, {{1001, "走开"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reply.value_or("(none)"));
        // A new recorder for each row keeps the failures of earlier rows out of the comparison.
        recorder = std::make_shared<testsupport::SyncEngineRecorder>();
        engine->setDelegate(recorder);
        // This sets the count to 12 first, so a row expecting -1 shows that the check resets the
        // count and does not leave the old one standing.
        engine->checkErrorResponse(accepted);
        EXPECT_EQ(engine->checkErrorResponse(row.reply), row.abandoned);
        if (!row.abandoned) {
            EXPECT_EQ(engine->webContactCount(), row.webContactCount);
        }
        EXPECT_EQ(recorder->failures(), row.failures);
    }
    // An absent value and a JSON null both give no text, while the number 12 becomes its digits.
    EXPECT_EQ(SyncNetworkEngine::changeToString(Value()), std::nullopt);
    EXPECT_EQ(SyncNetworkEngine::changeToString(Value::null()), std::nullopt);
    EXPECT_EQ(SyncNetworkEngine::changeToString(Value(12)), "12");
    EXPECT_EQ(SyncNetworkEngine::changeToString(Value("x")), "x");
}

TEST_F(SyncNetworkEngineTest, TheStepOneReply) {
    // synResult holds the whole INFO block with its markers on success, and the message of the
    // failure otherwise.
    struct Row {
        std::optional<std::string> reply;
        std::int32_t result;
        std::string synResult;
    };
    // Success is -1 and needs result:1 inside a closed INFO block; the A:0:1 lines around the
    // block are cut away. Otherwise errorCode becomes the result, up to the largest 32-bit value,
    // and -2 stands in when there is none. An errorMsg replaces the default text even without a
    // code, as in the row giving -2 with 坏了.
    const Row rows[] = {
        {std::nullopt, -2, "服务器异常，请稍后重试"},
        {"BEGIN:INFO\nresult:1\n", -2, "服务器异常，请稍后重试"},
        {"A:0:1\nBEGIN:INFO\nresult:1\nadd:2\nEND:INFO\nA:0:1\n", -1, "BEGIN:INFO\nresult:1\nadd:2\nEND:INFO"},
        {"BEGIN:INFO\nerrorCode:3\nEND:INFO", 3, "服务器异常，请稍后重试"},
        {"BEGIN:INFO\nerrorCode:3\nerrorMsg:会话已过期\nEND:INFO", 3, "会话已过期"},
        {"BEGIN:INFO\nerrorMsg:坏了\nEND:INFO", -2, "坏了"},
        {"BEGIN:INFO\nadd:1\nEND:INFO", -2, "服务器异常，请稍后重试"},
        // A refusal never reads as the success code.
        {"BEGIN:INFO\nerrorCode:-1\nEND:INFO", -2, "服务器异常，请稍后重试"},
        {"BEGIN:INFO\nerrorCode:2147483647\nEND:INFO", 2147483647, "服务器异常，请稍后重试"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reply.value_or("(none)"));
        EXPECT_EQ(engine->parseSynResult(row.reply), row.result);
        EXPECT_EQ(engine->synResult(), row.synResult);
    }
}

TEST_F(SyncNetworkEngineTest, TheStepZeroReply) {
    // The session line counts for nothing here, because the reply has no BEGIN:RSP.
    EXPECT_EQ(InitStrParseEngine::parseInitStr("BEGIN:AUTH\n{}\nEND:AUTH\nsession=s\n"), std::nullopt);
    // The unknown key is passed over, and the last line is read although no line break ends it.
    auto init = InitStrParseEngine::parseInitStr("BEGIN:RSP\nother=1\nsession=S1\nuuid=U1\nenableSync=1");
    ASSERT_TRUE(init);
    EXPECT_EQ(init->session, "S1");
    EXPECT_EQ(init->uuid, "U1");
    EXPECT_EQ(init->enableSync, 1);
    // Into the owner given, leaving the shared slot alone.
    auto own = std::make_shared<Owner>();
    InitStrParseEngine::saveToOwer(own, *init);
    EXPECT_EQ(own->uuid, "U1");
    EXPECT_TRUE(own->enableSync);
    EXPECT_FALSE(GlobalDataManager::Global_owner());
    // Without one, a new owner becomes the shared one only when there is none.
    InitStrParseEngine::saveToOwer(nullptr, *init);
    auto shared = GlobalDataManager::Global_owner();
    ASSERT_TRUE(shared);
    // The values differ from the first set so that a replaced or overwritten owner would show: the
    // pointer and the uuid U1 must both stay.
    InitStrParseEngine::saveToOwer(nullptr, InitData{"S2", "U2", 0});
    EXPECT_EQ(GlobalDataManager::Global_owner(), shared);
    EXPECT_EQ(shared->uuid, "U1");
}

TEST_F(SyncNetworkEngineTest, TheJsonCutsOfQueryAndDelete) {
    struct Row {
        std::string reply;
        std::optional<std::string> query;
        std::optional<std::string> removal;
    };
    // The two cuts differ on purpose. The query cut drops the line break before END:JSON and gives
    // nothing if even a line break follows that marker. The delete cut keeps the line break and
    // allows text after the marker, but gives nothing when an END:JSON stands before the block. An
    // empty block is an empty string, not a missing one.
    const Row rows[] = {
        {"BEGIN:JSON\n{\"a\":1}\nEND:JSON", "{\"a\":1}", "{\"a\":1}\n"},
        {"BEGIN:JSON\nEND:JSON", "", ""},
        {"BEGIN:JSON\n{}\nEND:JSON\n", std::nullopt, "{}\n"},
        {"BEGIN:JSON\n{}", std::nullopt, std::nullopt},
        {"END:JSON BEGIN:JSON\n{}\nEND:JSON", "{}", std::nullopt},
        {"{}\nEND:JSON", std::nullopt, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reply);
        EXPECT_EQ(QueryContactsEngine::jsonOfQueryReply(row.reply), row.query);
        EXPECT_EQ(DeleteContactEngine::jsonOfDeleteReply(row.reply), row.removal);
    }
}

TEST_F(SyncNetworkEngineTest, TheCountReplyAndAddress) {
    struct Row {
        std::string reply;
        bool succeeded;
        std::string count;
        std::int32_t code;
        std::string message;
    };
    // Success needs error_code to be present and null: a reply with only a contact_count fails,
    // with code 0 and no message. The count may arrive as text or as a number and is returned as
    // text.
    const Row rows[] = {
        {"{\"error_code\":null,\"contact_count\":\"12\"}", true, "12", 0, ""},
        {"{\"error_code\":null,\"contact_count\":7}", true, "7", 0, ""},
        {"{\"error_code\":5,\"error_message\":\"拒绝\"}", false, "", 5, "拒绝"},
        {"{\"contact_count\":7}", false, "", 0, ""},
        {"not json", false, "", 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reply);
        const auto read = OnLineContactsEngine::readCountReply(row.reply);
        EXPECT_EQ(read.succeeded, row.succeeded);
        EXPECT_EQ(read.count, row.count);
        EXPECT_EQ(read.code, row.code);
        EXPECT_EQ(read.message, row.message);
    }
    // The space in the session must be percent-encoded, so "a b" ends the address as a%20b.
    EXPECT_EQ(OnLineContactsEngine::countAddress("a b"),
              server.baseUrl() +
                  "/zenlink_api.php?from=zenlink_sdk_zerozu&platform=zenlink&action=queryContactCount&user_id=&"
                  "client_id=1&version=1.10&zenlink_session=a%20b");
}

TEST_F(SyncNetworkEngineTest, TheTokenLineGoesToTheKeychain) {
    engine->parseAndSaveToken("no marker");
    EXPECT_EQ(SyncNetworkEngine::savedToken(), std::nullopt);
    // T1 ends at the line break and T2 at the end of the text; the later token replaces the saved
    // one.
    engine->parseAndSaveToken("a\ntoken:T1\nb");
    EXPECT_EQ(SyncNetworkEngine::savedToken(), "T1");
    engine->parseAndSaveToken("token:T2");
    EXPECT_EQ(SyncNetworkEngine::savedToken(), "T2");
}

// An empty device book sends nothing after the blank line.
TEST_F(SyncNetworkEngineTest, AnEmptyDeviceBookUploadsAnEmptyPayload) {
    ASSERT_TRUE(run(engine));
    EXPECT_EQ(recorder->failures(), Failures{});
    // Exactly one step-1 request is expected, so an empty book still completes the exchange and is
    // not skipped.
    const auto stepOnes = stepOneRequests();
    ASSERT_EQ(stepOnes.size(), 1u);
    EXPECT_TRUE(stepOnes.front().body.ends_with("zenlink_session=" + account.token() + "\n\n]]END"));
    EXPECT_EQ(service->book().count(), 0u);
}

}  // namespace
}  // namespace velora::app
