#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <httplib.h>

#include "testserver/CloudAccount.h"
#include "testserver/ContactBook.h"
#include "testserver/ContactReplySwitches.h"
#include "testserver/HeldReplies.h"
#include "testserver/ContactSyncFrame.h"
#include "testserver/TestServer.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// The contacts service on a test server (plain HTTP, at the server's root):
// GET "/zenlink_api.php" answers the cloud contact count as JSON, and POST
// "/m742/client_index.php" the framed two-step sync exchanges. The session
// text of a request must be the account's authentication token or the
// session token its last sign-in was issued; any other is refused in the
// AUTH section. Step 0 ("cmd=init") opens a session and
// answers it in RSP; step 1 ("cmd=send_data") takes that session and
// answers, by action, the INFO counters with the device records (upload,
// download, merge, see ContactBook) or a JSON section (query: "contactList";
// delete: the ids of the JSON list removed). A step 1 is applied only when
// its body arrived whole and parsed, and at most once (ContactBook).
//
// Fault switches for tests (and replySwitches() for the count and query
// replies alone): refuse AUTH; expire the open sessions; drop the
// connection (after the reply's headers) before or after applying the next
// step 1s; answer step 1 without INFO, with an "errorCode:", or with bytes
// that are not UTF-8; hold step-1 replies until released.
//
// Handlers run on the server's worker threads; the switches are guarded and
// may be thrown from any thread. Release held replies (or destroy the
// service) before stopping the server.
class ContactSyncService {
public:
    static constexpr const char* kCountPath = "/zenlink_api.php";
    static constexpr const char* kSyncPath = "/m742/client_index.php";
    // Codes of refusals: AUTH and count "error_code", INFO "errorCode:".
    static constexpr int kNotSignedIn = 1001;
    static constexpr int kUnknownAction = 2;
    static constexpr int kSessionExpired = 3;
    static constexpr int kBadRequest = 5;

    enum class Drop { BeforeApplying, AfterApplying };
    enum class ReplyFault { None, WithoutInfo, ErrorCode, NotUtf8 };

    // The contacts "entered on the web" that the account's cloud book starts with.
    static const std::vector<std::string>& webContacts();

    // The account outlives the service.
    ContactSyncService(TestServer& server, CloudAccount& account);
    ~ContactSyncService();
    ContactSyncService(const ContactSyncService&) = delete;
    ContactSyncService& operator=(const ContactSyncService&) = delete;

    // The signed-in account's book, made from webContacts() at first use.
    ContactBook& book();
    // The signed-in account's book made anew of these vCards.
    void replaceBook(const std::vector<std::string>& vcards);
    ContactReplySwitches& replySwitches() { return replySwitches_; }

    void setRefuseAuth(bool refuse);
    void expireSessions();
    void dropStepOne(Drop moment, int times = 1);
    void setReplyFault(ReplyFault fault, int errorCode = 0, std::string errorMessage = {});
    void holdReplies();
    void releaseReplies();

private:
    using Request = httplib::Request;
    using Response = httplib::Response;

    CloudAccount& account_;
    ContactReplySwitches replySwitches_;
    std::mutex booksMutex_;
    std::map<std::string, std::unique_ptr<ContactBook>> books_;
    // One step 1 at a time, so a repeated one finds the first one's reply.
    std::mutex stepOneMutex_;

    HeldReplies held_;
    std::mutex faultsMutex_;
    bool refuseAuth_ = false;
    std::optional<Drop> drop_;
    int dropsLeft_ = 0;
    ReplyFault replyFault_ = ReplyFault::None;
    int faultCode_ = 0;
    std::string faultMessage_;

    void answerCount(const Request& request, Response& response);
    void answerSync(const Request& request, Response& response);
    std::string initReply(const ContactSyncFrame& frame);
    std::string stepOneReply(const ContactSyncFrame& frame, const std::string& body);
    std::string applyStepOne(const ContactSyncFrame& frame);
    std::string queryJson();
    bool signedIn(const std::string& sessionText);
    std::optional<Drop> takeDrop();
    std::string withReplyFault(std::string reply);
    void send(std::string reply, Response& response);
    static void dropConnection(Response& response);
};

}  // namespace velora::testserver
