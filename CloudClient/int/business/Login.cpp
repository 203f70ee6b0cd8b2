/*
 * Builds the sign-in, registration, password and logout requests of the 1000 block and turns their
 * replies into dictionary entries. Two tables map a request type to its builder and its parser.
 * Builders combine the caller's dictionary with server addresses from Config; parsers write
 * results to the output dictionary, some also to Config. The sign-in runs in two stages: the first
 * reply yields a credential, which the second request stores in Config and sends, and from which
 * the key for decrypting the second reply is made.
 */
#include "CloudClient/int/business/Login.h"

#include <algorithm>
#include <array>
#include <climits>
#include <map>

#include "CloudClient/int/business/BaseService.h"
#include "CloudClient/int/business/LoginHelper.h"
#include "CloudClient/int/business/ServiceLog.h"
#include "CloudClient/int/framework/ClientAlerts.h"
#include "CloudClient/int/framework/ClientLog.h"
#include "CloudClient/int/framework/LogMask.h"
#include "formats/codec/Base64Codec.h"
#include "formats/xml/TreeXMLDocument.h"
#include "formats/codec/Utility.h"
#include "formats/xml/ZXml.h"
#include "formats/json/StdJsonParser.h"
#include "platform/crypto/Digest.h"
#include "platform/crypto/Hex.h"
#include "platform/net/HTTPHeaderNames.h"
#include "platform/foundation/PercentEscapes.h"
#include "platform/foundation/Text.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

namespace {

constexpr int kFirstType = 1000;
constexpr int kBlockEnd = 2000;

constexpr const char* kPost = "POST";
constexpr const char* kGet = "GET";
// A null method makes makeParam leave the record's method unset.
constexpr const char* kNoMethod = nullptr;
// Stands in for a missing value in URLs and form bodies, and for a missing return code in
// parseAasSignIn.
constexpr const char* kNull = "(null)";
constexpr const char* kVersion = "1.0";
constexpr const char* kRoot = "root";
constexpr const char* kFormContentType = "application/x-www-form-urlencoded; charset=utf-8";
constexpr const char* kLogoutContentType = " text/xml;charset=utf-8";
constexpr const char* kXWsse = "X-WSSE";
constexpr const char* kWsseAuthorization = "WSSE realm=\"SUBPROXY\", profile=\"UserToken\"";
constexpr const char* kWsseToken = "UserToken Msisdn=\"%@\", TokenType=\"%@\", Token=\"%@\", Created=\"%@\"";
// Characters escaped in every caller value, so that none can end a parameter or start a new one:
// "a&b=c" goes out as "a%26b%3Dc".
constexpr const char* kUrlAlsoEscaped = "!*'\"();:@&=+$,/?%#[] ";
constexpr const char* kRootEnd = "</root>";
constexpr const char* kAlertButton = "OK";

bool isiPad() { return HttpParam::isiPad(); }

Value valueOf(const DictRef& dict, const char* key) { return dict ? dict->get(key) : Value(); }

// Keeps a missing value apart from an empty text: nil becomes no text, "" stays "".
OptionalText optionalText(const Value& value) {
    return value.isNil() ? OptionalText() : OptionalText(value.stringValue());
}

Value configValue(const OptionalText& text) { return text ? Value(*text) : Value(); }

// A caller's value in a URL or form body: percent-encoded, "(null)" when missing.
std::string query(const DictRef& dict, const char* key) {
    Value value = valueOf(dict, key);
    return value.isNil() ? kNull : Login::urlEncoded(value.stringValue());
}

// A missing value stays "(null)" and is not hashed. md5Value below differs for XML bodies: there a
// missing value stays nil and is left to the XML writer.
std::string md5Query(const DictRef& dict, const char* key) {
    Value value = valueOf(dict, key);
    return value.isNil() ? kNull : Utility::md5Encode(value.stringValue());
}

Value md5Value(const DictRef& dict, const char* key) {
    Value value = valueOf(dict, key);
    return value.isNil() ? Value() : Value(Utility::md5Encode(value.stringValue()));
}

// Reads 64 bits first and then limits the number, so 3000000000 becomes 2147483647 and does not
// wrap round to a negative id.
std::int32_t clampedInt(const Value& value) {
    std::int64_t number = value.longLongValue();
    if (number > INT32_MAX) return INT32_MAX;
    if (number < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(number);
}

// Takes a null element and gives null back, as textOf and attribute below do with no text. Parsers
// can therefore chain lookups from a root that may be missing and test only the final result.
TreeXMLElementRef child(const TreeXMLElementRef& element, const char* name) {
    return element ? BaseService::firstChild(element, name) : nullptr;
}

OptionalText textOf(const TreeXMLElementRef& element) {
    return element ? element->stringValue() : OptionalText();
}

OptionalText attribute(const TreeXMLElementRef& element, const char* name) {
    auto node = element ? element->attributeForName(name) : nullptr;
    return node ? node->stringValue() : OptionalText();
}

// Stores text under key when there is text; says whether there was.
bool store(const DictRef& output, const char* key, const OptionalText& text) {
    // Without text the key is left alone, so an entry that was in the dictionary before stays.
    // Empty text counts as text and is stored.
    if (!text) return false;
    output->set(key, *text);
    return true;
}

std::shared_ptr<TreeXMLDocument> parseDocument(const OptionalText& xml) {
    std::shared_ptr<TreeXMLDocument> document;
    BaseService::parseDocument(xml, document);
    return document;
}

TreeXMLElementRef rootOf(const std::shared_ptr<TreeXMLDocument>& document) {
    return document ? document->rootElement() : nullptr;
}

// A "return" whose integer value is 0; none or another value is a refusal.
bool returnsZero(const TreeXMLElementRef& root) {
    OptionalText code = textOf(child(root, "return"));
    return code && Value(*code).intValue() == 0;
}

}  // namespace

// Claims the whole block from 1000 to 1999, which is wider than the two tables. A type in the
// block without a table entry gets a null request and -1 from the parse.
bool Login::canHandleReq(int type) { return type >= kFirstType && type < kBlockEnd; }

std::shared_ptr<HttpParam> Login::createXmlRequest(const DictRef& dict, int type) {
    Builder builder = builderFor(type);
    auto param = builder ? (this->*builder)(dict) : nullptr;
    // The log shows whether a request came about, with the mask in place of its content, since URL
    // and body carry credentials.
    ZZLOG_VERBOSE("%@", ServiceLog::request(LogMask::kMask, param ? Value(LogMask::kMask) : Value()));
    return param;
}

int Login::parseXml(const OptionalText& xml, int type, const DictRef& output) {
    ZZLOG_VERBOSE("%@", ServiceLog::response(std::string(LogMask::kMask), LogMask::kMask));
    Parser parser = parserFor(type);
    // The result is the parser's own status. For most types that is 0 or -1, but
    // parseLoginTolvanXml can hand on the server's status code.
    return parser ? (this->*parser)(xml, output) : -1;
}

Login::Builder Login::builderFor(int type) {
    // Built once, on the first call. A new type needs its entry here and, if its reply is to be
    // read under that type, one in parserFor as well.
    static const std::map<int, Builder> builders = {
        {CloudRequestLoginTolvanXml, &Login::createLoginTolvanXmlRequest},
        {CloudRequestLoginAasXml, &Login::createLoginAasXmlRequest},
        {CloudRequestKeepActive, &Login::createKeepActiveRequest},
        {CloudRequestPictureVerifyCode, &Login::createPictureVerifyCodeRequest},
        {CloudRequestSmsVerifyCode, &Login::createSmsVerifyCodeRequest},
        {CloudRequestTestServerOnline, &Login::createTestServerOnlineRequest},
        {CloudRequestLogoutTolvanXml, &Login::createLogoutTolvanXmlRequest},
        {CloudRequestManageAccountRegisterXml, &Login::createManageAccountRegisterXmlRequest},
        {CloudRequestManageAccountQueryXml, &Login::createManageAccountQueryXmlRequest},
        {CloudRequestLoginAas, &Login::createLoginAasRequest},
        {CloudRequestCredentialLoginAas, &Login::createCredentialLoginAasRequest},
        {CloudRequestProxyValidate, &Login::createProxyValidateRequest},
        {CloudRequestLogoutAas, &Login::createLogoutAasRequest},
        {CloudRequestSendCode, &Login::createSendCodeRequest},
        {CloudRequestRegisterAas, &Login::createRegisterAasRequest},
        {CloudRequestGetDyncPasswordXml, &Login::createGetDyncPasswordXmlRequest},
        {CloudRequestVerifyDyncPasswdXml, &Login::createVerifyDyncPasswdXmlRequest},
        {CloudRequestRetrievePasswordXml, &Login::createRetrievePasswordXmlRequest},
        {CloudRequestRegisterAndLoginAas, &Login::createRegisterAndLoginAasRequest},
        {CloudRequestMessageLoginXml, &Login::createMessageLoginXmlRequest},
        {CloudRequestAuthTokenRefreshXml, &Login::createAuthTokenRefreshXmlRequest},
    };
    auto found = builders.find(type);
    return found == builders.end() ? nullptr : found->second;
}

Login::Parser Login::parserFor(int type) {
    // Keep-active shares the sign-in's parser, so its reply must carry the cloud credential too to
    // count as a success. CloudRequestMessageLoginXml has no entry because its builder stamps the
    // request with the type of the AAS sign-in, whose parser then reads the reply.
    static const std::map<int, Parser> parsers = {
        {CloudRequestLoginTolvanXml, &Login::parseLoginTolvanXml},
        {CloudRequestKeepActive, &Login::parseLoginTolvanXml},
        {CloudRequestLoginAasXml, &Login::parseLoginAasXml},
        {CloudRequestPictureVerifyCode, &Login::parsePictureVerifyCodeRet},
        {CloudRequestSmsVerifyCode, &Login::parseSmsVerifyCodeRet},
        {CloudRequestTestServerOnline, &Login::parseTestServerOnlineRet},
        {CloudRequestLogoutTolvanXml, &Login::parseLogoutTolvanXml},
        {CloudRequestManageAccountRegisterXml, &Login::parseManageAccountRegisterRet},
        {CloudRequestManageAccountQueryXml, &Login::parseManageAccountQueryRet},
        {CloudRequestLoginAas, &Login::parseLoginAas},
        {CloudRequestCredentialLoginAas, &Login::parsecGedentialLoginAasXml},
        {CloudRequestProxyValidate, &Login::parseLoginAasValidate},
        {CloudRequestLogoutAas, &Login::parseLogoutAas},
        {CloudRequestSendCode, &Login::parseSendCodeAasXml},
        {CloudRequestRegisterAas, &Login::parseRegisterAasXml},
        {CloudRequestGetDyncPasswordXml, &Login::parseGetDyncPasswdRet},
        {CloudRequestVerifyDyncPasswdXml, &Login::parseVerifyDyncPasswdRet},
        {CloudRequestRetrievePasswordXml, &Login::parseRetrievePasswordRet},
        {CloudRequestRegisterAndLoginAas, &Login::parseRegisterAndLoginAasXml},
        {CloudRequestAuthTokenRefreshXml, &Login::parseAuthTokenRefreshXml},
    };
    auto found = parsers.find(type);
    return found == parsers.end() ? nullptr : found->second;
}

std::string Login::urlEncoded(const std::string& text) { return PercentEscapes::escape(text, {}, kUrlAlsoEscaped); }

// SHA-1 over "domain:password", in upper-case hex. With a user id other than 0 that raw digest is
// hashed a second time behind the id, which ties the result to the user. An id of 0 means that no
// user is bound.
std::string Login::computeDigest(const Value& password, std::int32_t userId) {
    auto domain = Config::getInstance().strTolvanServerDomain();
    auto passwordDigest = Digest::sha1(Digest::bytesOf(format("%@:%@", configValue(domain), password)));
    if (userId == 0) return Hex::encode(passwordDigest, Hex::Case::Upper);
    // The user id, little-endian, then the raw digest.
    auto bits = static_cast<std::uint32_t>(userId);
    std::array<std::uint8_t, 4 + Digest::Sha1().size()> bound{};
    // Writes the lowest byte first whatever the processor's byte order: id 258 gives 02 01 00 00.
    // The unsigned copy made above keeps the shifts well defined for negative ids.
    for (std::size_t i = 0; i < 4; ++i) bound[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    std::copy(passwordDigest.begin(), passwordDigest.end(), bound.begin() + 4);
    return Hex::encode(Digest::sha1(bound), Hex::Case::Upper);
}

// ---- request records

std::shared_ptr<HttpParam> Login::makeParam(int type, const std::string& url, const char* method, bool defaultHead) {
    // Callers that install their own head with setDictHead pass false for defaultHead; the picture
    // code and the first sign-in pass false and set no head at all here.
    auto param = std::make_shared<HttpParam>();
    param->setType(type);
    param->setStrUrl(url);
    if (method) param->setStrMethod(std::string(method));
    if (defaultHead) param->makeDefaultHead();
    return param;
}

std::shared_ptr<HttpParam> Login::aasParam(int type, const char* path) {
    return makeParam(type, configValue(Config::getInstance().strAasServer()).stringValue() + path, kPost, true);
}

std::string Login::rootBody(XmlFields fields) {
    ZXml xml;
    xml.addNodeHead(kRoot);
    // Elements come out in the order of the list, and a nil value is handed to the writer like any
    // other. A caller that wants an element left out must not list it, as
    // createAuthTokenRefreshXmlRequest shows.
    for (const auto& [name, value] : fields) xml.addNode(name, value);
    xml.addNodeEnd(kRoot);
    return xml.getXml();
}

// The client type and the cpid below both depend on the same device test, so a request carries
// either 412 with 56 or 411 with 55.
std::string Login::clientType() { return isiPad() ? "412" : "411"; }

std::string Login::cpid() { return isiPad() ? "56" : "55"; }

std::shared_ptr<HttpParam> Login::createLoginTolvanXmlRequest(const DictRef& dict) {
    auto& config = Config::getInstance();
    Value account = valueOf(dict, kAccountKey);
    // The account goes to Config while the request is being built, before the server has accepted
    // it. A missing account clears both entries.
    config.setStrMobileNumber(optionalText(account));
    config.setStrTolvanId(optionalText(account));
    Value userId = valueOf(dict, kUserIdKey);
    // Picks the digest: type "2" is bound to the user id, type "1" is not. An empty id counts as
    // none for this choice, though the parameter itself is left out only when the id is nil.
    const bool boundToUser = !userId.isNil() && !userId.stringValue().empty();
    std::string url = format("https://%@%@", configValue(config.strTolvanServerIp()),
                             "/ssiportal/velora-SignInHttpHandler.aspx?") +
                      format("mobileno=%@&domains=%@&v4digest-type=%@&v4digest=%@", query(dict, kAccountKey),
                             configValue(config.strReqDomains()), boundToUser ? "2" : "1",
                             computeDigest(valueOf(dict, kPasswordKey), boundToUser ? clampedInt(userId) : 0));
    if (!userId.isNil()) url += format("&userid=%@", query(dict, kUserIdKey));
    // The answer to a picture challenge goes along only when id, value and algorithm are all
    // there; with one of them missing, none is sent.
    if (dict && dict->contains(kPicIdKey) && dict->contains(kPicValueKey) && dict->contains(kAlgorithmKey)) {
        url += format("&pid=%@&pic=%@&algorithm=%@", query(dict, kPicIdKey), query(dict, kPicValueKey),
                      query(dict, kAlgorithmKey));
    }
    return makeParam(CloudRequestLoginTolvanXml, url, kNoMethod, false);
}

std::shared_ptr<HttpParam> Login::createLoginAasXmlRequest(const DictRef& dict) {
    auto& config = Config::getInstance();
    Value account = valueOf(dict, kAccountKey);
    Value credential = valueOf(dict, kTolvan4AasTokenKey);
    // This has to happen before the reply arrives: decodeAasData makes the decryption key from the
    // credential held in Config, and the reply answers the credential sent as "dycpwd". A missing
    // credential clears the entry, and the reply can then not be decoded.
    config.setStrTolvan4AasToken(optionalText(credential));
    config.setStrMobileNumber(optionalText(account));
    config.setStrTolvanId(optionalText(account));
    auto param = aasParam(CloudRequestLoginAasXml, "/tellin/thirdlogin.do");
    param->setStrBody(rootBody({{"msisdn", account},
                                {"version", kVersion},
                                {"clienttype", clientType()},
                                {"pintype", valueOf(dict, kPinTypeKey)},
                                {"dycpwd", credential},
                                {"cpid", cpid()}}));
    return param;
}

std::shared_ptr<HttpParam> Login::createKeepActiveRequest(const DictRef& dict) {
    auto& config = Config::getInstance();
    ZZLOG_INFO("%@, %@", LogMask::kMask, valueOf(dict, kKeepActiveDomainsKey));
    auto param = makeParam(CloudRequestKeepActive,
                           format("https://%@/ssiportal/SSIAppSignInV4.aspx", configValue(config.strTolvanServerIp())),
                           kPost, false);
    // This head is the only one, as makeParam was told to leave out the default. The form content
    // type has to be named here because the body is a form and not XML.
    auto head = Dict::make({{HTTPHeaderNames::kContentType, kFormContentType}});
    // The stored credential identifies the session as a cookie. Without one the request still goes
    // out, just without that header.
    if (auto cookie = config.strTolvan4AasToken()) head->set(HTTPHeaderNames::kCookie, *cookie);
    param->setDictHead(head);
    param->setStrBody(format("domains=%@", query(dict, kKeepActiveDomainsKey)));
    return param;
}

std::shared_ptr<HttpParam> Login::createPictureVerifyCodeRequest(const DictRef& dict) {
    return makeParam(CloudRequestPictureVerifyCode,
                     format("https://%@/nav/GetPicCodeV4.aspx?Algorithm=%@",
                            configValue(Config::getInstance().strTolvanVerifyServer()),
                            query(dict, kPictureAlgorithmKey)),
                     kNoMethod, false);
}

std::shared_ptr<HttpParam> Login::createSmsVerifyCodeRequest(const DictRef& dict) {
    auto param = makeParam(CloudRequestSmsVerifyCode,
                           format("http://%@/nav/SendSmsPwd.aspx",
                                  configValue(Config::getInstance().strTolvanVerifyServer())),
                           kPost, false);
    param->setDictHead(Dict::make({{HTTPHeaderNames::kContentType, kFormContentType}}));
    // The id names the picture challenge from the reply to createPictureVerifyCodeRequest, and the
    // code answers it. parsePictureVerifyCodeRet stores the image under kPictureKey, the key read
    // here for the code, so its dictionary passed on unchanged would send the image text as the
    // answer.
    param->setStrBody(format("PicCertSessionId=%@&PicCertCode=%@&MobileNo=%@", query(dict, kPictureIdKey),
                             query(dict, kPictureKey), query(dict, kUserMobileNumberKey)));
    return param;
}

std::shared_ptr<HttpParam> Login::createTestServerOnlineRequest(const DictRef&) {
    // A bare probe that takes nothing from the caller; parseTestServerOnlineRet does not look at
    // the body that comes back.
    return makeParam(CloudRequestTestServerOnline,
                     format("http://%@/SSIPortal/TC.htm", configValue(Config::getInstance().strTolvanServerIp())),
                     kNoMethod, true);
}

std::shared_ptr<HttpParam> Login::createLogoutTolvanXmlRequest(const DictRef& dict) {
    auto param = makeParam(CloudRequestLogoutTolvanXml,
                           format("%@/tellin/usr/puc/ispace/topc/logout.do",
                                  configValue(Config::getInstance().strAasServer())),
                           kPost, false);
    param->setDictHead(Dict::make({{HTTPHeaderNames::kContentType, kLogoutContentType}}));
    // Login id, user id and token are read under the keys that parseAasSignIn fills, so a
    // sign-in's output can supply them. The msisdn is not among those and must come from the
    // caller.
    param->setStrBody(rootBody({{"msisdn", valueOf(dict, kLogoutMsisdnKey)},
                                {"loginid", valueOf(dict, kLogoutLoginIdKey)},
                                {"userid", valueOf(dict, kLogoutUserIdKey)},
                                {"token", valueOf(dict, kLogoutTokenKey)}}));
    return param;
}

std::string Login::accountProxyAddress(bool port8080) {
    return format("http://%@/miniBuzi/subsProxy", port8080 ? kProxyAddress8080 : kProxyAddress80);
}

// Both account requests identify themselves through headers, not through the body. The token is
// taken from Config at the time of building, so the credential has to be stored there first. The
// arguments must keep the order of the placeholders in kWsseToken: msisdn, token type, token,
// creation time.
DictRef Login::wsseHead(const Value& msisdn, const DictRef& dict) {
    return Dict::make({{HTTPHeaderNames::kAuthorization, kWsseAuthorization},
                       {kXWsse, format(kWsseToken, msisdn, valueOf(dict, "RequestManageAccountTokenType"),
                                       configValue(Config::getInstance().strTolvan4AasToken()),
                                       valueOf(dict, "RequestManageAccountCreated"))}});
}

std::shared_ptr<HttpParam> Login::createManageAccountRegisterXmlRequest(const DictRef& dict) {
    // The user type also decides the address: "2" goes to the proxy on port 8080, anything else, a
    // missing type included, to the one on port 80.
    const bool port8080 = valueOf(dict, "RequestManageAccountuserType").stringValue() == "2";
    Value msisdn = valueOf(dict, "RequestManageAccountmsisdn");
    auto param = makeParam(CloudRequestManageAccountRegisterXml, accountProxyAddress(port8080), kPost, false);
    param->setDictHead(wsseHead(msisdn, dict));
    ZXml xml;
    xml.addNodeHead("manageAccount");
    xml.addNode("formnum", valueOf(dict, "RequestManageAccountFormnum"));
    xml.addNodeHead("userInfo");
    // Element name and dictionary key for the children of userInfo, sent in this order. The msisdn
    // appears in the X-WSSE header and again here, both from the same key.
    const std::pair<const char*, const char*> userInfo[] = {
        {"oprType", "RequestManageAccountoprType"},
        {"userType", "RequestManageAccountuserType"},
        {"msisdn", "RequestManageAccountmsisdn"},
        {"provCode", "RequestManageAccountprovCode"},
        {"areaCode", "RequestManageAccountareaCode"},
        {"operatorType", "RequestManageAccountoperatorType"},
        {"privID", "RequestManageAccountprivID"},
        {"sourceIPAddress", "RequestManageAccountsourceIPAddress"},
        {"source", "RequestManageAccountsource"},
        {"uid", "RequestManageAccountuid"},
    };
    for (const auto& [name, key] : userInfo) xml.addNode(name, valueOf(dict, key));
    xml.addNodeEnd("userInfo");
    xml.addNodeEnd("manageAccount");
    param->setStrBody(xml.getXml());
    return param;
}

std::shared_ptr<HttpParam> Login::createManageAccountQueryXmlRequest(const DictRef& dict) {
    Value msisdn = valueOf(dict, "RequestManageAccountQueryMsisdn");
    // Queries use the port 80 address whatever the user type, unlike the registration.
    auto param = makeParam(CloudRequestManageAccountQueryXml, accountProxyAddress(false), kPost, false);
    param->setDictHead(wsseHead(msisdn, dict));
    ZXml xml;
    xml.addNodeHead("qryAccount");
    xml.addNode("formnum", valueOf(dict, "RequestManageAccountQueryformnum "));
    xml.addNode("msisdn", msisdn);
    xml.addNode("privID", valueOf(dict, "RequestManageAccountQueryPrivID"));
    xml.addNode("source", valueOf(dict, "RequestManageAccountquerySource"));
    xml.addNodeEnd("qryAccount");
    param->setStrBody(xml.getXml());
    return param;
}

std::shared_ptr<HttpParam> Login::createLoginAasRequest(const DictRef& dict) {
    // Account and hashed password travel in the query. The XML body set below repeats the account
    // as "msisdn" and adds the client's data, so this GET carries a body as well.
    std::string url = format("%@/login.xml?appid=%@&service=%@&account=%@&password=%@&once=%@",
                             configValue(Config::getInstance().strReqDomain()), query(dict, "appid"),
                             query(dict, "service"), query(dict, kAccountKey), md5Query(dict, kPasswordKey),
                             query(dict, "once"));
    auto param = makeParam(CloudRequestLoginAas, url, kGet, true);
    param->setStrBody(rootBody({{"msisdn", valueOf(dict, kAccountKey)},
                                {"version", kVersion},
                                {"clienttype", clientType()},
                                {"pintype", "2"},
                                {"cpid", cpid()}}));
    return param;
}

std::shared_ptr<HttpParam> Login::createCredentialLoginAasRequest(const DictRef& dict) {
    // The credential takes the place of account and password, and so the body has no "msisdn"
    // either.
    std::string url = format("%@/login.xml?appid=%@&service=%@&gateway=1&credential=%@&type=%@&once=%@",
                             configValue(Config::getInstance().strReqDomain()), query(dict, "appid"),
                             query(dict, "service"), query(dict, "credential"), query(dict, "type"),
                             query(dict, "once"));
    auto param = makeParam(CloudRequestCredentialLoginAas, url, kGet, true);
    param->setStrBody(
        rootBody({{"version", kVersion}, {"clienttype", clientType()}, {"pintype", "2"}, {"cpid", cpid()}}));
    return param;
}

std::shared_ptr<HttpParam> Login::tokenServerJson(int type, const std::string& pathAndQuery) {
    // The path arrives with its values already percent-encoded and is joined by plain
    // concatenation. Used as a format pattern, its percent signs could be taken for placeholders.
    return makeParam(type, configValue(Config::getInstance().strReqDomain()).stringValue() + pathAndQuery, kGet,
                     true);
}

std::shared_ptr<HttpParam> Login::createProxyValidateRequest(const DictRef& dict) {
    // "st" is the ticket that parseLoginAas returns inside its nested "data" dictionary. It is
    // looked up at the top level here, so the caller has to lift it out first; the logout below
    // expects the same.
    return tokenServerJson(CloudRequestProxyValidate,
                           format("/validate.json?service=%@&gateway=1&st=%@&appid=%@&once=%@", query(dict, "service"),
                                  query(dict, "st"), query(dict, "appid"), query(dict, "once")));
}

std::shared_ptr<HttpParam> Login::createLogoutAasRequest(const DictRef& dict) {
    return tokenServerJson(CloudRequestLogoutAas,
                           format("/logout.json?appid=%@&st=%@&service=%@&keep_session=1&once=%@", query(dict, "appid"),
                                  query(dict, "st"), query(dict, "service"), query(dict, "once")));
}

std::shared_ptr<HttpParam> Login::createSendCodeRequest(const DictRef& dict) {
    return tokenServerJson(CloudRequestSendCode, format("/sendcode.json?appid=%@&account=%@&once=%@",
                                                        query(dict, "appid"), query(dict, kAccountKey),
                                                        query(dict, "once")));
}

// Plain registration and registration with sign-in send the same parameters and differ only in
// path. The path is an argument and not part of the pattern, and the password goes out as its MD5
// form.
std::string Login::registerQuery(const char* path, const DictRef& dict) {
    return format("%@?appid=%@&service=%@&account=%@&password=%@&code=%@&gateway=1&credential=%@&type=%@&once=%@",
                  path, query(dict, "appid"), query(dict, "service"), query(dict, kAccountKey),
                  md5Query(dict, kPasswordKey), query(dict, "code"), query(dict, "credential"), query(dict, "type"),
                  query(dict, "once"));
}

std::shared_ptr<HttpParam> Login::createRegisterAasRequest(const DictRef& dict) {
    return tokenServerJson(CloudRequestRegisterAas, registerQuery("/register.json", dict));
}

std::shared_ptr<HttpParam> Login::createRegisterAndLoginAasRequest(const DictRef& dict) {
    return tokenServerJson(CloudRequestRegisterAndLoginAas, registerQuery("/registerAndLogin.json", dict));
}

std::shared_ptr<HttpParam> Login::createGetDyncPasswordXmlRequest(const DictRef& dict) {
    auto param = aasParam(CloudRequestGetDyncPasswordXml, "/tellin/getDyncPasswd.do");
    // The caller's keys equal the element names here. The fixed "pintype" of 5 is the same one
    // that the message login sends.
    param->setStrBody(rootBody({{"account", valueOf(dict, "account")},
                                {"random", valueOf(dict, "random")},
                                {"mode", valueOf(dict, "mode")},
                                {"reqType", valueOf(dict, "reqType")},
                                {"version", kVersion},
                                {"clienttype", clientType()},
                                {"pintype", "5"},
                                {"cpid", cpid()}}));
    return param;
}

std::shared_ptr<HttpParam> Login::createVerifyDyncPasswdXmlRequest(const DictRef& dict) {
    auto param = aasParam(CloudRequestVerifyDyncPasswdXml, "/tellin/verifyDyncPasswd.do");
    // "secinfo" and "pwd" are hashed here, so the caller passes them in plain form; a value hashed
    // beforehand would be hashed twice.
    param->setStrBody(rootBody({{"account", valueOf(dict, "account")},
                                {"secinfo", md5Value(dict, "secinfo")},
                                {"reqType", valueOf(dict, "reqType")},
                                {"pwd", md5Value(dict, "pwd")},
                                {"version", kVersion},
                                {"clienttype", clientType()},
                                {"pintype", "0"},
                                {"cpid", cpid()}}));
    return param;
}

std::shared_ptr<HttpParam> Login::createRetrievePasswordXmlRequest(const DictRef& dict) {
    auto param = aasParam(CloudRequestRetrievePasswordXml, "/tellin/retrievePassword.do");
    // Sends just the two caller values, without the version and client elements that the other
    // password requests carry.
    param->setStrBody(rootBody({{"account", valueOf(dict, "account")}, {"oprType", valueOf(dict, "oprType")}}));
    return param;
}

std::shared_ptr<HttpParam> Login::createMessageLoginXmlRequest(const DictRef& dict) {
    // Stamped 1001: its reply is read, and delivered, as a 1001 reply.
    auto param = aasParam(CloudRequestLoginAasXml, "/tellin/thirdlogin.do");
    // Nothing is written to Config here, in contrast to createLoginAasXmlRequest. The reply is
    // decrypted with the key from whatever credential Config holds when it arrives, so one must be
    // in place by then.
    param->setStrBody(rootBody({{"msisdn", valueOf(dict, "msisdn")},
                                {"random", valueOf(dict, "random")},
                                {"version", kVersion},
                                {"clienttype", clientType()},
                                {"pintype", "5"},
                                {"dycpwd", valueOf(dict, "dycpwd")},
                                {"cpid", cpid()}}));
    return param;
}

std::shared_ptr<HttpParam> Login::createAuthTokenRefreshXmlRequest(const DictRef& dict) {
    auto param = aasParam(CloudRequestAuthTokenRefreshXml, "/tellin/authTokenRefresh.do");
    XmlFields fields = {{"token", valueOf(dict, "token")}};
    // These two elements are sent only if the caller supplied the key; otherwise the body does not
    // mention them. The token is listed in any case, even when nil.
    for (const char* optional : {"account", "userid"}) {
        if (dict && dict->contains(optional)) fields.emplace_back(optional, dict->get(optional));
    }
    param->setStrBody(rootBody(fields));
    return param;
}

// ---- replies

OptionalText Login::decodeAasData(const OptionalText& reply) {
    // The key comes from the credential of the current sign-in, so a reply can be read only while
    // Config still holds the credential it was encrypted for. Without one there is no key, and the
    // result is no text.
    auto credential = Config::getInstance().strTolvan4AasToken();
    if (!credential) {
        ZZLOG_ERROR("decodeAasData error, strTolvan4AasToken == nil");
        return std::nullopt;
    }
    // A missing reply is treated as an empty one and goes through the same steps.
    const std::string text = reply.value_or("");
    const std::string keyText = LoginHelper::makeKey(credential->c_str(), credential->size());
    Bytes cipher;
    // Turns the reply's text form into the cipher bytes that the decryption below works on.
    LoginHelper::b2s(text.c_str(), Text::utf16Length(text), cipher);
    Bytes plain;
    const bool decrypted =
        LoginHelper::aesDecryptEcb(cipher, Digest::bytesOf(keyText), plain);
    std::string xml(plain.begin(), plain.end());
    // Decryption may run through and still give bytes that are no text, so the result must also be
    // valid UTF-8 before it is passed on. Filler from the last cipher block can still be at the
    // end; parseAasSignIn cuts it off.
    if (!decrypted || !Text::isValidUtf8(xml)) {
        ZZLOG_ERROR("decodeAasData error, strXml == nil. pDecode = %s", LogMask::kMask);
        return std::nullopt;
    }
    ZZLOG_INFO("decodeAasData.pDecode = %@", LogMask::kMask);
    return xml;
}

// Returns 0 for a complete sign-in, -1 for an unusable reply and otherwise the server's own status
// code. A status-code of 403, for example, returns 403 with the server's "desc" stored, so callers
// must not expect just 0 and -1.
int Login::parseLoginTolvanXml(const OptionalText& xml, const DictRef& output) {
    auto document = parseDocument(xml);
    auto root = rootOf(document);
    if (root) ZZLOG_INFO("%@\n%@", LogMask::kMask, LogMask::kMask);
    const int status = Value(attribute(root, "status-code").value_or("")).intValue();
    // No document, no code or a code that is no number: nothing says the sign-in succeeded.
    if (status == 0) return -1;
    if (status != 200) {
        store(output, kLoginDescKey, attribute(root, "desc"));
        return status;
    }
    auto user = child(root, "user");
    store(output, kUserIdKey, attribute(user, "user-id"));
    store(output, kUserStatusKey, attribute(user, "user-status"));
    store(output, kUserMobileNumberKey, attribute(user, "mobile-no"));
    store(output, kUserUriKey, attribute(user, "uri"));
    // Has to run before the check below, which looks for the credential that this call puts into
    // the output. The check sees the dictionary and not the reply, so the output should not hold
    // that key beforehand.
    storeCredentials(user, output);
    if (!output->contains(kTolvan4AasTokenKey)) {
        ZZLOG_ERROR("error: there is no tolvan 4 aas token.");
        // The user's fields stay in the output in this case, so their presence does not prove a
        // successful sign-in.
        return -1;
    }
    return 0;
}

// Collects the tokens of all domains and picks out the one for the cloud. That one goes to the
// output under the key that createLoginAasXmlRequest reads its credential from, which links the
// two stages of the sign-in.
void Login::storeCredentials(const TreeXMLElementRef& user, const DictRef& output) {
    auto& config = Config::getInstance();
    auto tokens = Dict::make();
    std::string cloudCredential;
    if (auto credentials = child(user, "credentials")) {
        for (const auto& credential : credentials->elementsForName("credential")) {
            OptionalText domain = attribute(credential, "domain");
            OptionalText c = attribute(credential, "c");
            // An entry without a domain or without a token is skipped and the others still count.
            // If a domain occurs twice, the later token replaces the earlier one.
            if (!domain || !c) continue;
            tokens->set(*domain, *c);
            if (*domain != Config::kCloudWebDomain) continue;
            cloudCredential = *c;
            config.setStrFeedbackToken(cloudCredential);
            ZZLOG_INFO("strTolvan4AasToken = %@\n", LogMask::kMask);
        }
    }
    // Replaces the whole set, so tokens of an earlier sign-in disappear even when this reply
    // brings none.
    config.setDictToken(tokens);
    // An empty token counts as no token: the key stays unset, and parseLoginTolvanXml then reports
    // a failure.
    if (!cloudCredential.empty()) output->set(kTolvan4AasTokenKey, cloudCredential);
}

int Login::parseLoginAasXml(const OptionalText& xml, const DictRef& output) {
    return parseAasSignIn(xml, output, false);
}

// Strict reading accepts only the spelling "heartime" and insists on the server address; the other
// entry tolerates "heartTime" and a reply without an address.
int Login::parseMessageLoginAasXml(const OptionalText& xml, const DictRef& output) {
    return parseAasSignIn(xml, output, true);
}

int Login::parseAasSignIn(const OptionalText& xml, const DictRef& output, bool strict) {
    // The reply must decrypt and contain "</root>". The text is kept up to and including the 7
    // characters of that tag, since filler after it would stop the XML from parsing. A failure
    // here does not return at once: the lookups below all find nothing and the result is -1.
    OptionalText plain = decodeAasData(xml);
    OptionalText cut;
    if (!plain) {
        ZZLOG_ERROR("strDecodeXml = nil");
    } else if (auto end = plain->find(kRootEnd); end != std::string::npos) {
        // What follows only fills up the last cipher block.
        cut = plain->substr(0, end + std::string_view(kRootEnd).size());
        ZZLOG_INFO("xml length = %d", cut->size());
    }
    ErrorRef error;
    auto document = cut ? TreeXMLDocument::initWithXMLString(*cut, 0, &error) : nullptr;
    if (!document) ZZLOG_ERROR("Create Xml Doc Failed");
    if (error) ZZLOG_ERROR("%@", error->description());
    auto root = rootOf(document);
    // Stored in every case, as "(null)" when the reply has none, so the caller can always read it.
    // Its value does not affect the status returned, which depends on the fields below alone.
    output->set(kAasReturnCodeKey, textOf(child(root, "return")).value_or(kNull));

    // A missing field does not end the reading. The rest is still stored, so on -1 the output may
    // be partly filled and the token already be in Config.
    bool complete = true;
    OptionalText token = textOf(child(root, "token"));
    if (token && !token->empty()) {
        output->set(kAasTokenKey, *token);
        // The same token under a second key, the one createLogoutTolvanXmlRequest reads.
        output->set(kLogoutTokenKey, *token);
        Config::getInstance().setStrAasToken(*token);
    } else {
        ZZLOG_ERROR("error: aas token is error.");
        complete = false;
    }
    if (!store(output, kLogoutUserIdKey, textOf(child(root, "userid")))) {
        ZZLOG_ERROR("error: userid is error.");
        complete = false;
    }
    const std::pair<const char*, const char*> fields[] = {
        {"loginid", kLogoutLoginIdKey},         {"imspwd", "ResponseLoginAasImspwd"},
        {"sbc", "ResponseLoginAasSbc"},         {"domain", "ResponseLoginAasDomain"},
        {"svnuser", "ResponseLoginAasSvnuser"}, {"svnpwd", "ResponseLoginAasSvnpwd"},
    };
    // The "&=" makes store run for each field even after one was missing; with "&&" the fields
    // after the first gap would not be stored.
    for (const auto& [name, key] : fields) complete &= store(output, key, textOf(child(root, name)));
    OptionalText heartime = textOf(child(root, "heartime"));
    if (!heartime && !strict) heartime = textOf(child(root, "heartTime"));
    complete &= store(output, "ResponseLoginAasHeartime", heartime);

    auto serverinfo = child(root, "serverinfo");
    auto httpsUrl = child(serverinfo, "rifhttpsurl");
    if (OptionalText url = textOf(httpsUrl)) {
        // The address sits one level down: the entry is a dictionary that holds the address under
        // the same key again.
        output->set(kServerinfoKey, Dict::make({{kServerinfoKey, *url}}));
    } else if (httpsUrl || strict) {
        complete = false;
    }
    return complete ? 0 : -1;
}

int Login::parsePictureVerifyCodeRet(const OptionalText& xml, const DictRef& output) {
    auto document = parseDocument(xml);
    auto root = rootOf(document);
    if (auto picture = child(root, "pic-certificate")) {
        store(output, kPictureIdKey, attribute(picture, "id"));
        OptionalText image = attribute(picture, "pic");
        // The image is kept twice: as the Base64 text of the reply and, if that decodes, as bytes
        // under kPictureBase64Key. Text that does not decode still gives 0, so the caller has to
        // check that the bytes are there.
        store(output, kPictureKey, image);
        if (auto bytes = image ? Base64Codec::decodeString(*image) : std::nullopt) {
            output->set(kPictureBase64Key, *bytes);
        }
        return 0;
    }
    // Neither element, or no readable document at all, also ends in -1, but then without code or
    // message in the output.
    if (auto error = child(root, "error")) {
        store(output, kPictureCodeKey, attribute(error, "code"));
        store(output, kPictureMsgKey, attribute(error, "user-msg"));
    }
    return -1;
}

int Login::parseSmsVerifyCodeRet(const OptionalText& xml, const DictRef& output) {
    auto document = parseDocument(xml);
    auto root = rootOf(document);
    // The usual test is turned round here: a reply that parses as XML means refusal, even if it
    // has no "error" element.
    if (!root) {
        // The server answers success with a body that is not XML.
        ZZLOG_INFO("Sms Verify Successed.");
        return 0;
    }
    auto error = child(root, "error");
    store(output, kSmsErrorCodeKey, attribute(error, "code"));
    store(output, kSmsErrorMessageKey, attribute(error, "user-msg"));
    ZZLOG_INFO("smsVerify : code = %@ ,user-msg = %@", output->get(kSmsErrorCodeKey),
               output->get(kSmsErrorMessageKey));
    return -1;
}

int Login::parseTestServerOnlineRet(const OptionalText&, const DictRef&) { return 0; }

int Login::parseLogoutTolvanXml(const OptionalText& xml, const DictRef&) {
    auto document = parseDocument(xml);
    // A reply that cannot be read has no "return" element and so counts as a failed logout.
    if (returnsZero(rootOf(document))) {
        ZZLOG_INFO("Logout Successed");
        return 0;
    }
    ZZLOG_INFO("Logout Failed");
    return -1;
}

int Login::parseManageAccountRegisterRet(const OptionalText& xml, const DictRef& output) {
    auto document = parseDocument(xml);
    auto root = rootOf(document);
    if (!root) return -1;
    store(output, "ResponseManageAccountFormnum", textOf(child(root, "formnum")));
    store(output, "ResponseManageAccountCode", textOf(child(root, "retn")));
    store(output, "ResponseManageAccountDesc", textOf(child(root, "desc")));
    store(output, "ResponseManageAccountMsisdn", textOf(child(root, "msisdn")));
    // Compares the text and not a number, so only exactly "0" is a success and a missing "retn" is
    // not. The value is read back from the output, which should therefore not carry an older code
    // when it is passed in.
    return output->get("ResponseManageAccountCode").stringValue() == "0" ? 0 : -1;
}

int Login::parseManageAccountQueryRet(const OptionalText& xml, const DictRef& output) {
    auto document = parseDocument(xml);
    auto root = rootOf(document);
    if (!root) return -1;
    store(output, "ResponseManageAccountQueryFormnum", textOf(child(root, "formnum")));
    store(output, "ResponseManageAccountQueryCode", textOf(child(root, "retn")));
    store(output, "ResponseManageAccountQueryDesc", textOf(child(root, "desc")));
    store(output, "ResponseManageAccountQueryStatus", textOf(child(root, "status")));
    // The operation date is read only for status "1"; for any other status the key stays unset
    // even if the reply has the element.
    if (output->get("ResponseManageAccountQueryStatus").stringValue() == "1") {
        store(output, "ResponseManageAccountQueryOperDate", textOf(child(root, "operDate")));
    }
    return output->get("ResponseManageAccountQueryCode").stringValue() == "0" ? 0 : -1;
}

// A status of 0 says only that the reply was readable XML; a refusal by the server returns 0 as
// well.
int Login::parseLoginAas(const OptionalText& xml, const DictRef& output) {
    auto document = parseDocument(xml);
    auto root = rootOf(document);
    if (!root) {
        ZZLOG_ERROR("Create Xml Doc Failed");
        return -1;
    }
    store(output, "error_code", textOf(child(root, "error_code")));
    store(output, "msg", textOf(child(root, "msg")));
    if (auto data = child(root, "data")) {
        // Ticket and expiry are kept together in a dictionary of their own. Without a "data"
        // element the key is not set, while an empty element gives a dictionary without entries.
        auto ticket = Dict::make();
        store(ticket, "st", textOf(child(data, "st")));
        store(ticket, "expires", textOf(child(data, "expires")));
        output->set("data", ticket);
    }
    // The caller reads "error_code": "0" is success, "1100" asks to open the account.
    return 0;
}

int Login::parsecGedentialLoginAasXml(const OptionalText& xml, const DictRef& output) {
    return parseLoginAas(xml, output);
}

// Judges only whether the reply is a JSON object; the server's own error code is not looked at,
// and the output dictionaries of the callers stay unfilled. What the server has to say reaches the
// user through the alert alone.
int Login::parseTokenJson(const OptionalText& json, bool showAlert) {
    StdJsonParser parser;
    Value reply = parser.objectWithString(json ? Value(*json) : Value());
    if (!reply.isDict()) return -1;
    if (showAlert) {
        Value message = reply["msg"];
        // The alert appears for successes and refusals alike, with an empty text if the reply has
        // no "msg".
        ClientAlerts::show("", message.isNil() ? std::string() : message.stringValue(), kAlertButton);
    }
    return 0;
}

int Login::parseLoginAasValidate(const OptionalText& json, const DictRef&) { return parseTokenJson(json, true); }

// The logout is the one reply of this group that is read without an alert.
int Login::parseLogoutAas(const OptionalText& json, const DictRef&) { return parseTokenJson(json, false); }

int Login::parseSendCodeAasXml(const OptionalText& json, const DictRef&) { return parseTokenJson(json, true); }

int Login::parseRegisterAasXml(const OptionalText& json, const DictRef&) { return parseTokenJson(json, true); }

int Login::parseRegisterAndLoginAasXml(const OptionalText& json, const DictRef&) {
    return parseTokenJson(json, true);
}

int Login::parseGetDyncPasswdRet(const OptionalText& xml, const DictRef& output) {
    auto document = parseDocument(xml);
    auto root = rootOf(document);
    if (!root) return -1;
    store(output, "root", textOf(root));
    // Stored ahead of the verdict, so the caller can tell different refusals apart by their code.
    store(output, "return", textOf(child(root, "return")));
    return returnsZero(root) ? 0 : -1;
}

int Login::parseVerifyDyncPasswdRet(const OptionalText& xml, const DictRef& output) {
    return parseGetDyncPasswdRet(xml, output);
}

int Login::parseRetrievePasswordRet(const OptionalText& xml, const DictRef& output) {
    auto document = parseDocument(xml);
    auto root = rootOf(document);
    if (!root) return -1;
    OptionalText code = textOf(child(root, "return"));
    store(output, "return", code);
    auto desc = child(root, "desc");
    // A missing code reads as 0 here and takes the path of a success, but the last line of the
    // method still turns it into -1.
    if (Value(code.value_or("")).intValue() != 0) {
        store(output, "desc", textOf(desc));
        return -1;
    }
    auto result = Dict::make();
    if (auto generated = child(desc, "generatePassword")) {
        auto sent = Dict::make();
        for (const char* name : {"pSendBySms", "pSendByEmail", "pPswdType"}) {
            store(sent, name, textOf(child(generated, name)));
        }
        // On success the output's "desc" is a dictionary whose own "desc" entry holds the sending
        // details, while on refusal it is plain text. Callers must check the status before they
        // read it. Without "generatePassword" the outer dictionary is empty.
        result->set("desc", sent);
    }
    output->set("desc", result);
    return code ? 0 : -1;
}

int Login::parseAuthTokenRefreshXml(const OptionalText& xml, const DictRef& output) {
    auto document = parseDocument(xml);
    auto root = rootOf(document);
    // No check of the root is needed, as the helpers pass a missing one through. The fields are
    // stored before the verdict, so a refusal's description is available too.
    store(output, "desc", textOf(child(root, "desc")));
    // The new token goes to the output only. Config keeps the old one until the caller replaces
    // it.
    store(output, "token", textOf(child(root, "token")));
    store(output, "expiretime", textOf(child(root, "expiretime")));
    if (returnsZero(root)) {
        ZZLOG_INFO("AuthTokenRefresh Success!");
        return 0;
    }
    ZZLOG_INFO("AuthTokenRefresh Failure!");
    return -1;
}

}  // namespace velora::cloud
