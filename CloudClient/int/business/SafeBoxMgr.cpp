/*
 * Builds the requests and reads the replies of five operations on a password-protected box.
 * createXmlRequest and parseXml pick a method by type; the builders share request() for the body,
 * and the parsers share successfulRoot(), which lets them go on only when the result code is 0. A
 * successful sign-in stores a session id under a mutex, and the sign-out and set-password requests
 * send it back. Two levels of result must be kept apart: the result code on the root, and the
 * status inside the sign-in information.
 */
#include "CloudClient/int/business/SafeBoxMgr.h"

#include "CloudClient/int/business/ServiceLog.h"
#include "CloudClient/int/framework/ClientLog.h"
#include "CloudClient/int/framework/LogMask.h"
#include "formats/codec/DigitalSignatureAlgorithm.h"
#include "formats/xml/TreeXMLElement.h"
#include "formats/xml/ZXml.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

namespace {

constexpr const char* kNullParameterLog = "The input parameter:%@[%@] is null.";
constexpr const char* kWrongParameterLog = "The input parameter:%@[%@] is wrong.";
constexpr const char* kLoginInfoName = "appLoginRspInfo";
// The same text as kSessionHeader: sign-out sends the session as a body element under this name,
// setting the password sends it as a header.
constexpr const char* kSessionElement = "x-app-sessionid";
constexpr const char* kSuccessCode = "0";
// The one status whose reply is also searched for a failure count.
constexpr int kWrongPassword = 2;

bool isZero(const std::string& text) { return Value(text).intValue() == 0; }

}  // namespace

// Created on the first call, and C++ guarantees that concurrent first calls make just one. The
// session id is a member, so a sign-in parsed by this instance does not reach another.
SafeBoxMgr& SafeBoxMgr::getInstance() {
    static SafeBoxMgr instance;
    return instance;
}

bool SafeBoxMgr::canHandleReq(int type) { return type >= kFirstAcceptedType && type <= kLastAcceptedType; }

// Only logs types outside 9000 to 9004; the result is 0 either way.
int SafeBoxMgr::parameterCheck(const DictRef&, int type) {
    if (type < CloudRequestAppLogin || type > CloudRequestGetAppLoginStatus) {
        ZZLOG_INFO(ServiceLog::kTypeErrorLog, __FILE__, __func__, type);
    }
    return 0;
}

// The request builders do not call this, so a caller that wants the account matched has to do it
// first.
int SafeBoxMgr::accountCheck(const DictRef& dict) {
    const Value account = dict ? dict->get(kAccountKey) : Value();
    if (account.isNil()) {
        ZZLOG_ERROR(kNullParameterLog, kAccountKey, account);
        return -1;
    }
    if (account.stringValue() != Config::getInstance().strMobileNumber()) {
        ZZLOG_ERROR(kWrongParameterLog, kAccountKey, account);
        return -1;
    }
    return 0;
}

std::shared_ptr<HttpParam> SafeBoxMgr::createXmlRequest(const DictRef& input, int type) {
    // The builders read from the dictionary without a check, so a null one becomes empty here.
    const DictRef dict = input ? input : Dict::make();
    std::shared_ptr<HttpParam> param;
    switch (type) {
        case CloudRequestAppLogin: param = createLoginSafeBoxXmlRequest(dict); break;
        case CloudRequestAppLogout: param = createLoginOutSafeBoxXmlRequest(dict); break;
        case CloudRequestSetAppPwd: param = createSetPassSafeBoxXmlRequest(dict); break;
        case CloudRequestGetAppPwd: param = createSendPassSafeBoxXmlRequest(dict); break;
        case CloudRequestGetAppLoginStatus: param = createIsLoginedSafeBoxXmlRequest(dict); break;
        // Types such as 9005 pass canHandleReq but give a null request.
        default: break;
    }
    ZZLOG_VERBOSE("%@", ServiceLog::request(dict, param));
    return param;
}

int SafeBoxMgr::parseXml(const OptionalText& xml, int type, const DictRef& output) {
    int status = 0;
    switch (type) {
        case CloudRequestAppLogin: status = parseLoginSafeBoxXml(xml, output); break;
        case CloudRequestAppLogout: status = parseLoginOutSafeBoxXml(xml, output); break;
        case CloudRequestSetAppPwd: status = parseSetPassSafeBoxXml(xml, output); break;
        case CloudRequestGetAppPwd: status = parseSendPassSafeBoxXml(xml, output); break;
        case CloudRequestGetAppLoginStatus: status = parseIsLoginedSafeBoxXml(xml, output); break;
        // An unhandled type keeps status 0 and adds nothing to the output.
        default: break;
    }
    ZZLOG_VERBOSE("%@", ServiceLog::response(xml, output));
    return status;
}

std::shared_ptr<HttpParam> SafeBoxMgr::createLoginSafeBoxXmlRequest(const DictRef& dict) {
    return request(CloudRequestAppLogin, "appLogin", dict,
                   {{"account", dict->get(kAccountKey)}, {"pwd", digest(dict, kPasswordKey)}});
}

std::shared_ptr<HttpParam> SafeBoxMgr::createLoginOutSafeBoxXmlRequest(const DictRef& dict) {
    // Read once as a copy. Without a session the element is still passed on, with a nil value.
    const OptionalText session = appSessionID();
    return request(CloudRequestAppLogout, "appLogout", dict,
                   {{"account", dict->get(kAccountKey)}, {kSessionElement, session ? Value(*session) : Value()}});
}

std::shared_ptr<HttpParam> SafeBoxMgr::createSetPassSafeBoxXmlRequest(const DictRef& dict) {
    auto param = request(CloudRequestSetAppPwd, "setAppPwd", dict,
                         {{"account", dict->get(kAccountKey)}, {"newPwd", digest(dict, kNewPasswordKey)}});
    if (const OptionalText session = appSessionID()) {
        // The header dictionary is copied before the session is added, so another holder of the
        // original does not see the change. Without a session the headers stay as request() made
        // them.
        auto headers = param->dictHead()->deepCopy();
        headers->set(kSessionHeader, *session);
        param->setDictHead(headers);
    }
    return param;
}

std::shared_ptr<HttpParam> SafeBoxMgr::createSendPassSafeBoxXmlRequest(const DictRef& dict) {
    return request(CloudRequestGetAppPwd, "getAppPwd", dict, {{"account", dict->get(kAccountKey)}});
}

std::shared_ptr<HttpParam> SafeBoxMgr::createIsLoginedSafeBoxXmlRequest(const DictRef& dict) {
    return request(CloudRequestGetAppLoginStatus, "getAppLoginStatus", dict, {{"account", dict->get(kAccountKey)}});
}

// Returns 0 only when the result code is 0, the status is 0 and a session id is present. The
// status goes into the output before it is judged, so the caller can read it after a -1.
int SafeBoxMgr::parseLoginSafeBoxXml(const OptionalText& xml, const DictRef& output) {
    ZZLOG_INFO("safe box login response:%@", LogMask::body(xml));
    std::shared_ptr<TreeXMLDocument> document;
    auto root = successfulRoot(xml, output, document);
    if (!root) return -1;
    const OptionalText status = statusText(root);
    if (!status) return -1;
    output->set(kStatusKey, *status);
    const int value = Value(*status).intValue();
    // Leaves before setAppSessionID, so a wrong password does not disturb a session id stored
    // earlier.
    if (value == kWrongPassword) {
        if (auto failures = loginInfoText(root, kFailuresKey)) output->set(kFailuresKey, *failures);
        return -1;
    }
    // Any other non-zero status gives no session, and storing that clears the old one: status "1"
    // ends with an empty session id and -1. A status of 0 without a session id does the same.
    const OptionalText session = value == 0 ? loginInfoText(root, kAppSessionIDKey) : std::nullopt;
    setAppSessionID(session);
    if (!session) return -1;
    output->set(kAppSessionIDKey, *session);
    return 0;
}

int SafeBoxMgr::parseLoginOutSafeBoxXml(const OptionalText& xml, const DictRef& output) {
    ZZLOG_INFO("safe box loginOut response:%@", LogMask::body(xml));
    std::shared_ptr<TreeXMLDocument> document;
    auto root = successfulRoot(xml, output, document);
    if (!root) return -1;
    // Reached only after result code 0; a failed sign-out keeps the session id.
    setAppSessionID(std::nullopt);
    // The status here is the root's result code, not the one in the sign-in information.
    output->set(kStatusKey, root->attributeForName(kResultCodeKey)->stringValue().value_or(""));
    return 0;
}

int SafeBoxMgr::parseSetPassSafeBoxXml(const OptionalText& xml, const DictRef& output) {
    ZZLOG_INFO("safe box SetPass response:%@", LogMask::body(xml));
    std::shared_ptr<TreeXMLDocument> document;
    auto root = successfulRoot(xml, output, document);
    // A failed reply and one without a status both end in -1, with no status stored by this
    // method.
    const OptionalText status = root ? statusText(root) : std::nullopt;
    if (!status) return -1;
    ZZLOG_INFO("setpass safe box status:%@", *status);
    output->set(kStatusKey, *status);
    // The status is stored first, so a refusal such as "3" returns -1 and still tells the caller
    // why.
    return isZero(*status) ? 0 : -1;
}

// Success rests on the result code alone; no status in the sign-in information is looked for.
int SafeBoxMgr::parseSendPassSafeBoxXml(const OptionalText& xml, const DictRef& output) {
    ZZLOG_INFO("safe box SendPass response:%@", LogMask::body(xml));
    std::shared_ptr<TreeXMLDocument> document;
    auto root = successfulRoot(xml, output, document);
    if (!root) return -1;
    output->set(kStatusKey, root->attributeForName(kResultCodeKey)->stringValue().value_or(""));
    return 0;
}

int SafeBoxMgr::parseIsLoginedSafeBoxXml(const OptionalText& xml, const DictRef& output) {
    ZZLOG_INFO("safe box IsLogined response:%@", LogMask::body(xml));
    std::shared_ptr<TreeXMLDocument> document;
    auto root = successfulRoot(xml, output, document);
    const OptionalText status = root ? statusText(root) : std::nullopt;
    if (!status) return -1;
    ZZLOG_INFO("IsLogined safe box status:%@", *status);
    output->set(kStatusKey, *status);
    // Unlike setting the password, a non-zero status is no failure here: it is the answer, and the
    // caller reads it from the output.
    return 0;
}

OptionalText SafeBoxMgr::appSessionID() const {
    // The copy is made while the lock is held, so the caller's text is unaffected by a later
    // change.
    std::lock_guard lock(mutex_);
    return appSessionID_;
}

// Passing std::nullopt clears the session id.
void SafeBoxMgr::setAppSessionID(OptionalText sessionID) {
    std::lock_guard lock(mutex_);
    appSessionID_ = std::move(sessionID);
}

std::shared_ptr<HttpParam> SafeBoxMgr::request(int type, const char* root, const DictRef& dict,
                                               const std::vector<std::pair<const char*, Value>>& elements) {
    auto param = createHttpParamWithType(type, kUrlSuffix, dict);
    ZXml xml;
    xml.addNodeHead(root);
    // Elements are written in the order given, nil values included, so each builder's list fixes
    // the layout of its body.
    for (const auto& [name, value] : elements) xml.addNode(name, value);
    xml.addNodeEnd(root);
    param->setStrBody(xml.getXml());
    return param;
}

// The document is returned through the caller's pointer, so the tree outlives this call while the
// caller reads from the root.
TreeXMLElementRef SafeBoxMgr::successfulRoot(const OptionalText& xml, const DictRef& output,
                                             std::shared_ptr<TreeXMLDocument>& document) {
    // A reply that does not parse returns before the output is touched, so it leaves neither a
    // code nor a description.
    if (parseDocument(xml, document) != 0) return nullptr;
    auto root = document->rootElement();
    if (readResultCode(root, output) == 0) {
        output->set(kResultCodeKey, kSuccessCode);
        return root;
    }
    auto descriptions = root->elementsForName(kDescKey);
    // A missing description element and one without text both become the fallback text.
    const OptionalText description = descriptions.empty() ? std::nullopt : descriptions.front()->stringValue();
    output->set(kDescriptionKey, description.value_or(kOtherError));
    return nullptr;
}

OptionalText SafeBoxMgr::statusText(const TreeXMLElementRef& root) { return loginInfoText(root, kStatusKey); }

// Looks only in the first sign-in information element and takes the first match there; later ones
// are ignored.
OptionalText SafeBoxMgr::loginInfoText(const TreeXMLElementRef& root, const char* name) {
    auto infos = root->elementsForName(kLoginInfoName);
    if (infos.empty()) return std::nullopt;
    auto found = infos.front()->elementsForName(name);
    return found.empty() ? std::nullopt : found.front()->stringValue();
}

Value SafeBoxMgr::digest(const DictRef& dict, const char* key) {
    const Value clear = dict->get(key);
    // A missing password stays nil instead of becoming the digest of empty text, so the two remain
    // distinct.
    return clear.isNil() ? Value() : Value(DigitalSignatureAlgorithm::sha256(clear.stringValue()));
}

}  // namespace velora::cloud
