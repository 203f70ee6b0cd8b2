/*
 * Drives a contact-sync run through its two requests. A subclass's start() resets the run and has
 * step 0 sent; the accepted reply puts its init values into the shared Owner, and step 1 is built
 * from them. curStep_ records which request is out and so decides where a reply goes and which
 * text a failure gets. The delegate and the result text have their own locks because worker
 * threads use them too, while the request and step fields rely on the main thread.
 */
#include "Classes/contacts/sync/SyncNetworkEngine.h"

#include <thread>

#include "Classes/contacts/book/AddrBook.h"
#include "Classes/contacts/sync/ContactDeviceIdentifier.h"
#include "Classes/contacts/sync/ContactSyncSettings.h"
#include "Classes/contacts/book/GlobalDataManager.h"
#include "Classes/contacts/sync/InitStrParseEngine.h"
#include "formats/json/StdJsonParser.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/stores/Keychain.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

// The AUTH section wraps a JSON verdict that each reply must carry; the INFO section wraps plain
// lines, which parseSynResult reads.
constexpr std::string_view kBeginAuth = "BEGIN:AUTH";
constexpr std::string_view kEndAuth = "END:AUTH";
constexpr std::string_view kBeginInfo = "BEGIN:INFO";
constexpr std::string_view kEndInfoMarker = "END:INFO";
constexpr std::string_view kInfoSucceeded = "result:1";
constexpr std::string_view kErrorCodeLine = "errorCode:";
constexpr std::string_view kErrorMessageLine = "errorMsg:";
constexpr std::string_view kTokenLine = "token:";

const char* actionName(std::int32_t action) {
    switch (action) {
        case SyncNetworkEngine::kUpload: return "uploadKarsto";
        case SyncNetworkEngine::kDownload: return "downloadKarsto";
        case SyncNetworkEngine::kMerge: return "syncKarsto";
        case SyncNetworkEngine::kQuickSync: return "qsyncKarsto";
        case SyncNetworkEngine::kQuery: return "queryKarsto";
        case SyncNetworkEngine::kDelete: return "deleteKarsto";
        // getCurAction turns this null into empty text, since a std::string must not be built from
        // a null pointer.
        default: return nullptr;
    }
}

// The text after `marker` up to the next "\n" (or the end); none without the marker.
std::optional<std::string> lineAfter(std::string_view text, std::string_view marker) {
    // The first occurrence counts, wherever it stands in a line. For "errorCode:7\nerrorMsg:x" and
    // the marker "errorCode:" the result is "7".
    const std::size_t at = text.find(marker);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view rest = text.substr(at + marker.size());
    return std::string(rest.substr(0, rest.find('\n')));
}

// Updating, adding and reading the token all start from these attributes, so they address the same
// item. Changing one of them would leave a token stored earlier out of reach.
Dict tokenItem() {
    return Dict{{Keychain::kClass, Keychain::kClassGenericPassword},
                {Keychain::kAttrService, SyncNetworkEngine::kTokenKeychainService},
                {Keychain::kAttrAccount, SyncNetworkEngine::kTokenKey}};
}

}  // namespace

SyncNetworkEngine::SyncNetworkEngine(std::int32_t action, std::string tryAgainText)
    : curAction_(action), tryAgainText_(std::move(tryAgainText)) {}

SyncNetworkEngine::~SyncNetworkEngine() = default;

std::shared_ptr<SyncNetworkEngineDelegate> SyncNetworkEngine::delegate() const {
    // Callers get their own strong pointer and use it after the lock is released, so a listener
    // stays alive during its callback and may call setDelegate from it.
    std::lock_guard lock(delegateMutex_);
    return delegate_;
}

void SyncNetworkEngine::setDelegate(std::shared_ptr<SyncNetworkEngineDelegate> delegate) {
    std::lock_guard lock(delegateMutex_);
    delegate_ = std::move(delegate);
}

void SyncNetworkEngine::startWithMSession(std::string session) {
    zenlink_session_ = std::move(session);
    start();
}

void SyncNetworkEngine::start() {
    // The cancel flag lives both here and in the shared AddrBook. Both are cleared, or an earlier
    // cancelled run would leave its mark on this one. Overrides call this before they send
    // anything.
    isSyncCancel_ = false;
    flowCount_ = 0;
    AddrBook::sharedAddrBook().cancel(false);
}

void SyncNetworkEngine::cancel() {
    // This only raises flags and leaves a request already under way alone; sendAfterReading looks
    // at the flag before it goes on to step 1.
    isSyncCancel_ = true;
    AddrBook::sharedAddrBook().cancel(true);
}

void SyncNetworkEngine::setProgress(float progress) {
    if (auto listener = delegate()) listener->synProgress(progress);
}

void SyncNetworkEngine::setProgressText(const std::string& text) {
    if (auto listener = delegate()) listener->synProgressText(text);
}

void SyncNetworkEngine::requestWithTxHTTP(std::int32_t step) {
    // The queued task holds the engine weakly, so a step still waiting when the last owner lets go
    // is dropped without a callback.
    std::weak_ptr<SyncNetworkEngine> weak = weak_from_this();
    RunLoop::main().post([weak, step] {
        if (auto engine = weak.lock()) engine->requestWithTxHTTPOnMain(step);
    });
}

void SyncNetworkEngine::requestWithTxHTTPOnMain(std::optional<std::int32_t> step) {
    // An empty optional differs from both constants, so it returns here too and the dereferences
    // below always have a value.
    if (step != kInit && step != kSendData) return;
    willSend(*step);
    // If no request can be built, the failure reaches the delegate inside this call, and didSend
    // still runs afterwards.
    requestWithHttp(*step, *step == kInit ? std::string_view() : stepOnePayload());
    didSend(*step);
}

std::string SyncNetworkEngine::getCommonPostData() const {
    // Without an owner the lines are still sent, with empty values.
    const std::shared_ptr<Owner> owner = GlobalDataManager::Global_owner();
    const std::string userID = owner ? owner->_742userid : std::string();
    const Device& device = Device::current();
    return "user_id_742=" + userID + "\nuser_id=" + userID + "\nuser=" + (owner ? owner->phonenumber : "") +
           "\nimei=" + ContactDeviceIdentifier::uniqueIdentifier() +
           "\nplatfrom=zenlink\nbrand=iphone\nclient_id=1\nmodel=" + device.model().value_or("") +
           "\nos=" + device.systemVersion() + "\ntype=iphone_karsto\nversion=" + kVersion + "\n" + kFrom +
           "\nuuid=" + (owner ? owner->uuid : "") + "\ntoken=" + (owner ? owner->token : "") + "\n";
}

std::string SyncNetworkEngine::getCurAction() const {
    const char* name = actionName(curAction_);
    return name ? name : "";
}

Bytes SyncNetworkEngine::frame(std::int32_t step, std::string_view payload) const {
    constexpr std::string_view kEnd = "]]END";
    std::string head = "BEGIN[[\n" + getCommonPostData() + "action=" + getCurAction() + "\n";
    if (step == kInit) {
        head += "cmd=init\nzenlink_session=" + zenlink_session_ + "\n";
        // Step 0 carries no payload, whatever the caller passed.
        payload = {};
    } else {
        const std::shared_ptr<Owner> owner = GlobalDataManager::Global_owner();
        // Read from the Owner when the body is built, so step 1 sends the value that the step-0
        // reply has just stored.
        const int enableSync = owner && owner->enableSync ? 1 : 0;
        // The empty line separates the header lines from the payload.
        head += "cmd=send_data\nenableSync=" + std::to_string(enableSync) + "\nzenlink_session=" + zenlink_session_ +
                "\n\n";
    }
    Bytes body;
    // With a head of 300 bytes and a payload of 5000, this reserves 5305 with the end mark, and
    // the appends below never reallocate.
    body.reserve(head.size() + payload.size() + kEnd.size());
    for (std::string_view part : {std::string_view(head), payload, kEnd}) body.insert(body.end(), part.begin(), part.end());
    return body;
}

void SyncNetworkEngine::requestWithHttp(std::int32_t step, std::optional<std::string_view> payload) {
    // Set before anything can fail, because httpRequestFail picks its message by this step.
    curStep_ = step;
    Bytes body = frame(step, payload.value_or(""));
    // makeRequest takes the delegate as a weak pointer, so engine and request do not keep each
    // other alive. shared_from_this throws if no shared_ptr owns the engine.
    request_ = makeRequest(ContactSyncSettings::shared().baseAddress() + kSyncPath, "POST",
                           std::static_pointer_cast<HttpRequestDelegate>(shared_from_this()));
    if (!request_) {
        httpRequestFail(1);
        return;
    }
    request_->setHTTPBody(std::move(body));
    // Only step 1 gets several tries and the retry question. The cancel handler is attached here
    // as well, so cancellWithSelector has to be called before step 1 is sent.
    if (step == kSendData) {
        request_->setTryMax(kStepOneTries);
        request_->setTryAgainAlertView(tryAgainText_, kCancelTitle, kRetryTitle);
        if (cancellSelector_) request_->cancellWithSelector(cancellSelector_, cancellTarget_);
    }
    request_->start();
}

bool SyncNetworkEngine::checkErrorResponse(const std::optional<std::string>& reply) {
    const std::size_t begin = reply ? reply->find(kBeginAuth) : std::string::npos;
    // A missing reply or begin marker carries npos through to the one test below, and the end
    // marker is searched only after the begin marker.
    const std::size_t end = begin == std::string::npos ? begin : reply->find(kEndAuth, begin + kBeginAuth.size());
    if (end == std::string::npos) {
        fail(kLocalFailure, kNetworkAbnormal);
        return true;
    }
    const std::size_t from = begin + kBeginAuth.size();
    const Dict verdict = getAuthResponseDic(std::string_view(*reply).substr(from, end - from));
    if (verdict.contains(kErrorCodeKey)) {
        fail(verdict.get(kErrorCodeKey).intValue(), verdict.get(kErrorMessageKey).stringValue());
        return true;
    }
    const Value count = verdict.get(kWebContactNumKey);
    // -1 stands for a count the server did not give.
    webContactCount_ = count ? count.intValue() : -1;
    return false;
}

// A "result" of 0 means refusal, and another value or none lets the reply pass. For example,
// result 1 with a "contactCount" of "12" in "user_item" gives only webcontactnum "12".
Dict SyncNetworkEngine::getAuthResponseDic(std::string_view json) {
    const Value parsed = formats::json::StdJsonParser::JSONValue(Value(json));
    const DictRef reply = parsed.isDict() ? parsed.dict() : nullptr;
    Dict verdict;
    if (!reply) return verdict;
    const Value result = reply->get("result");
    const int code = result ? result.intValue() : -1;
    if (code != 0) {
        const Value item = reply->get("user_item");
        const Value count = item.isDict() ? item.dict()->get("contactCount") : Value();
        if (auto text = changeToString(count)) verdict.set(kWebContactNumKey, *text);
        return verdict;
    }
    // The code is set even when the server sent none, because checkErrorResponse recognises a
    // refusal by the presence of this key.
    verdict.set(kErrorCodeKey, changeToString(reply->get(kErrorCodeKey)).value_or("-1"));
    verdict.set(kErrorMessageKey, changeToString(reply->get(kErrorMessageKey)).value_or(kAuthRefusedDefault));
    return verdict;
}

std::optional<std::string> SyncNetworkEngine::changeToString(const Value& value) {
    // Nil and null both give none, so callers can put their own default in place.
    if (value.isNil() || value.isNull()) return std::nullopt;
    if (value.isString()) return value.string();
    return value.description();
}

// This stores the text and returns the code but tells the delegate nothing; reporting is left to
// the caller.
std::int32_t SyncNetworkEngine::parseSynResult(std::optional<std::string_view> reply) {
    const std::size_t begin = reply ? reply->find(kBeginInfo) : std::string::npos;
    const std::size_t end = begin == std::string::npos ? begin : reply->find(kEndInfoMarker, begin);
    if (end == std::string::npos) {
        setSynResult(kServerAbnormal);
        return kLocalFailure;
    }
    // The cut includes both markers: with begin at 20 and end at 60 it takes 48 characters. Error
    // lines outside the section are thus ignored.
    const std::string info(reply->substr(begin, end + kEndInfoMarker.size() - begin));
    if (info.find(kInfoSucceeded) != std::string::npos) {
        setSynResult(info);
        return kSucceeded;
    }
    std::int32_t code = kLocalFailure;
    if (auto text = lineAfter(info, kErrorCodeLine)) code = Value(*text).intValue();
    // A refusal must never read as the success code.
    if (code == kSucceeded) code = kLocalFailure;
    setSynResult(lineAfter(info, kErrorMessageLine).value_or(kServerAbnormal));
    return code;
}

void SyncNetworkEngine::parseAndSaveToken(std::string_view text) {
    auto token = lineAfter(text, kTokenLine);
    if (!token) return;
    Keychain& keychain = Keychain::defaultKeychain();
    const Bytes secret(token->begin(), token->end());
    // Updating comes first so that an existing item is replaced; only when none is found does the
    // code go on to add one.
    if (keychain.update(tokenItem(), Dict{{Keychain::kValueData, secret}}) != Keychain::kItemNotFound) return;
    Dict attributes = tokenItem();
    attributes.set(Keychain::kValueData, secret);
    keychain.add(attributes);
}

std::optional<std::string> SyncNetworkEngine::savedToken() {
    Dict query = tokenItem();
    query.set(Keychain::kReturnData, true);
    query.set(Keychain::kMatchLimit, Keychain::kMatchLimitOne);
    Value found;
    if (Keychain::defaultKeychain().copyMatching(query, &found) != Keychain::kSuccess || !found.isData()) {
        return std::nullopt;
    }
    return std::string(found.data().begin(), found.data().end());
}

void SyncNetworkEngine::httpRequestFinish(const Bytes& reply) {
    std::optional<std::string> text = textOfReply(reply);
    // Once this check lets a reply through, text is known to hold a value, which the dereferences
    // below depend on.
    if (catchErrorResponse(text)) return;
    if (curStep_ == kInit) {
        handleStepZero(*text);
    } else {
        handleStepOne(std::move(*text));
    }
}

void SyncNetworkEngine::handleStepZero(const std::string& reply) {
    // Saving must precede sending, as the step-1 body takes uuid and enableSync from the Owner.
    // The reply is handled on the main thread, so step 1 goes out directly.
    saveInitValues(reply);
    requestWithTxHTTPOnMain(kSendData);
}

void SyncNetworkEngine::httpRequestFail(unsigned) {
    fail(kNetworkFailure, curStep_ == kInit ? kCheckNetwork : kNetworkUnsteady);
}

// Adds up the cost of both steps; start() sets it back to zero.
void SyncNetworkEngine::httpRequestWithFlowCost(std::int32_t cost) { flowCount_ += cost; }

void SyncNetworkEngine::cancellWithSelector(std::function<void()> selector, std::weak_ptr<void> target) {
    cancellSelector_ = std::move(selector);
    cancellTarget_ = std::move(target);
}

std::string SyncNetworkEngine::synResult() const {
    std::lock_guard lock(resultMutex_);
    return synResult_;
}

void SyncNetworkEngine::setSynResult(std::string result) {
    std::lock_guard lock(resultMutex_);
    synResult_ = std::move(result);
}

void SyncNetworkEngine::detachReadingThread() {
    // The captured pointer keeps the engine alive until loadContacts returns. Nothing joins the
    // thread, and an exception escaping from it would end the process.
    std::thread([engine = shared_from_this()] { engine->loadContacts(); }).detach();
}

bool SyncNetworkEngine::readDeviceBook(std::string& payload) {
    const ErrorRef unreadable = AddrBook::sharedAddrBook().loadAddressBookForNetwork(payload);
    if (!unreadable) return true;
    // The failure is reported here, so a caller that gets false should just stop, or the delegate
    // would hear of it twice.
    fail(kLocalFailure, format(kDeviceBookUnreadable, unreadable->localizedDescription()));
    return false;
}

void SyncNetworkEngine::sendAfterReading() {
    if (isSyncCancel_) {
        fail(kLocalFailure, kCancelled);
        return;
    }
    // This runs on the reading thread, so the step is queued for the main thread instead of being
    // sent directly.
    requestWithTxHTTP(kSendData);
}

void SyncNetworkEngine::saveInitValues(const std::string& reply) {
    // A reply without the init section leaves the Owner as it was, and the run still goes on.
    if (auto init = InitStrParseEngine::parseInitStr(reply)) {
        InitStrParseEngine::saveToOwer(GlobalDataManager::Global_owner(), *init);
    }
}

void SyncNetworkEngine::fail(std::int32_t code, const std::string& message) {
    // The listener is called on the current thread, which may be a reading thread. No engine state
    // changes here, so the caller has to return by itself to end the run.
    if (auto listener = delegate()) listener->synContactFail(code, message);
}

void SyncNetworkEngine::succeed(const std::string& result) {
    if (auto listener = delegate()) listener->synContactSucess(result);
}

}  // namespace velora::app
