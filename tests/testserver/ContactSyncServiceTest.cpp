/*
 * Drives the contact sync service over HTTP, as a client would. A sync takes two requests: step 0
 * names the action and receives a uuid, and step 1 sends that uuid with the contacts and receives
 * the result. The helpers build these bodies as text, and the fixture posts them to a local
 * server. The tests compare the replies with the contents of the service's book, which starts with
 * three web contacts. Later tests switch on faults, such as dropped connections and held replies,
 * to show what a client may meet and when a request has been applied.
 */
#include "testserver/ContactSyncService.h"

#include <gtest/gtest.h>

#include <future>

#include "testserver/ContactVCardFields.h"

using namespace velora::testserver;

namespace {

constexpr const char* kToken = CloudAccount::kDefaultToken;
constexpr const char* kAnn = "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=UTF-8:;Zhang;;Ann;;;\nTEL;CELL:13800000001\nEND:VCARD\n";
constexpr const char* kBob = "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=UTF-8:;;;Bob;;;\nEND:VCARD\n";
// Stops right before the contact count, so that each test appends the number it expects.
const std::string kAcceptedAuth = "BEGIN:AUTH\n{\"result\":1,\"user_item\":{\"contactCount\":";

// The common header block as the client writes it, with the device "D1".
std::string common(const std::string& uuid) {
    return "user_id_742=\nuser_id=\nuser=\nimei=D1\nplatfrom=zenlink\nbrand=iphone\nclient_id=1\nmodel=iPad\n"
           "os=6.1\ntype=iphone_karsto\nversion=1.10\nfrom=zenlink_sdk_zerozu\nuuid=" +
           uuid + "\ntoken=\n";
}

// The uuid is still empty in this step, because the reply is what supplies it.
std::string stepZero(const std::string& action, const std::string& session = kToken) {
    return "BEGIN[[\n" + common("") + "action=" + action + "\ncmd=init\nzenlink_session=" + session + "\n]]END";
}

// The empty line after the session ends the header; whatever follows, up to the end marker, is the
// payload.
std::string stepOne(const std::string& action, const std::string& uuid, const std::string& payload) {
    return "BEGIN[[\n" + common(uuid) + "action=" + action + "\ncmd=send_data\nenableSync=0\nzenlink_session=" + kToken +
           "\n\n" + payload + "]]END";
}

// Returns the value of the first line starting with the key, or an empty string if there is none.
// The leading newline in the search keeps a key from matching the tail of a longer one, but also
// means that a field on the very first line is not found. For "uuid" the value starts 4 + 2
// characters after the match, past the newline and the equals sign.
std::string fieldOf(const std::string& reply, const std::string& key) {
    std::size_t at = reply.find("\n" + key + "=");
    if (at == std::string::npos) return {};
    at += key.size() + 2;
    return reply.substr(at, reply.find('\n', at) - at);
}

class ContactSyncServiceTest : public ::testing::Test {
protected:
    // The order of these members matters: the service is constructed from the server and the
    // account, so both must be declared before it.
    TestServer server;
    CloudAccount account;
    ContactSyncService service{server, account};
    std::unique_ptr<httplib::Client> client;

    void SetUp() override {
        server.start();
        // The client is made after the start because it needs the address of the running server.
        client = std::make_unique<httplib::Client>(server.baseUrl());
    }
    void TearDown() override {
        // Has to come before the stop, so that a request still waiting on a held reply can finish.
        service.releaseReplies();
        server.stop();
    }

    // The result tests as false when the connection is dropped before an answer arrives, which the
    // tests for dropped connections rely on.
    httplib::Result post(const std::string& body) {
        return client->Post("/m742/client_index.php?apiVersion=2.0", body, "Text");
    }
    // Records a failure if no answer came and returns an empty string, so the caller's own checks
    // can still run.
    std::string reply(const std::string& body) {
        auto answer = post(body);
        EXPECT_TRUE(answer);
        return answer ? answer->body : std::string();
    }
    // Step 0 for the action; the uuid it hands out.
    std::string open(const std::string& action) { return fieldOf(reply(stepZero(action)), "uuid"); }
};

TEST_F(ContactSyncServiceTest, TheCountQueryAnswersTheCloudBooksSize) {
    // Ends with an empty session value, to which each request below appends its token.
    const std::string query = "/zenlink_api.php?from=zenlink_sdk_zerozu&platform=zenlink&action=queryContactCount"
                              "&user_id=&client_id=1&version=1.10&zenlink_session=";
    auto counted = client->Get(query + kToken);
    ASSERT_TRUE(counted);
    EXPECT_EQ(counted->body, "{\"error_code\":null,\"contact_count\":3}");
    auto refused = client->Get(query + "stranger");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->body, "{\"error_code\":1001,\"error_message\":\"会话已失效，请重新登录\"}");
    // The session token a sign-in was issued counts as well.
    account.setServiceToken("issued-st");
    auto issued = client->Get(query + "issued-st");
    ASSERT_TRUE(issued);
    EXPECT_EQ(issued->body, "{\"error_code\":null,\"contact_count\":3}");
}

TEST_F(ContactSyncServiceTest, StepZeroOpensASession) {
    std::string answer = reply(stepZero("syncKarsto"));
    // Searching backwards from position 0 can match only at the start, which makes this a test for
    // a prefix.
    EXPECT_EQ(answer.rfind(kAcceptedAuth + "3}}\nEND:AUTH\nBEGIN:RSP\nsession=", 0), 0u) << answer;
    EXPECT_EQ(fieldOf(answer, "uuid").size(), 32u);
    EXPECT_EQ(fieldOf(answer, "enableSync"), "0");
    // A refused token gets the AUTH block alone, without a session to continue with.
    EXPECT_EQ(reply(stepZero("syncKarsto", "stranger")),
              "BEGIN:AUTH\n{\"result\":0,\"error_code\":1001,\"error_message\":\"会话已失效，请重新登录\"}\nEND:AUTH\n");
}

TEST_F(ContactSyncServiceTest, AnUploadIsAppliedOnceAndARepeatedStepOneGetsTheSameReply) {
    const std::string uuid = open("uploadKarsto");
    const std::string body = stepOne("uploadKarsto", uuid, std::string("1:") + kAnn + "2:" + kBob);
    const std::string first = reply(body);
    // Neither uploaded contact is in the cloud yet and none of the three web contacts is on the
    // device, hence two additions and three deletions.
    EXPECT_EQ(first, kAcceptedAuth + "3}}\nEND:AUTH\nBEGIN:INFO\nresult:1\nadd:2\nreplace:0\ndelete:3\nEND:INFO\n");
    // The identical body gets the first reply again. Had it been applied a second time, the
    // counters would be zero, since the books already match.
    EXPECT_EQ(reply(body), first);
    ASSERT_EQ(service.book().count(), 2u);
    EXPECT_EQ(service.book().contacts()[0].vcard, kAnn);
    // The same uuid with a different payload is not a repeat. The session has been used, so error
    // 3 is returned, and the AUTH block shows the 2 contacts left by the first upload.
    EXPECT_EQ(reply(stepOne("uploadKarsto", uuid, std::string("1:") + kAnn)),
              kAcceptedAuth + "2}}\nEND:AUTH\nBEGIN:INFO\nerrorCode:3\nerrorMsg:会话已过期，请重新同步\nEND:INFO\n");
}

TEST_F(ContactSyncServiceTest, ADownloadAnswersTheWebContactsAsRecords) {
    // The device has one contact the cloud lacks, as its record 7, so it receives three additions
    // and one deletion.
    std::string answer = reply(stepOne("downloadKarsto", open("downloadKarsto"), std::string("7:") + kBob));
    // Web contacts keep the line ends they were entered with: the first card uses CRLF and the
    // third a plain newline.
    EXPECT_NE(answer.find("BEGIN:INFO\nresult:1\nadd:3\nreplace:0\ndelete:1\nEND:INFO\nA:0:1\nBEGIN:VCARD\r\n"),
              std::string::npos)
        << answer;
    EXPECT_NE(answer.find("A:0:3\nBEGIN:VCARD\n"), std::string::npos);
    // The last 24 characters are the end of the final card (10), the Delete: line (8) and the
    // record for device ID 7 (6).
    EXPECT_EQ(answer.substr(answer.size() - 24), "END:VCARD\nDelete:\nD:7:0\n");
}

TEST_F(ContactSyncServiceTest, AMergeAnswersItsMapAndRecords) {
    std::string payload = std::string("1:") + kAnn;
    std::string answer = reply(stepOne("syncKarsto", open("syncKarsto"), payload));
    // Ann is stored in the cloud after contacts 1 to 3 and gets ID 4, which the map reports for
    // device record 1. The counter shows the three contacts the device has to add.
    EXPECT_NE(answer.find("BEGIN:MAP\nS:1:4\nEND:MAP\nBEGIN:INFO\nresult:1\nadd:3\n"), std::string::npos) << answer;
    EXPECT_EQ(service.book().count(), 4u);
}

TEST_F(ContactSyncServiceTest, QueryListsTheCloudContactsWithTheFieldsTheListShows) {
    std::string answer = reply(stepOne("queryKarsto", open("queryKarsto"), ""));
    // A field appears only if the contact has it, so the lists differ from one contact to the
    // next. Family and given name are joined without a space, as in LiLei.
    const std::string expected =
        "BEGIN:JSON\n{\"contactList\":["
        "{\"contactId\":\"1\",\"name\":\"王小明\",\"familyName\":\"王\",\"givenName\":\"小明\","
        "\"mobile\":[\"13900001111\"],\"homeMail\":[\"xiaoming@example.com\"]},"
        "{\"contactId\":\"2\",\"name\":\"LiLei\",\"familyName\":\"Li\",\"givenName\":\"Lei\","
        "\"workTel\":[\"010-88886666\"]},"
        "{\"contactId\":\"3\",\"name\":\"陈静\",\"familyName\":\"陈\",\"givenName\":\"静\","
        "\"mobile\":[\"13700002222\",\"13700003333\"],\"homeFax\":[\"021-55550000\"]}"
        "]}\nEND:JSON";
    EXPECT_EQ(answer.substr(answer.find("BEGIN:JSON")), expected);
}

TEST_F(ContactSyncServiceTest, DeleteRemovesTheContactsOfItsList) {
    // ID 99 does not exist and is passed over without an error, so one deletion is reported and
    // two contacts remain.
    std::string answer = reply(stepOne("deleteKarsto", open("deleteKarsto"), "BEGIN:JSON\n[\"2\",\"99\"]\nEND:JSON"));
    EXPECT_EQ(answer.substr(answer.find("BEGIN:JSON")), "BEGIN:JSON\n{\"result\":1,\"deleted\":1}\nEND:JSON");
    EXPECT_EQ(service.book().count(), 2u);
    // The list lacks its closing bracket and is answered with error 5. A new session is opened
    // because the earlier one has been used.
    std::string bad = reply(stepOne("deleteKarsto", open("deleteKarsto"), "BEGIN:JSON\n[\"2\"\nEND:JSON"));
    EXPECT_NE(bad.find("errorCode:5\n"), std::string::npos);
}

TEST_F(ContactSyncServiceTest, BadBodiesAndUnknownActions) {
    // A body without the frame is refused with an HTTP status. Errors inside a valid frame come
    // back as codes in the INFO block instead.
    auto unframed = post("cmd=init");
    ASSERT_TRUE(unframed);
    EXPECT_EQ(unframed->status, 400);
    EXPECT_NE(reply(stepOne("qsyncKarsto", open("qsyncKarsto"), "")).find("errorCode:2\n"), std::string::npos);
    // The payload has an ID but no vCard. It must not be taken for an empty device list; the count
    // below shows that the cloud contacts are untouched.
    EXPECT_NE(reply(stepOne("uploadKarsto", open("uploadKarsto"), "1:NOTE:x\n")).find("errorCode:5\n"),
              std::string::npos);
    EXPECT_EQ(service.book().count(), 3u);
}

TEST_F(ContactSyncServiceTest, RefusedAuthAndExpiredSessions) {
    const std::string uuid = open("uploadKarsto");
    service.setRefuseAuth(true);
    // Position 12 is right after the BEGIN:AUTH line, 11 characters with its newline, and the
    // opening brace.
    EXPECT_EQ(reply(stepOne("uploadKarsto", uuid, "")).find("\"result\":0"), 12u);
    service.setRefuseAuth(false);
    // Authorization works again at this point, so the error 3 that follows comes from the expired
    // session.
    service.expireSessions();
    EXPECT_NE(reply(stepOne("uploadKarsto", uuid, "")).find("errorCode:3\n"), std::string::npos);
    EXPECT_EQ(service.book().count(), 3u);
}

TEST_F(ContactSyncServiceTest, DroppedConnectionsBeforeAndAfterApplying) {
    std::string uuid = open("uploadKarsto");
    std::string body = stepOne("uploadKarsto", uuid, std::string("1:") + kAnn);
    // The next two step 1 requests lose their connection before anything is changed. The session
    // is not used up by this, so the third attempt with the same uuid succeeds.
    service.dropStepOne(ContactSyncService::Drop::BeforeApplying, 2);
    EXPECT_FALSE(post(body));
    EXPECT_FALSE(post(body));
    EXPECT_EQ(service.book().count(), 3u);
    EXPECT_NE(reply(body).find("add:1\nreplace:0\ndelete:3\n"), std::string::npos);

    uuid = open("uploadKarsto");
    body = stepOne("uploadKarsto", uuid, std::string("1:") + kAnn + "2:" + kBob);
    // This time the upload is applied and only its reply is lost. The book already held Ann, so
    // Bob is the one addition.
    service.dropStepOne(ContactSyncService::Drop::AfterApplying);
    EXPECT_FALSE(post(body));
    EXPECT_EQ(service.book().count(), 2u);
    // The retry receives the reply of the applied upload, with add:1. Applying it afresh would
    // have found both contacts present and reported add:0.
    EXPECT_NE(reply(body).find("add:1\nreplace:0\ndelete:0\n"), std::string::npos);
    EXPECT_EQ(service.book().count(), 2u);
}

TEST_F(ContactSyncServiceTest, RepliesWithoutInfoWithAnErrorCodeOrNotInUtf8) {
    service.setReplyFault(ContactSyncService::ReplyFault::WithoutInfo);
    std::string bare = reply(stepOne("uploadKarsto", open("uploadKarsto"), std::string("1:") + kAnn));
    EXPECT_EQ(bare.find("INFO"), std::string::npos);
    EXPECT_EQ(bare.rfind(kAcceptedAuth, 0), 0u);

    service.setReplyFault(ContactSyncService::ReplyFault::ErrorCode, 7, "busy");
    EXPECT_NE(reply(stepOne("uploadKarsto", open("uploadKarsto"), std::string("1:") + kBob))
                  .find("BEGIN:INFO\nerrorCode:7\nerrorMsg:busy\nEND:INFO\n"),
              std::string::npos);
    // Shows two things: the upload answered without INFO was applied, since Ann is there, and the
    // one answered with the error code was not, since Bob did not replace her.
    EXPECT_EQ(service.book().contacts()[0].vcard, kAnn);

    service.setReplyFault(ContactSyncService::ReplyFault::NotUtf8);
    // The bytes FF and FE cannot occur in UTF-8, so a client that decodes the reply strictly must
    // fail on it.
    EXPECT_EQ(reply(stepOne("uploadKarsto", open("uploadKarsto"), "")).substr(0, 2), "\xff\xfe");
}

TEST_F(ContactSyncServiceTest, HeldRepliesWaitForTheRelease) {
    // The session is opened before replies are held, so that just step 1 has to wait.
    const std::string body = stepOne("queryKarsto", open("queryKarsto"), "");
    service.holdReplies();
    // The request blocks until it is answered, so it runs on a thread of its own.
    auto held = std::async(std::launch::async, [&] { return reply(body); });
    EXPECT_EQ(held.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    // Must happen inside the test body: the future from std::async waits for its thread when
    // destroyed, which is before TearDown() could release the reply.
    service.releaseReplies();
    EXPECT_NE(held.get().find("BEGIN:JSON\n"), std::string::npos);
}

TEST_F(ContactSyncServiceTest, WebContactsReadAsTheyWereEntered) {
    const auto& web = ContactSyncService::webContacts();
    ASSERT_EQ(web.size(), 3u);
    // The double space in the note is kept as entered, while the empty parts at the end of the
    // name are dropped.
    EXPECT_EQ(ContactVCardFields(web[1]).canonical(true),
              "N:;Li;;Lei\nNOTE:Met at the trade fair;  call back in May\nTEL;VOICE;WORK:010-88886666\n");
    EXPECT_EQ(ContactVCardFields(web[2]).items("X-GID", {}), std::vector<std::string>{"Family"});
}

}  // namespace
