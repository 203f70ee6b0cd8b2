/*
 * Answers safe-box requests from an in-memory map of accounts, with one mutex guarding the map and
 * the session counter. reply() takes the account from the request, locks, and hands that account's
 * box to the helper for the root element; the helpers take no lock and rely on that one. A login
 * stores a new session id in the box, which a logout or a change of password must then present. A
 * login the box refuses is still a successful reply, with a status; the other helpers refuse with
 * a failure code.
 */
#include "testserver/SafeBox.h"

#include "platform/foundation/Format.h"
#include "testserver/TextCodec.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {

constexpr const char* kAccount = "account";
constexpr const char* kDigest = "pwd";
constexpr const char* kNewDigest = "newPwd";
constexpr const char* kSessionElement = "x-app-sessionid";
constexpr const char* kInfoName = "appLoginRspInfo";
constexpr std::size_t kDigestLength = 64;

// SHA-256 gives 32 bytes, hence 64 hex digits; upper-case ones are refused.
bool isDigest(const std::string& text) {
    return text.size() == kDigestLength && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace

void SafeBox::setPassword(const std::string& account, const std::string& password) {
    std::lock_guard lock(mutex_);
    // Replaces the whole box, so an open session, the failures and the reminder count go too.
    boxes_[account] = Box{TextCodec::sha256Hex(password), std::nullopt, 0, 0};
}

bool SafeBox::answers(const std::string& rootName) const {
    for (const char* root : {kLoginRoot, kLogoutRoot, kSetPasswordRoot, kSendPasswordRoot, kLoginStatusRoot}) {
        if (rootName == root) return true;
    }
    return false;
}

std::string SafeBox::reply(const XmlRequest& request, const std::string& sessionHeader) {
    const std::string account = request.text(kAccount);
    if (account.empty()) return XmlReply::failure(kNoSuchBox, "no account");
    std::lock_guard lock(mutex_);
    // Creates an empty box for an unknown account, which lets a first password be set by request.
    Box& box = boxes_[account];
    const std::string root = request.rootName();
    if (root == kLoginRoot) return login(box, request.text(kDigest));
    if (root == kLogoutRoot) return logout(box, request.text(kSessionElement));
    if (root == kSetPasswordRoot) return setPassword(box, request.text(kNewDigest), sessionHeader);
    if (root == kSendPasswordRoot) return sendPassword(box);
    // Every root not named above ends here, so answers() has to be asked first.
    return loginStatus(box);
}

std::optional<std::string> SafeBox::session(const std::string& account) const {
    std::lock_guard lock(mutex_);
    auto box = boxes_.find(account);
    return box == boxes_.end() ? std::nullopt : box->second.session;
}

int SafeBox::remindersSent(const std::string& account) const {
    std::lock_guard lock(mutex_);
    auto box = boxes_.find(account);
    return box == boxes_.end() ? 0 : box->second.reminders;
}

std::string SafeBox::login(Box& box, const std::string& digest) {
    if (!box.passwordDigest) return statusReply(kNoPassword);
    // Checked before the digest, so a locked box refuses the right password too. Five wrong
    // digests in a row report 1 to 5 failures; the sixth try gets kLocked.
    if (box.failures >= kMostFailures) return statusReply(kLocked);
    if (digest != *box.passwordDigest) {
        ++box.failures;
        return statusReply(kWrongPassword, {{"pwdValFailNum", std::to_string(box.failures)}});
    }
    box.failures = 0;
    // The counter is shared by all boxes, so ids differ between accounts; a new login replaces the
    // box's earlier session.
    box.session = format("safebox-session-%d", nextSession_++);
    return statusReply(kOpened, {{"appSessionID", *box.session}});
}

std::string SafeBox::logout(Box& box, const std::string& session) {
    if (!box.session || session != *box.session) return XmlReply::failure(kBadSession, "no such session");
    box.session.reset();
    return XmlReply::result(XmlReply::kSuccess);
}

std::string SafeBox::setPassword(Box& box, const std::string& digest, const std::string& session) {
    if (!isDigest(digest)) return XmlReply::failure(kBadDigest, "the new password is not a digest");
    // The first password needs no session; changing one needs the open box.
    if (box.passwordDigest && (!box.session || session != *box.session)) {
        return XmlReply::failure(kBadSession, "no such session");
    }
    box.passwordDigest = digest;
    // A new password also unlocks the box; an open session stays open.
    box.failures = 0;
    return statusReply(kOpened);
}

std::string SafeBox::sendPassword(Box& box) {
    if (!box.passwordDigest) return XmlReply::failure(kNoSuchBox, "no safe box password");
    ++box.reminders;
    return XmlReply::result(XmlReply::kSuccess);
}

std::string SafeBox::loginStatus(const Box& box) { return statusReply(box.session ? kOpened : kSignedOut); }

std::string SafeBox::statusReply(const std::string& status, const XmlReply::Fields& more) {
    XmlReply::Fields fields{{"status", status}};
    fields.insert(fields.end(), more.begin(), more.end());
    return XmlReply::result(XmlReply::kSuccess, XmlReply::record(kInfoName, fields));
}

}  // namespace velora::testserver
