/*
 * Runs sign-in as a chain of requests in which each reply starts the next step or reports to the
 * delegate. A password sign-in goes from the portal to the authentication service and then to the
 * token request; a text-message sign-in starts at the authentication service. Results pass between
 * steps through the session, the client's Config and the stored account and password. Registration
 * and account opening are detours back into the chain, and flags reset at the start of a sign-in
 * limit each to one try.
 */
#include "Classes/session/signin/LoginRequest.h"

#include <chrono>
#include <utility>
#include <vector>

#include "CloudClient/int/business/Login.h"
#include "CloudClient/int/framework/Config.h"
#include "CloudClient/int/framework/IClient.h"
#include "CloudClient/int/framework/LogMask.h"
#include "Classes/session/statistics/NDRecordStatistics.h"
#include "Classes/session/signin/SignInSettings.h"
#include "platform/foundation/ConsoleLog.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "Classes/Namespace.h"
#include "Classes/session/core/ServerReplyCodes.h"

namespace velora::app {

namespace {

// The pause before follow-up steps scheduled through after(); other steps post their request
// directly.
constexpr auto kStepDelay = std::chrono::milliseconds(300);
constexpr int kFailed = -1;
constexpr int kDiskInfo = 6000;
constexpr const char* kChannelNumber = "002";
constexpr const char* kLoginTypeKey = "RequestLoginType";
constexpr const char* kMobileNumberType = "RequestLoginTypeMobileNo";
constexpr const char* kPasswordPinType = "2";
constexpr const char* kSmsPinType = "5";
constexpr const char* kPictureRequestAlgorithm = "picc-Login";
constexpr const char* kPictureSignInAlgorithm = "picc-PasswordErrorMax";
constexpr const char* kTokenType = "vltoken";
constexpr const char* kTokenOk = "0";
constexpr const char* kAccountNotOpened = "1100";
constexpr const char* kRegistrationDate = "YYYY'-'MM'-'dd'T'HH':'mm':'ss'Z'";

constexpr const char* kAlertTitle = "提示";
constexpr const char* kAlertButton = "确定";
constexpr const char* kBusyMessage = "网络繁忙，请您稍后再试";
constexpr const char* kWrongAccountMessage = "账号或者密码有误";
constexpr const char* kWrongPasswordMessage = "密码错误";
constexpr const char* kRegistrationFailedMessage = "登失败!";
constexpr const char* kRecoveryHint = "如果您忘记了密码，请发送短信“P”到%@，我们将把新密码发送到您的手机。";

// Ties a session setter to the suffix that turns a user id into a catalog id. storeCatalogIds()
// walks the table, so a further catalog needs only a row.
struct CatalogSuffix {
    void (AppContextManagement::*set)(OptionalText);
    const char* suffix;
    // The user-defaults key the offline restore reads it from, if any.
    const char* defaultsKey;
};
constexpr CatalogSuffix kCatalogs[] = {
    {&AppContextManagement::setPhotoCatalogID, "00019700101000000061", "PhotoCatalogID"},
    {&AppContextManagement::setVideoCatalogID, "00019700101000000044", "VideoCatalogID"},
    {&AppContextManagement::setMusicCatalogID, "00019700101000000045", "MusicCatalogID"},
    {&AppContextManagement::setDocCatalogID, "00019700101000000046", "DocCatalogID"},
    {&AppContextManagement::setSyncCatalogID, "00019700101000000001", nullptr},
    {&AppContextManagement::setEBookeCatalogID, "00019700101000000064", nullptr},
};

// The portal user id of the last successful portal sign-in; main thread only.
OptionalText portalUserId;

using Entry = std::pair<const char*, OptionalText>;

// The request's entries up to the first absent value, as the platform's
// dictionary of objects and keys ends there.
DictRef entriesUntilAbsent(const std::vector<Entry>& entries) {
    // Order matters to callers: with an account but no password, loginTolvan() sends the account
    // alone, and the login type after it is dropped too. Values that may be absent therefore
    // belong last.
    auto dict = Dict::make();
    for (const auto& [key, value] : entries) {
        if (!value) break;
        dict->set(key, *value);
    }
    return dict;
}

// Keeps a missing value apart from an empty text, which matters because absent values end a
// request's entries.
OptionalText replyText(const Value& value) {
    if (value.isNil()) return std::nullopt;
    return value.stringValue();
}

// "scheme://host:port" of an address.
std::string originOf(const std::string& address) {
    const auto hostStart = address.find("://");
    if (hostStart == std::string::npos) return address;
    return address.substr(0, address.find('/', hostStart + 3));
}

AppContextManagement& session() { return AppContextManagement::shareAppContextManagement(); }

}  // namespace

// The request must live in a shared_ptr from the start, since post() and after() call
// shared_from_this().
std::shared_ptr<LoginRequest> LoginRequest::create() {
    std::shared_ptr<LoginRequest> request(new LoginRequest);
    request->configureClient();
    return request;
}

// The chosen server set writes its addresses into Config; the push-settings
// server and the feedback-upload root are the roots of the cloud and
// feedback addresses.
void LoginRequest::configureClient() {
    IClient& client = IClient::sharedInstance();
    client.InitConfig();
    client.setLogLevel(0);
    // Must come before the two origins are derived below, because it fills the addresses they are
    // cut from.
    client.setLoginMode(SignInSettings::shared().releaseServerSet);
    Config& config = Config::getInstance();
    config.setStrRMCManagerServer(originOf(config.strOseServer().value_or("")));
    config.setStrFeedBackUploadUrl(originOf(config.strFeedBackUrl().value_or("")) + "/");
    config.setChannelNumber(kChannelNumber);
}

// Clears the one-try flags, so it belongs only at the start of a sign-in. Calling it from a later
// step would let registration or account opening repeat.
void LoginRequest::beginSignIn(int loginWay, bool sms) {
    session().setLoginWay(loginWay);
    session().setIsLogoff(false);
    smsSignIn_ = sms;
    registrationTried_ = false;
    openAccountTried_ = false;
}

// The account and password are kept because later steps send them again: authentication, the
// picture check and registration.
void LoginRequest::testLogin(const OptionalText& account, const OptionalText& password) {
    beginSignIn(0, false);
    strAccount_ = account;
    strPassword_ = password;
    loginTolvan();
}

// Also the re-entry point after a successful registration, which is why the flags are not reset
// here.
void LoginRequest::loginTolvan() {
    post(entriesUntilAbsent({{Login::kAccountKey, strAccount_},
                             {Login::kPasswordKey, strPassword_},
                             {kLoginTypeKey, kMobileNumberType}}),
         Login::CloudRequestLoginTolvanXml);
}

void LoginRequest::verifyPicCode(const OptionalText& code) {
    std::vector<Entry> entries = {{Login::kAccountKey, strAccount_}, {Login::kPasswordKey, strPassword_}};
    // Added only when known: an absent id in the list would cut off the picture id, the code and
    // the algorithm that follow it.
    if (portalUserId) entries.emplace_back(Login::kUserIdKey, portalUserId);
    entries.insert(entries.end(), {{Login::kPicIdKey, strUserPicID_},
                                   {Login::kPicValueKey, code},
                                   {Login::kAlgorithmKey, kPictureSignInAlgorithm}});
    post(entriesUntilAbsent(entries), Login::CloudRequestLoginTolvanXml);
}

// The reply brings the picture and its id; pictureReplied() keeps the id for verifyPicCode().
void LoginRequest::gettPictureVerify() {
    post(Dict::make({{Login::kPictureAlgorithmKey, kPictureRequestAlgorithm}}), Login::CloudRequestPictureVerifyCode);
}

// Needs the token that portalReplied() put in the session. It stands last, so its absence drops no
// other entry.
void LoginRequest::loginAAS() {
    post(entriesUntilAbsent({{Login::kAccountKey, strAccount_},
                             {Login::kPasswordKey, strPassword_},
                             {kLoginTypeKey, kMobileNumberType},
                             {Login::kPinTypeKey, kPasswordPinType},
                             {Login::kTolvan4AasTokenKey, session().strTolvan4Token()}}),
         Login::CloudRequestLoginAasXml);
}

// Skips the portal: the message code travels in the entry where loginAAS() sends the portal's
// token. The account is not stored in strAccount_, and the SMS flag keeps a refusal from leading
// to registration, which reads that field.
void LoginRequest::messLoginAAS(const OptionalText& account, const OptionalText& megCode) {
    beginSignIn(1, true);
    post(entriesUntilAbsent({{Login::kAccountKey, account},
                             {kLoginTypeKey, kMobileNumberType},
                             {Login::kPinTypeKey, kSmsPinType},
                             {Login::kTolvan4AasTokenKey, megCode}}),
         Login::CloudRequestLoginAasXml);
}

// Exchanges the credential held in Config for the session's token. Without a credential, the type
// and "once" entries are left out as well.
void LoginRequest::get742Token() {
    IClient::sharedInstance().InitConfig();
    const Config& config = Config::getInstance();
    const OptionalText credential = config.strAasToken();
    // Logs only whether a credential is present, never its text.
    ConsoleLog::debug(format("strCredential %@", credential ? LogMask::kMask : "(null)"));
    post(entriesUntilAbsent({{"appid", SignInSettings::shared().applicationId},
                             {"service", config.strAuthService()},
                             {"credential", credential},
                             {"type", kTokenType},
                             {"once", "1"}}),
         Login::CloudRequestCredentialLoginAas);
}

// Sends the same entries as get742Token() plus a password at the end. Its reply leads back to
// get742Token(), whose answer then decides the outcome.
void LoginRequest::openAccount() {
    IClient::sharedInstance().InitConfig();
    const Config& config = Config::getInstance();
    post(entriesUntilAbsent({{"appid", SignInSettings::shared().applicationId},
                             {"service", config.strAuthService()},
                             {"credential", config.strAasToken()},
                             {"type", kTokenType},
                             {"once", "1"},
                             {Login::kPasswordKey, SignInSettings::shared().openAccountPassword}}),
         Login::CloudRequestRegisterAndLoginAas);
}

// The account serves as both form number and phone number. As it is the first entry, an absent
// account leaves the whole request empty.
void LoginRequest::registerUserAccount() {
    const std::string created = DateFormatter(kRegistrationDate).stringFromNow();
    post(entriesUntilAbsent({{"RequestManageAccountFormnum", strAccount_},
                             {"RequestManageAccountoprType", "1"},
                             {"RequestManageAccountuserType", "1"},
                             {"RequestManageAccountmsisdn", strAccount_},
                             {"RequestManageAccountprovCode", "000"},
                             {"RequestManageAccountareaCode", "000"},
                             {"RequestManageAccountoperatorType", "1"},
                             {"RequestManageAccountprivID", "100031"},
                             {"RequestManageAccountsourceIPAddress", ""},
                             {"RequestManageAccountsource", "101"},
                             {"RequestManageAccountuid", "0"},
                             {"RequestManageAccountCreated", created},
                             {"RequestManageAccountTokenType", "2"}}),
         Login::CloudRequestManageAccountRegisterXml);
}

// Leaves the sign-in state untouched; the delegate hears the outcome and messLoginAAS() is a
// separate call.
void LoginRequest::getMMSCode(const OptionalText& account) {
    IClient::sharedInstance().InitConfig();
    post(entriesUntilAbsent({{"account", account},
                             {"random", SignInSettings::shared().smsRequestValue},
                             {"mode", "0"},
                             {"reqType", "3"}}),
         Login::CloudRequestGetDyncPasswordXml);
}

// The account fills both entries, so an absent one sends an empty request. quotaReplied() stores
// the answer.
void LoginRequest::getUserDiskInfoByUserID(const OptionalText& account) {
    post(entriesUntilAbsent({{"ownerMSISDN", account}, {"MSISDN", account}}), kDiskInfo);
}

// Registers before sending, so a handler is in place whenever the reply comes. handleResponse()
// ends the registration, so each request needs a new one.
void LoginRequest::post(const DictRef& dict, int type) {
    IClient& client = IClient::sharedInstance();
    client.registerResponseHandler(shared_from_this(), type);
    client.postRequest(dict, type);
}

void LoginRequest::after(void (LoginRequest::*step)()) {
    // The closure holds a strong reference, which keeps this request alive until the delayed step
    // has run.
    RunLoop::main().performAfter(kStepDelay, [self = shared_from_this(), step] { ((*self).*step)(); });
}

void LoginRequest::tell(int type, int status) {
    // The delegate is held weakly; once it is gone, the result is dropped.
    if (auto delegate = delegate_.lock()) delegate->updataLoginValue(type, status);
}

void LoginRequest::showAlertView(const std::string& title, const std::string& message,
                                 std::weak_ptr<UIAlertViewDelegate> delegate,
                                 const std::optional<std::string>& cancelButtonTitle,
                                 const std::optional<std::string>& otherButtonTitle) {
    // While the session is marked offline no alert appears. Callers tell the delegate separately,
    // so it still hears the result.
    if (session().online() == "0") return;
    std::vector<std::string> others;
    if (otherButtonTitle) others.push_back(*otherButtonTitle);
    std::make_shared<UIAlertView>(title, message, std::move(delegate), cancelButtonTitle, std::move(others))->show();
}

void LoginRequest::alert(const std::string& message) {
    showAlertView(kAlertTitle, message, {}, std::string(kAlertButton), std::nullopt);
}

void LoginRequest::handleResponse(const DictRef& reply, int type, int status) {
    // Done before the dispatch: a handler or delegate may post the same type again, and
    // unregistering afterwards would remove that new registration.
    IClient::sharedInstance().unregisterResponseHander(shared_from_this(), type);
    // The screens hear the busy end too, so their overlays do not outlive it.
    if (status == kServerBusy) {
        alert(kBusyMessage);
        tell(type, status);
        return;
    }
    // An empty dictionary stands in for a missing reply, so the handlers need no null check.
    const DictRef dict = reply ? reply : Dict::make();
    switch (type) {
        case Login::CloudRequestLoginTolvanXml: portalReplied(dict, status); break;
        case Login::CloudRequestLoginAasXml: authenticationReplied(dict, status); break;
        case Login::CloudRequestPictureVerifyCode: pictureReplied(dict); break;
        case Login::CloudRequestManageAccountRegisterXml: registrationReplied(status); break;
        case Login::CloudRequestCredentialLoginAas: tokenReplied(dict, status); break;
        // With status -1 and a "return" of 7 the delegate hears 7; with status -1 and no "return"
        // it hears -1.
        case Login::CloudRequestGetDyncPasswordXml:
            ConsoleLog::debug(format("MESSAGE_DO_AAS_GET_DYNC_PASSWORD:%@ ==%d", LogMask::value(Value(dict)), status));
            // A refusal comes as -1 too; its own code tells it from a failed exchange.
            tell(type, status == kFailed && dict->get("return").isNil() ? kFailed : dict->get("return").intValue());
            break;
        case Login::CloudRequestRegisterAndLoginAas:
            ConsoleLog::debug(format("LOGIN_DO_AAS_REGISTERANDLOGIN :%@", LogMask::value(Value(dict))));
            // Runs whatever the reply says: if the account is still not open, the token reply
            // shows it and tokenReplied() reports it.
            get742Token();
            break;
        case kDiskInfo: quotaReplied(dict, status); break;
        default: break;
    }
}

void LoginRequest::portalReplied(const DictRef& dict, int status) {
    auto delegate = delegate_.lock();
    switch (status) {
        case 0:
            // Stored before the next step is scheduled, because loginAAS() reads this token from
            // the session. The delegate is not told yet, as the sign-in is still under way.
            session().setStrTolvan4Token(replyText(dict->get(Login::kTolvan4AasTokenKey)));
            portalUserId = replyText(dict->get(Login::kUserIdKey));
            session().setRealUserID(portalUserId);
            after(&LoginRequest::loginAAS);
            return;
        case 400:
            alert(kWrongAccountMessage);
            tell(Login::CloudRequestLoginTolvanXml, status);
            return;
        case 401:
            alert(kWrongPasswordMessage);
            if (delegate && delegate->respondsToHidVerificationView()) delegate->hidVerificationView();
            tell(Login::CloudRequestLoginTolvanXml, status);
            return;
        case 420:
            // Here the picture is requested only for a delegate that can show loading. In the 421
            // case it is requested regardless, and pictureReplied() drops it if the delegate
            // cannot take it.
            if (!delegate || !delegate->respondsToShowLoading()) return;
            gettPictureVerify();
            delegate->showLoading();
            return;
        case 421:
            gettPictureVerify();
            if (delegate && delegate->respondsToShowVerificationView()) delegate->showVerificationView();
            return;
        default: tell(Login::CloudRequestLoginTolvanXml, status);
    }
}

void LoginRequest::authenticationReplied(const DictRef& dict, int status) {
    // Done before the status is judged, so a refusal that carries a user id also updates the
    // catalog ids.
    storeCatalogIds(dict->get(Login::kLogoutUserIdKey));
    const OptionalText realUserID = session().realUserID();
    // An id already present, such as the one portalReplied() stored, is kept; the reply only fills
    // a gap.
    if (!realUserID || realUserID->empty()) session().setRealUserID(replyText(dict->get(Login::kLogoutLoginIdKey)));

    const Value returnCode = dict->get(Login::kAasReturnCodeKey);
    // Either sign of success is enough. The delegate hears nothing here, since tokenReplied()
    // reports the end of the chain.
    if (status == 0 || returnCode.stringValue() == "0") {
        session().setAasLogoutToken(replyText(dict->get(Login::kLogoutTokenKey)));
        get742Token();
        NDRecordStatistics::eventStatisticsEnd(kSignInEvent, session().userID(), true);
        NDRecordStatistics::startWithAppkey();
        return;
    }
    // The reply parser answers -1 for a refusal too; the server's own code
    // tells a refusal from a failed exchange.
    if (status == kFailed && returnCode.intValue() != 0) status = returnCode.intValue();
    if (status == kFailed) {
        tell(Login::CloudRequestLoginAasXml, status);
    } else if (status == 421) {
        alert(format(kRecoveryHint, SignInSettings::shared().smsServiceNumber));
        tell(Login::CloudRequestLoginAasXml, status);
    } else if (smsSignIn_ || registrationTried_) {
        tell(Login::CloudRequestLoginAasXml, status);
    } else {
        // Set before registering, because success runs the portal and authentication steps again.
        // A second refusal then finds the flag set and goes to the delegate instead of registering
        // once more.
        registrationTried_ = true;
        after(&LoginRequest::registerUserAccount);
    }
}

// A reply without the authentication service's user id leaves the ids alone.
void LoginRequest::storeCatalogIds(const Value& authenticationUserId) {
    if (authenticationUserId.isNil()) return;
    const std::string userId = format("%@", authenticationUserId);
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    for (const CatalogSuffix& catalog : kCatalogs) {
        // Plain concatenation: user id "42" with the photo suffix gives "4200019700101000000061".
        const std::string id = userId + catalog.suffix;
        (session().*catalog.set)(id);
        // Only rows with a key are written to the user defaults; the others live in the session
        // alone.
        if (catalog.defaultsKey) defaults.setObject(id, catalog.defaultsKey);
    }
    session().setLogOutIDString(userId);
}

void LoginRequest::pictureReplied(const DictRef& dict) {
    auto delegate = delegate_.lock();
    // Returning here leaves the earlier picture id in place.
    if (!delegate || !delegate->respondsToGetPicVerificationImag()) return;
    strUserPicID_ = replyText(dict->get(Login::kPictureIdKey));
    const Value picture = dict->get(Login::kPictureBase64Key);
    // The delegate is called even when the reply holds no picture data, with an empty optional, so
    // it can react to that.
    delegate->getPicVerificationImag(picture.isData() ? std::optional<Bytes>(picture.data()) : std::nullopt);
}

void LoginRequest::registrationReplied(int status) {
    if (status == 0) {
        // Starts over at the portal with the stored account and password, now that the account is
        // registered.
        after(&LoginRequest::loginTolvan);
        return;
    }
    alert(kRegistrationFailedMessage);
    tell(Login::CloudRequestManageAccountRegisterXml, status);
}

void LoginRequest::tokenReplied(const DictRef& dict, int status) {
    ConsoleLog::debug(format("LOGIN_DO_LOGIN_AAS_CREDENTIAL:%@", LogMask::value(Value(dict))));
    const Value code = dict->get("error_code");
    if (code.stringValue() == kAccountNotOpened && !openAccountTried_) {
        // Set before the request, because its reply asks for the token again: a first "1100" opens
        // the account, a second one goes to the delegate as 1100.
        openAccountTried_ = true;
        openAccount();
    } else if (code.stringValue() == kAccountNotOpened) {
        tell(Login::CloudRequestCredentialLoginAas, code.intValue());
    } else if (code.stringValue() == kTokenOk) {
        // The token is in the session before the delegate is told, so the delegate can use it at
        // once.
        session().setAasToken(replyText(dict->get("data")["st"]));
        tell(Login::CloudRequestCredentialLoginAas, code.intValue());
    } else if (status == kFailed) {
        tell(Login::CloudRequestCredentialLoginAas, kFailed);
    }
}

void LoginRequest::quotaReplied(const DictRef& dict, int status) {
    const Value diskSize = dict->get("diskSize");
    const Value freeDiskSize = dict->get("freeDiskSize");
    // The session takes the sizes as text, while the user defaults keep the values as they came.
    // Both are written before the delegate is told.
    session().setDiskSize(replyText(diskSize));
    session().setFreeDiskSize(replyText(freeDiskSize));
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setObject(freeDiskSize, "FreeDiskSize");
    defaults.setObject(diskSize, "DiskSize");
    defaults.synchronize();
    tell(kDiskInfo, status);
}

}  // namespace velora::app
