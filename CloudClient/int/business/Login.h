/*
 * Turns a numbered request type and a dictionary into an HTTP request, and later turns the reply
 * for the same number into an int result plus entries in an output dictionary. The three overrides
 * are the way in: the number selects a member function through builderFor or parserFor, and the
 * create and parse methods share one signature per group so that this lookup can return them. The
 * two halves meet only through the type number and Config, because the object has no fields of its
 * own. What a request stores in Config is therefore in place before its reply is parsed.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CloudClient/int/framework/Config.h"
#include "CloudClient/int/framework/HttpParam.h"
#include "CloudClient/int/framework/ICloudProtocol.h"
#include "formats/xml/TreeXMLElement.h"
#include "platform/foundation/Dict.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

// The service handler of sign-in and accounts (types 1000 to 1999, of which
// 1000 to 1020 are built): the portal sign-in, the authentication server
// (whose 1001 reply comes AES-128-ECB encrypted), the token server, the
// verification server and the account-management proxy. Building a request
// may write the mobile number and the credential into Config; parsing writes
// the tokens there. Every value from the caller that goes into a URL or a
// form body is percent-encoded; a missing one is written "(null)", and an XML
// body gets an empty element for it. No secret reaches the log. Holds no
// state; builds on the posting thread, parses on the main thread.
class Login : public ICloudProtocol {
public:
    // These numbers select both the builder and the parser, so a new one must be unique, stay
    // below 2000 and be added to both lookups. Being constexpr, they can serve as case labels.
    static constexpr int CloudRequestLoginTolvanXml = 1000;
    static constexpr int CloudRequestLoginAasXml = 1001;
    // Unlike the other types, this one has no parse method named after it in the class.
    static constexpr int CloudRequestKeepActive = 1002;
    static constexpr int CloudRequestPictureVerifyCode = 1003;
    static constexpr int CloudRequestSmsVerifyCode = 1004;
    static constexpr int CloudRequestTestServerOnline = 1005;
    static constexpr int CloudRequestLogoutTolvanXml = 1006;
    static constexpr int CloudRequestManageAccountRegisterXml = 1007;
    static constexpr int CloudRequestManageAccountQueryXml = 1008;
    static constexpr int CloudRequestLoginAas = 1009;
    static constexpr int CloudRequestCredentialLoginAas = 1010;
    static constexpr int CloudRequestProxyValidate = 1011;
    static constexpr int CloudRequestLogoutAas = 1012;
    static constexpr int CloudRequestSendCode = 1013;
    static constexpr int CloudRequestRegisterAas = 1014;
    static constexpr int CloudRequestGetDyncPasswordXml = 1015;
    static constexpr int CloudRequestVerifyDyncPasswdXml = 1016;
    static constexpr int CloudRequestRetrievePasswordXml = 1017;
    static constexpr int CloudRequestRegisterAndLoginAas = 1018;
    static constexpr int CloudRequestMessageLoginXml = 1019;
    static constexpr int CloudRequestAuthTokenRefreshXml = 1020;

    // Request keys.
    static constexpr const char* kAccountKey = "RequestLoginAccount";
    static constexpr const char* kPasswordKey = "RequestLoginPassword";
    static constexpr const char* kUserIdKey = "RequestLoginUserId";
    // This pair is separate from the PictureVerify keys further down: a value stored under
    // RequestLoginPicId is not found under RequestLoginPictureVerifyPicID.
    static constexpr const char* kPicIdKey = "RequestLoginPicId";
    static constexpr const char* kPicValueKey = "RequestLoginPicValue";
    static constexpr const char* kAlgorithmKey = "RequestLoginAlgorithm";
    static constexpr const char* kTolvan4AasTokenKey = "Tolvan4AasToken";
    static constexpr const char* kPinTypeKey = "RequestLoginPinType";
    static constexpr const char* kKeepActiveSsicKey = "RequestLoginKeepActiveSSIC";
    static constexpr const char* kKeepActiveDomainsKey = "RequestLoginKeepActiveDomains";
    static constexpr const char* kPictureAlgorithmKey = "RequestLoginPictureVerifyAlgorithm";
    static constexpr const char* kPictureIdKey = "RequestLoginPictureVerifyPicID";
    static constexpr const char* kPictureKey = "RequestLoginPictureVerifyPic";
    // The text is spelled Mobilie, and a caller that writes the key out instead of using the
    // constant must spell it the same way.
    static constexpr const char* kUserMobileNumberKey = "RequestLoginUserMobilieNumber";
    // Sign-out has its own identity keys. A user id stored for sign-in under RequestLoginUserId is
    // not found under RequestLogoutUserID, so the caller has to supply it again.
    static constexpr const char* kLogoutMsisdnKey = "RequestLogoutMsisdn";
    static constexpr const char* kLogoutLoginIdKey = "RequestLogoutLoginID";
    static constexpr const char* kLogoutUserIdKey = "RequestLogoutUserID";
    static constexpr const char* kLogoutTokenKey = "RequestLogoutToken";

    // Reply keys.
    static constexpr const char* kLoginDescKey = "ResponseLoginDesc";
    // Several reply keys also begin with Request, so the prefix does not tell which direction a
    // key travels.
    static constexpr const char* kUserStatusKey = "RequestLoginUserStatus";
    static constexpr const char* kUserUriKey = "RequestLoginUserUri";
    static constexpr const char* kAasReturnCodeKey = "AasReturnCode";
    static constexpr const char* kAasTokenKey = "AasToken";
    static constexpr const char* kServerinfoKey = "ResponseLoginAasServerinfo";
    static constexpr const char* kPictureBase64Key = "RequestLoginPictureVerifyPicBase64";
    static constexpr const char* kPictureCodeKey = "RequestLoginPictureVerifyCode";
    static constexpr const char* kPictureMsgKey = "RequestLoginPictureVerifyMsg";
    static constexpr const char* kSmsErrorCodeKey = "SmsResponseErrorCode";
    static constexpr const char* kSmsErrorMessageKey = "SmsResponseErrorMessage";

    // The account-management proxy: fixed addresses, one per port.
    static constexpr const char* kProxyAddress8080 = "proxy.velora.test:8080";
    // Both addresses are host and port only; whoever forms a URL from them must add the scheme and
    // the path.
    static constexpr const char* kProxyAddress80 = "proxy.velora.test:80";

    bool canHandleReq(int type) override;
    // The method name speaks of XML, but the handler also produces form bodies and token server
    // requests, so the type decides the format.
    std::shared_ptr<HttpParam> createXmlRequest(const DictRef& dict, int type) override;
    // Pass the type the request was built with: it decides how the text is read, and a 1001 reply
    // has to be decrypted first.
    int parseXml(const OptionalText& xml, int type, const DictRef& output) override;

    // Apply this once, to a single value. "a&b" becomes "a%26b", and a second pass would give
    // "a%2526b", which the server decodes to the wrong text.
    static std::string urlEncoded(const std::string& text);
    // The portal digest: SHA-1 of "domain:password", bound to the user id unless it is 0.
    static std::string computeDigest(const Value& password, std::int32_t userId);
    // The 1001 reply's plain text; nothing without a credential, for a reply
    // that is not whole blocks, or for plain bytes that are not UTF-8.
    static OptionalText decodeAasData(const OptionalText& reply);

    // The builders follow the order of the type constants. None receives the type, so each must
    // put its own number into the request. Keep them non-static with this exact signature, or they
    // no longer convert to Builder.
    std::shared_ptr<HttpParam> createLoginTolvanXmlRequest(const DictRef& dict);
    std::shared_ptr<HttpParam> createLoginAasXmlRequest(const DictRef& dict);
    std::shared_ptr<HttpParam> createKeepActiveRequest(const DictRef& dict);
    std::shared_ptr<HttpParam> createPictureVerifyCodeRequest(const DictRef& dict);
    std::shared_ptr<HttpParam> createSmsVerifyCodeRequest(const DictRef& dict);
    std::shared_ptr<HttpParam> createTestServerOnlineRequest(const DictRef& dict);
    std::shared_ptr<HttpParam> createLogoutTolvanXmlRequest(const DictRef& dict);
    std::shared_ptr<HttpParam> createManageAccountRegisterXmlRequest(const DictRef& dict);
    std::shared_ptr<HttpParam> createManageAccountQueryXmlRequest(const DictRef& dict);
    std::shared_ptr<HttpParam> createLoginAasRequest(const DictRef& dict);
    std::shared_ptr<HttpParam> createCredentialLoginAasRequest(const DictRef& dict);
    std::shared_ptr<HttpParam> createProxyValidateRequest(const DictRef& dict);
    std::shared_ptr<HttpParam> createLogoutAasRequest(const DictRef& dict);
    std::shared_ptr<HttpParam> createSendCodeRequest(const DictRef& dict);
    std::shared_ptr<HttpParam> createRegisterAasRequest(const DictRef& dict);
    std::shared_ptr<HttpParam> createGetDyncPasswordXmlRequest(const DictRef& dict);
    std::shared_ptr<HttpParam> createVerifyDyncPasswdXmlRequest(const DictRef& dict);
    std::shared_ptr<HttpParam> createRetrievePasswordXmlRequest(const DictRef& dict);
    std::shared_ptr<HttpParam> createRegisterAndLoginAasRequest(const DictRef& dict);
    std::shared_ptr<HttpParam> createMessageLoginXmlRequest(const DictRef& dict);
    std::shared_ptr<HttpParam> createAuthTokenRefreshXmlRequest(const DictRef& dict);

    // The parsers must likewise keep the signature of Parser. Their names do not always mirror the
    // builders', so trace a pair through the type number rather than by name.
    int parseLoginTolvanXml(const OptionalText& xml, const DictRef& output);
    int parseLoginAasXml(const OptionalText& xml, const DictRef& output);
    // Stands outside the numeric order: the message sign-in request is type 1019.
    int parseMessageLoginAasXml(const OptionalText& xml, const DictRef& output);
    int parsePictureVerifyCodeRet(const OptionalText& xml, const DictRef& output);
    int parseSmsVerifyCodeRet(const OptionalText& xml, const DictRef& output);
    int parseTestServerOnlineRet(const OptionalText& xml, const DictRef& output);
    int parseLogoutTolvanXml(const OptionalText& xml, const DictRef& output);
    int parseManageAccountRegisterRet(const OptionalText& xml, const DictRef& output);
    int parseManageAccountQueryRet(const OptionalText& xml, const DictRef& output);
    int parseLoginAas(const OptionalText& xml, const DictRef& output);
    int parsecGedentialLoginAasXml(const OptionalText& xml, const DictRef& output);
    int parseLoginAasValidate(const OptionalText& json, const DictRef& output);
    int parseLogoutAas(const OptionalText& json, const DictRef& output);
    // The parameter is called json although the method name ends in Xml. Both formats arrive as
    // OptionalText, so the compiler will not catch a mix-up.
    int parseSendCodeAasXml(const OptionalText& json, const DictRef& output);
    int parseRegisterAasXml(const OptionalText& json, const DictRef& output);
    int parseGetDyncPasswdRet(const OptionalText& xml, const DictRef& output);
    int parseVerifyDyncPasswdRet(const OptionalText& xml, const DictRef& output);
    int parseRetrievePasswordRet(const OptionalText& xml, const DictRef& output);
    int parseRegisterAndLoginAasXml(const OptionalText& json, const DictRef& output);
    int parseAuthTokenRefreshXml(const OptionalText& xml, const DictRef& output);

private:
    using Builder = std::shared_ptr<HttpParam> (Login::*)(const DictRef&);
    using Parser = int (Login::*)(const OptionalText&, const DictRef&);
    using XmlFields = std::vector<std::pair<std::string, Value>>;

    // The result is called as (this->*builder)(dict). Calling a null member pointer is undefined,
    // so test it first; 1500, for example, lies in this handler's range but has no builder.
    static Builder builderFor(int type);
    static Parser parserFor(int type);

    static std::shared_ptr<HttpParam> makeParam(int type, const std::string& url, const char* method,
                                                bool defaultHead);
    // POST to the authentication server with the default headers.
    static std::shared_ptr<HttpParam> aasParam(int type, const char* path);
    // A vector of pairs keeps the fields in the order given and permits repeated names, which a
    // map would not.
    static std::string rootBody(XmlFields fields);
    static std::string clientType();
    static std::string cpid();
    static std::string accountProxyAddress(bool port8080);
    static DictRef wsseHead(const Value& msisdn, const DictRef& dict);
    // Path and query arrive already joined, so values must be encoded beforehand; encoding the
    // whole string would also escape its "?" and "&".
    static std::shared_ptr<HttpParam> tokenServerJson(int type, const std::string& pathAndQuery);
    static std::string registerQuery(const char* path, const DictRef& dict);

    // The extra strict argument keeps this from matching Parser, so parserFor cannot return it; a
    // parser with the usual signature has to call it and fix the flag.
    int parseAasSignIn(const OptionalText& xml, const DictRef& output, bool strict);
    // Takes no output dictionary, so the caller gets only the int back and the tokens go to
    // Config.
    int parseTokenJson(const OptionalText& json, bool showAlert);
    // Returns nothing, so a caller that must fail on a missing field has to check for it itself.
    static void storeCredentials(const TreeXMLElementRef& user, const DictRef& output);
};

}  // namespace velora::cloud
