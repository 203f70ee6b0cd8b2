/*
 * Serves the contact count and the two-step sync from the book of the account's current mobile
 * number, building replies as text sections. A sync request is parsed and checked for sign-in;
 * then step 0 is answered at once, while step 1 passes the drop switch, the remembered replies,
 * the session check and the action itself before the reply fault and the hold touch its answer.
 * The fault switches share one mutex, and step 1s are serialized by another, which is taken before
 * the fault mutex where both are held.
 */
#include "testserver/ContactSyncService.h"

#include <cctype>

#include "platform/foundation/DecimalNumber.h"
#include "testserver/ContactVCardFields.h"
#include "testserver/JsonReply.h"
#include "testserver/TextCodec.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {

constexpr const char* kTextType = "text/plain; charset=utf-8";
constexpr const char* kCountAction = "queryContactCount";
constexpr const char* kUpload = "uploadKarsto";
constexpr const char* kDownload = "downloadKarsto";
constexpr const char* kMerge = "syncKarsto";
constexpr const char* kQuery = "queryKarsto";
constexpr const char* kDelete = "deleteKarsto";
constexpr const char* kRefusal = "会话已失效，请重新登录";
constexpr std::string_view kBeginJson = "BEGIN:JSON\n";
constexpr std::string_view kEndJson = "\nEND:JSON";

std::string authSection(const std::string& json) { return "BEGIN:AUTH\n" + json + "\nEND:AUTH\n"; }

std::string refusedAuth() {
    return authSection(JsonReply::objectOfJson({{"result", "0"},
                                           {"error_code", std::to_string(ContactSyncService::kNotSignedIn)},
                                           {"error_message", JsonReply::quoted(kRefusal)}}));
}

std::string infoFailure(int code, const std::string& message) {
    return "BEGIN:INFO\nerrorCode:" + std::to_string(code) + "\nerrorMsg:" + message + "\nEND:INFO\n";
}

std::string infoSuccess(const ContactBook::Counters& counters) {
    return "BEGIN:INFO\nresult:1\nadd:" + std::to_string(counters.add) + "\nreplace:" +
           std::to_string(counters.replace) + "\ndelete:" + std::to_string(counters.remove) + "\nEND:INFO\n";
}

// An empty map leaves the whole section out rather than sending an empty one.
std::string mapSection(const ContactBook::Outcome& outcome) {
    if (outcome.map.empty()) return {};
    std::string section = "BEGIN:MAP\n";
    for (const auto& [localID, sourceID] : outcome.map)
        section += "S:" + std::to_string(localID) + ":" + std::to_string(sourceID) + "\n";
    return section + "END:MAP\n";
}

std::string jsonSection(const std::string& json) { return std::string(kBeginJson) + json + std::string(kEndJson); }

// The ids of a JSON array of numbers or decimal texts; none unless it is one.
std::optional<std::vector<std::int64_t>> idList(std::string_view json) {
    auto skipBlanks = [&] {
        while (!json.empty() && std::isspace(static_cast<unsigned char>(json.front()))) json.remove_prefix(1);
    };
    // Skips blanks, then takes the character only if it comes next; on a mismatch just the blanks
    // are gone, so it also serves to probe for optional characters.
    auto expect = [&](char c) {
        skipBlanks();
        if (json.empty() || json.front() != c) return false;
        json.remove_prefix(1);
        return true;
    };
    std::vector<std::int64_t> ids;
    if (!expect('[')) return std::nullopt;
    if (expect(']')) return ids;
    do {
        skipBlanks();
        // Each element may be quoted or bare on its own: [7, "12"] gives 7 and 12. An opening
        // quote makes the closing one compulsory.
        bool quoted = expect('"');
        std::size_t digits = 0;
        while (digits < json.size() && std::isdigit(static_cast<unsigned char>(json[digits]))) ++digits;
        auto id = DecimalNumber::parse<std::int64_t>(json.substr(0, digits));
        if (!id) return std::nullopt;
        ids.push_back(*id);
        json.remove_prefix(digits);
        if (quoted && !expect('"')) return std::nullopt;
    } while (expect(','));
    if (!expect(']')) return std::nullopt;
    skipBlanks();
    // Anything but blanks after the closing bracket refuses the whole list, so a damaged request
    // removes nothing.
    return json.empty() ? std::optional(ids) : std::nullopt;
}

}  // namespace

const std::vector<std::string>& ContactSyncService::webContacts() {
    // The cards mix CRLF and LF line ends, a folded note, quoted-printable text with a soft line
    // break, and two numbers in one TEL. Changing them changes what a fresh book counts and
    // answers.
    static const std::vector<std::string> contacts = {
        "BEGIN:VCARD\r\nVERSION:2.1\r\n"
        "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;=E7=8E=8B;;=E5=B0=8F=E6=98=8E;;;\r\n"
        "TEL;CELL:13900001111\r\nEMAIL;HOME:xiaoming@example.com\r\nEND:VCARD\n",
        "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8:;Li;;Lei;;;\r\nTEL;WORK;VOICE:010-88886666\r\n"
        "NOTE:Met at the trade fair;\r\n  call back in May\r\nEND:VCARD\n",
        "BEGIN:VCARD\nVERSION:2.1\nN;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:;=E9=99=88;;=E9=9D=99;;;\n"
        "TEL;CELL:13700002222\\/13700003333\nTEL;FAX;HOME:021-55550000\n"
        "NOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:=E5=AE=B6=E4=BA=BA=0D=0A=E5=91=A8=E6=9C=AB=\n=E8=81=9A=E4=BC=9A\n"
        "X-GID:Family\nEND:VCARD\n",
    };
    return contacts;
}

ContactSyncService::ContactSyncService(TestServer& server, CloudAccount& account) : account_(account) {
    server.route("GET", kCountPath, [this](const Request& request, Response& response) { answerCount(request, response); });
    server.route("POST", kSyncPath, [this](const Request& request, Response& response) { answerSync(request, response); });
}

ContactSyncService::~ContactSyncService() {
    replySwitches_.stop();
    held_.stop();
}

// The old book is destroyed along with its sessions, device maps and remembered replies, so a
// reference obtained from book() earlier must not be used after this.
void ContactSyncService::replaceBook(const std::vector<std::string>& vcards) {
    std::lock_guard lock(booksMutex_);
    books_[account_.mobileNumber()] = std::make_unique<ContactBook>(vcards);
}

// The mutex covers only the lookup and the first creation; the returned book does its own locking.
// The key is read at each call, so another mobile number leads to another book.
ContactBook& ContactSyncService::book() {
    std::lock_guard lock(booksMutex_);
    auto& book = books_[account_.mobileNumber()];
    if (!book) book = std::make_unique<ContactBook>(webContacts());
    return *book;
}

void ContactSyncService::setRefuseAuth(bool refuse) {
    std::lock_guard lock(faultsMutex_);
    refuseAuth_ = refuse;
}

void ContactSyncService::expireSessions() { book().expireSessions(); }

// Replaces what was left of an earlier drop order; a count of zero or less drops nothing.
void ContactSyncService::dropStepOne(Drop moment, int times) {
    std::lock_guard lock(faultsMutex_);
    drop_ = moment;
    dropsLeft_ = times;
}

// Stays in force until set again, unlike the drops, which run out. The code and message are used
// by ErrorCode alone.
void ContactSyncService::setReplyFault(ReplyFault fault, int errorCode, std::string errorMessage) {
    std::lock_guard lock(faultsMutex_);
    replyFault_ = fault;
    faultCode_ = errorCode;
    faultMessage_ = std::move(errorMessage);
}

void ContactSyncService::holdReplies() { held_.hold(); }

void ContactSyncService::releaseReplies() { held_.release(); }

// An absent session field reads as "", so without the empty test a request lacking one would match
// an account whose token is empty.
bool ContactSyncService::signedIn(const std::string& sessionText) {
    std::lock_guard lock(faultsMutex_);
    return !refuseAuth_ && !sessionText.empty() &&
           (sessionText == account_.token() || sessionText == account_.serviceToken());
}

void ContactSyncService::answerCount(const Request& request, Response& response) {
    std::string json;
    if (request.get_param_value("action") != kCountAction) {
        json = JsonReply::objectOfJson({{"error_code", std::to_string(kUnknownAction)},
                                   {"error_message", JsonReply::quoted("unknown action")}});
    } else if (!signedIn(request.get_param_value("zenlink_session"))) {
        json = JsonReply::objectOfJson(
            {{"error_code", std::to_string(kNotSignedIn)}, {"error_message", JsonReply::quoted(kRefusal)}});
    } else {
        // The texts given to objectOfJson are raw JSON, so "null" here is the literal null. The
        // argument of value_or is evaluated even when a test body is set, so the book is created
        // either way.
        json = replySwitches_.countBody().value_or(
            JsonReply::objectOfJson({{"error_code", "null"}, {"contact_count", std::to_string(book().count())}}));
    }
    // The provider runs after this handler has returned, so it shares ownership of the body. The
    // count was read before any waiting: a held reply shows the book as it was at the request, not
    // at the release.
    auto body = std::make_shared<std::string>(std::move(json));
    response.set_content_provider(body->size(), kTextType,
                                  [this, body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                      if (!replySwitches_.waitWhileCountHeld(sink)) return false;
                                      return sink.write(body->data() + offset, length);
                                  });
}

void ContactSyncService::answerSync(const Request& request, Response& response) {
    auto frame = ContactSyncFrame::parse(request.body);
    if (!frame) {
        response.status = 400;
        return;
    }
    if (!signedIn(frame->field("zenlink_session"))) {
        response.set_content(refusedAuth(), kTextType);
        return;
    }
    // Step 0 returns here, ahead of the drops, reply faults and holds, which therefore touch step
    // 1 alone. Any other "cmd" is handled as step 1.
    if (frame->field("cmd") == "init") {
        response.set_content(initReply(*frame), kTextType);
        return;
    }
    auto drop = takeDrop();
    if (drop == Drop::BeforeApplying) {
        dropConnection(response);
        return;
    }
    std::string reply = stepOneReply(*frame, request.body);
    // The work is done and an applied reply remembered by now, so a client that sends the same
    // body again gets the answer it missed.
    if (drop == Drop::AfterApplying) {
        dropConnection(response);
        return;
    }
    // The fault is put on after the reply was remembered, so the stored copy stays whole and a
    // repeat after the fault is cleared gets it intact.
    send(withReplyFault(std::move(reply)), response);
}

std::string ContactSyncService::initReply(const ContactSyncFrame& frame) {
    ContactBook& contacts = book();
    ContactBook::Session session = contacts.openSession(frame.field("zenlink_session"), frame.field("action"));
    return authSection(JsonReply::objectOfJson(
               {{"result", "1"}, {"user_item", JsonReply::objectOfJson({{"contactCount", std::to_string(contacts.count())}})}})) +
           "BEGIN:RSP\nsession=" + session.session + "\nuuid=" + session.uuid +
           "\nenableSync=" + (session.enableSync ? "1" : "0") + "\n";
}

// The order of the checks matters. Remembered replies come first because the first run has already
// taken the session, and a repeat would otherwise be told that it expired. The lock spans lookup,
// work and remembering, so a repeat arriving during the first run waits and then finds its reply.
std::string ContactSyncService::stepOneReply(const ContactSyncFrame& frame, const std::string& body) {
    std::lock_guard lock(stepOneMutex_);
    ContactBook& contacts = book();
    const std::string uuid = frame.field("uuid");
    // The digest covers the raw body, so the same uuid with a different body is no repeat and goes
    // on to the session check.
    const std::string digest = TextCodec::sha256Hex(body);
    if (auto repeated = contacts.appliedReply(uuid, digest)) return *repeated;
    {
        std::lock_guard faults(faultsMutex_);
        // Returns before the session is taken and without remembering the reply, so the same step
        // 1 can still succeed once the fault is cleared.
        if (replyFault_ == ReplyFault::ErrorCode) {
            return authSection(JsonReply::objectOfJson({{"result", "1"}})) + infoFailure(faultCode_, faultMessage_);
        }
    }
    // Built before the action runs, so "contactCount" is the count before the change: with 3
    // contacts and an upload adding 1, AUTH says 3 and INFO says add:1.
    std::string auth = authSection(JsonReply::objectOfJson(
        {{"result", "1"}, {"user_item", JsonReply::objectOfJson({{"contactCount", std::to_string(contacts.count())}})}}));
    if (!contacts.takeSession(uuid, frame.field("zenlink_session"), frame.field("action"))) {
        return auth + infoFailure(kSessionExpired, "会话已过期，请重新同步");
    }
    std::string reply = auth + applyStepOne(frame);
    // Refusals from applyStepOne, such as a bad payload, are remembered too; their session is
    // spent, so a corrected request needs a new step 0.
    contacts.rememberReply(uuid, digest, reply);
    return reply;
}

std::string ContactSyncService::applyStepOne(const ContactSyncFrame& frame) {
    ContactBook& contacts = book();
    const std::string action = frame.field("action");
    const std::string device = frame.field("imei");
    if (action == kQuery) return jsonSection(replySwitches_.queryJson().value_or(queryJson()));
    if (action == kDelete) {
        const std::string& payload = frame.payload();
        std::size_t begin = payload.find(kBeginJson);
        // Both marks may share one newline: in "BEGIN:JSON\nEND:JSON" the end mark is found at 10
        // while the content would start at 11. The comparison below refuses that, as the length
        // would otherwise wrap round to a huge number.
        std::size_t end = payload.rfind("\nEND:JSON");
        auto ids = begin == std::string::npos || end == std::string::npos || end < begin + kBeginJson.size()
                       ? std::nullopt
                       : idList(std::string_view(payload).substr(begin + kBeginJson.size(), end - begin - kBeginJson.size()));
        if (!ids) return infoFailure(kBadRequest, "bad contact list");
        int removed = contacts.remove(*ids);
        return jsonSection(JsonReply::objectOfJson({{"result", "1"}, {"deleted", std::to_string(removed)}}));
    }
    // Checked before the payload is read, so an unknown action is reported as such even when its
    // payload is bad too.
    if (action != kUpload && action != kDownload && action != kMerge) return infoFailure(kUnknownAction, "unknown action");
    auto people = frame.devicePeople();
    if (!people) return infoFailure(kBadRequest, "bad contact payload");
    // An upload answers its counters only; the other two put the map before INFO and the device
    // records after it.
    if (action == kUpload) return infoSuccess(contacts.upload(device, *people).counters);
    ContactBook::Outcome outcome = action == kDownload ? contacts.download(device, *people) : contacts.merge(device, *people);
    return mapSection(outcome) + infoSuccess(outcome.counters) + outcome.records;
}

std::string ContactSyncService::queryJson() {
    std::vector<std::string> list;
    for (const ContactBook::Contact& contact : book().contacts()) {
        ContactVCardFields fields(contact.vcard);
        // Joins the items of several parameter sets in the order the sets are written, so that
        // order decides the order of the numbers in the reply.
        auto items = [&](const char* name, std::initializer_list<std::set<std::string>> forms) {
            std::vector<std::string> all;
            for (const auto& parameters : forms)
                for (std::string& item : fields.items(name, parameters)) all.push_back(std::move(item));
            return all;
        };
        // The id goes out as a JSON text, a form idList accepts back in a delete request.
        JsonReply::Fields members = {{"contactId", JsonReply::quoted(std::to_string(contact.sourceID))},
                                     {"name", JsonReply::quoted(fields.familyName() + fields.givenName())},
                                     {"familyName", JsonReply::quoted(fields.familyName())},
                                     {"givenName", JsonReply::quoted(fields.givenName())}};
        const std::pair<const char*, std::vector<std::string>> lists[] = {
            {"mobile", items("TEL", {{"CELL"}, {"CELL", "WORK"}, {"CELL", "HOME"}, {"CELL", "OTHER"}, {"IPHONE"}})},
            {"workTel", items("TEL", {{"VOICE", "WORK"}})},
            {"homeTel", items("TEL", {{"VOICE", "HOME"}})},
            {"otherTel", items("TEL", {{"VOICE", "OTHER"}, {"VOICE"}, {"CAR"}})},
            {"homeMail", items("EMAIL", {{"HOME"}})},
            {"homeFax", items("TEL", {{"FAX", "HOME"}})},
        };
        // A list without values gets no key at all, rather than an empty array.
        for (const auto& [key, values] : lists)
            if (!values.empty()) members.emplace_back(key, JsonReply::array(values));
        list.push_back(JsonReply::objectOfJson(members));
    }
    std::string array = "[";
    // A length above 1 means that something follows the bracket, so the comma goes before each
    // contact but the first.
    for (const std::string& contact : list) array += (array.size() > 1 ? "," : "") + contact;
    return JsonReply::objectOfJson({{"contactList", array + "]"}});
}

std::optional<ContactSyncService::Drop> ContactSyncService::takeDrop() {
    std::lock_guard lock(faultsMutex_);
    if (!drop_ || dropsLeft_ <= 0) return std::nullopt;
    // With two drops ordered, the first call leaves 1 and keeps the order, the second reaches 0
    // and clears it but still returns its moment, and the third gets none.
    if (--dropsLeft_ == 0) {
        auto moment = drop_;
        drop_.reset();
        return moment;
    }
    return drop_;
}

std::string ContactSyncService::withReplyFault(std::string reply) {
    std::lock_guard lock(faultsMutex_);
    switch (replyFault_) {
        case ReplyFault::WithoutInfo: {
            std::size_t begin = reply.find("BEGIN:INFO");
            std::size_t end = reply.find("END:INFO\n");
            // The 9 is the length of "END:INFO\n" and must change with that text. Replies without
            // INFO, such as a query's, pass unchanged.
            if (begin != std::string::npos && end != std::string::npos) reply.erase(begin, end + 9 - begin);
            return reply;
        }
        // The bytes FF and FE never occur in UTF-8, so the body as a whole fails to decode.
        // ErrorCode falls to the default because stepOneReply has already dealt with it.
        case ReplyFault::NotUtf8: return "\xff\xfe" + reply;
        default: return reply;
    }
}

// Waiting happens while the body is being written, after the book has changed; a hold therefore
// delays the answer, not the work.
void ContactSyncService::send(std::string reply, Response& response) {
    auto body = std::make_shared<std::string>(std::move(reply));
    response.set_content_provider(body->size(), kTextType,
                                  [this, body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                      if (!held_.waitWhileHeld(sink)) return false;
                                      return sink.write(body->data() + offset, length);
                                  });
}

void ContactSyncService::dropConnection(Response& response) {
    // One byte is promised and never sent, so the client sees a broken reply; a length of 0 would
    // make it a complete, empty one.
    response.set_content_provider(1, kTextType, [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
}

}  // namespace velora::testserver
