/*
 * Checks the sign-in handler without a network, from both sides: the address, method, headers and
 * body it builds for a request type, and the status and dictionary it makes of reply text. The
 * handler reads hosts, account, tokens and device model from the shared Config and Device and
 * writes credentials back, so the fixture sets known values before a test and clears the tokens
 * after it. The helpers work out digests and encrypted replies apart from the handler. An
 * encrypted reply can be read only once its credential is in Config, because the key is derived
 * from it.
 */
#include "CloudClient/int/business/Login.h"

#include <gtest/gtest.h>

#include "CloudClient/int/framework/ClientAlerts.h"
#include "formats/codec/Utility.h"
#include "platform/crypto/Digest.h"
#include "platform/crypto/Hex.h"
#include "platform/foundation/Device.h"
#include "testserver/AesEcbCipher.h"

using namespace velora::cloud;
using namespace velora::formats::codec;
using namespace velora::platform;
using namespace velora::platform::crypto;
using namespace velora::testserver;

namespace {

// The case of the digits matters: digest text is hashed again when a key is made, and the
// hexadecimal reader for replies does not recognise lower-case digits.
std::string upperHex(std::span<const std::uint8_t> bytes) { return Hex::encode(bytes, Hex::Case::Upper); }

std::string md5Hex(const std::string& text) { return upperHex(Digest::md5(Digest::bytesOf(text))); }

std::string sha1Hex(const std::string& text) { return upperHex(Digest::sha1(Digest::bytesOf(text))); }

// Gives each test a fresh Login over known settings. The server settings hold different hosts, so
// a wrong host in an address shows which setting was used by mistake.
class LoginTest : public ::testing::Test {
protected:
    Config& config = Config::getInstance();
    Login login;

    void SetUp() override {
        // Comes before the single setters, so nothing it may assign itself can replace the test
        // addresses that follow.
        config.setBRelease(false);
        config.setStrTolvanServerIp("portal.test");
        config.setStrTolvanVerifyServer("verify.test");
        config.setStrAasServer("http://aas.test");
        config.setStrReqDomain("http://token.test");
        // The list is already percent-encoded and goes into the portal address as it stands;
        // encoding it again would turn %3b into %253b.
        config.setStrReqDomains("cloud.velora.test%3bim.velora.test");
        config.setStrTolvanServerDomain("im.velora.test");
        config.setStrMobileNumber("13800138000");
        // A phone model means client type 411, cpid 55 and the phone appoint code in the key; the
        // tests for the other device kind change the model themselves.
        Device::current().setModel("iPhone5,2");
    }
    void TearDown() override {
        Device::current().restoreDefaults();
        // These four setters share one signature, so a loop over member pointers can clear them. A
        // token left behind would break tests that expect "(null)" in the Authorization header or
        // no Cookie at all.
        for (auto clear : {&Config::setStrAasToken, &Config::setStrTolvan4AasToken, &Config::setStrTolvanId,
                           &Config::setStrFeedbackToken}) {
            (config.*clear)(std::nullopt);
        }
        config.setDictToken(nullptr);
        config.setBRelease(false);
    }

    // Reads Config at the moment of the call, so it must be called after the request is built if
    // building changes the account. A missing number or token is written as "(null)".
    std::string defaultAuthorization() const {
        return "Basic " + *Utility::base64Encode("mobile:" + config.strMobileNumber().value_or("(null)") + ":" +
                                                 config.strAasToken().value_or("(null)"));
    }

    // The reply as the authentication server sends it: the plain text filled
    // with zero bytes to whole blocks, encrypted under the derived key.
    std::string encryptAasReply(const std::string& xml, const std::string& credential, const std::string& code) {
        // The key text is 32 hexadecimal characters, and the key is the first 16 of those
        // characters taken as bytes, not the 16 bytes they stand for.
        std::string keyText = md5Hex(md5Hex(credential) + code);
        Bytes plain(xml.begin(), xml.end());
        // Rounds up to whole blocks: 17 bytes become 32, while 16 stay 16. The padding does not
        // record the length of the text, so the reader has to find the end by the closing root
        // tag.
        plain.resize((plain.size() + 15) / 16 * 16, 0);
        return upperHex(AesEcbCipher::encrypt(Bytes(keyText.begin(), keyText.begin() + 16), plain));
    }
};

// The values differ from one another, so one stored under another's key is noticed. Other tests
// cut or rename parts of this text to make their variants.
const std::string kFullAasReply =
    "<root><return>0</return><token>AT-1</token><userid>88001</userid><loginid>L1</loginid><imspwd>i</imspwd>"
    "<sbc>s</sbc><domain>d</domain><svnuser>u</svnuser><svnpwd>p</svnpwd><heartime>300</heartime>"
    "<serverinfo><rifhttpsurl>https://rif</rifhttpsurl></serverinfo></root>";

}  // namespace

TEST_F(LoginTest, BuildsEveryTypeWithItsAddressMethodAndBody) {
    struct Case {
        int type;
        DictRef input;
        std::string url;
        // An absent method or body means the handler left it unset, which differs from an empty
        // string.
        std::optional<std::string> method;
        std::optional<std::string> body;
        // When false, the headers are simply not compared in this test.
        bool defaultHead;
    };
    const std::string client = "<version>1.0</version><clienttype>411</clienttype>";
    const std::string tokenQuery = "appid=A&service=S";
    // Whole addresses are compared, so parameter order counts: 1011 starts with service, 1012 with
    // appid. Passwords go out as MD5 text, and a credential is percent-encoded, so "a+b/c="
    // becomes "a%2Bb%2Fc%3D". Types 1009 and 1010 carry an XML body although their method is GET.
    const std::vector<Case> cases = {
        {1001, Dict::make({{"RequestLoginAccount", "139"}, {"Tolvan4AasToken", "CRED"}, {"RequestLoginPinType", "2"}}),
         "http://aas.test/tellin/thirdlogin.do", "POST",
         "<root><msisdn>139</msisdn>" + client + "<pintype>2</pintype><dycpwd>CRED</dycpwd><cpid>55</cpid></root>",
         true},
        {1003, Dict::make({{"RequestLoginPictureVerifyAlgorithm", "picc-Login"}}),
         "https://verify.test/nav/GetPicCodeV4.aspx?Algorithm=picc-Login", std::nullopt, std::nullopt, false},
        {1005, Dict::make(), "http://portal.test/SSIPortal/TC.htm", std::nullopt, std::nullopt, true},
        {1006, Dict::make({{"RequestLogoutMsisdn", "139"}, {"RequestLogoutToken", "T"}}),
         "http://aas.test/tellin/usr/puc/ispace/topc/logout.do", "POST",
         "<root><msisdn>139</msisdn><loginid></loginid><userid></userid><token>T</token></root>", false},
        {1009, Dict::make({{"appid", "A"}, {"service", "S"}, {"RequestLoginAccount", "139"},
                           {"RequestLoginPassword", "pw"}, {"once", "1"}}),
         "http://token.test/login.xml?" + tokenQuery + "&account=139&password=" + md5Hex("pw") + "&once=1", "GET",
         "<root><msisdn>139</msisdn>" + client + "<pintype>2</pintype><cpid>55</cpid></root>", true},
        {1010, Dict::make({{"appid", "A"}, {"service", "S"}, {"once", "1"}, {"credential", "a+b/c="},
                           {"type", "vltoken"}}),
         "http://token.test/login.xml?" + tokenQuery + "&gateway=1&credential=a%2Bb%2Fc%3D&type=vltoken&once=1",
         "GET", "<root>" + client + "<pintype>2</pintype><cpid>55</cpid></root>", true},
        {1011, Dict::make({{"appid", "A"}, {"service", "S"}, {"once", "1"}, {"st", "ST"}}),
         "http://token.test/validate.json?service=S&gateway=1&st=ST&appid=A&once=1", "GET", std::nullopt, true},
        {1012, Dict::make({{"appid", "A"}, {"service", "S"}, {"once", "1"}, {"st", "ST"}}),
         "http://token.test/logout.json?appid=A&st=ST&service=S&keep_session=1&once=1", "GET", std::nullopt, true},
        {1013, Dict::make({{"appid", "A"}, {"RequestLoginAccount", "139"}, {"once", "1"}}),
         "http://token.test/sendcode.json?appid=A&account=139&once=1", "GET", std::nullopt, true},
        {1014, Dict::make({{"appid", "A"}, {"service", "S"}, {"RequestLoginAccount", "139"},
                           {"RequestLoginPassword", "pw"}, {"credential", "C="}, {"type", "t"}, {"code", "9"},
                           {"once", "1"}}),
         "http://token.test/register.json?" + tokenQuery + "&account=139&password=" + md5Hex("pw") +
             "&code=9&gateway=1&credential=C%3D&type=t&once=1",
         "GET", std::nullopt, true},
        {1015, Dict::make({{"account", "139"}, {"random", "R"}, {"mode", "0"}, {"reqType", "3"}}),
         "http://aas.test/tellin/getDyncPasswd.do", "POST",
         "<root><account>139</account><random>R</random><mode>0</mode><reqType>3</reqType>" + client +
             "<pintype>5</pintype><cpid>55</cpid></root>",
         true},
        {1016, Dict::make({{"account", "139"}, {"secinfo", "s"}, {"reqType", "3"}, {"pwd", "p"}}),
         "http://aas.test/tellin/verifyDyncPasswd.do", "POST",
         "<root><account>139</account><secinfo>" + md5Hex("s") + "</secinfo><reqType>3</reqType><pwd>" +
             md5Hex("p") + "</pwd>" + client + "<pintype>0</pintype><cpid>55</cpid></root>",
         true},
        {1017, Dict::make({{"account", "139"}, {"oprType", "1"}}), "http://aas.test/tellin/retrievePassword.do",
         "POST", "<root><account>139</account><oprType>1</oprType></root>", true},
        // The application opens the account without account or code: they go as "(null)".
        {1018, Dict::make({{"appid", "A"}, {"service", "S"}, {"credential", "C"}, {"type", "t"}, {"once", "1"}}),
         "http://token.test/registerAndLogin.json?" + tokenQuery +
             "&account=(null)&password=(null)&code=(null)&gateway=1&credential=C&type=t&once=1",
         "GET", std::nullopt, true},
        {1020, Dict::make({{"token", "T"}}), "http://aas.test/tellin/authTokenRefresh.do", "POST",
         "<root><token>T</token></root>", true},
    };
    for (const auto& c : cases) {
        auto param = login.createXmlRequest(c.input, c.type);
        // Stops the test on a null result, since the following lines dereference it.
        ASSERT_TRUE(param) << c.type;
        EXPECT_EQ(param->type(), c.type);
        EXPECT_EQ(param->strUrl(), c.url) << c.type;
        EXPECT_EQ(param->strMethod(), c.method) << c.type;
        EXPECT_EQ(param->strBody(), c.body) << c.type;
        EXPECT_EQ(param->timeout(), 0);
        if (c.defaultHead) {
            ASSERT_TRUE(param->dictHead()) << c.type;
            // The expectation is worked out after the build because type 1001 stores its account
            // first: its header names 139, while a value taken earlier would still name
            // 13800138000.
            EXPECT_EQ(param->dictHead()->get("Authorization").stringValue(), defaultAuthorization()) << c.type;
            EXPECT_EQ(param->dictHead()->get("Content-Type").stringValue(), "text/xml") << c.type;
        }
    }
}

TEST_F(LoginTest, PortalSignInDigestFormsAndPictureQuery) {
    // The first digest form hashes the server domain, a colon and the password; the domain comes
    // from the settings, not from the caller.
    const std::string digest = sha1Hex("im.velora.test:pw");
    // The second form hashes again, over the 20 raw bytes of the first hash and not its 40
    // hexadecimal characters.
    auto raw = Digest::sha1(Digest::bytesOf("im.velora.test:pw"));
    Bytes bound = {0x39, 0x30, 0x00, 0x00};  // 12345, little-endian
    // The user id goes in front of the hash, so 24 bytes are hashed in all. 12345 is 0x3039, hence
    // 39 30 00 00. Another byte order or width would give a different digest.
    bound.insert(bound.end(), raw.begin(), raw.end());
    const std::string base = "https://portal.test/ssiportal/velora-SignInHttpHandler.aspx?mobileno=139&domains="
                             "cloud.velora.test%3bim.velora.test&v4digest-type=";
    struct Case {
        DictRef input;
        std::string url;
    };
    // A missing user id leaves the parameter out, an empty one adds "userid=" but keeps digest
    // type 1, and a number switches to type 2. Picture id and value are sent only together with
    // the algorithm; without it both are dropped.
    const Case cases[] = {
        {Dict::make({{"RequestLoginAccount", "139"}, {"RequestLoginPassword", "pw"}}), base + "1&v4digest=" + digest},
        {Dict::make({{"RequestLoginAccount", "139"}, {"RequestLoginPassword", "pw"}, {"RequestLoginUserId", ""}}),
         base + "1&v4digest=" + digest + "&userid="},
        {Dict::make({{"RequestLoginAccount", "139"}, {"RequestLoginPassword", "pw"}, {"RequestLoginUserId", "12345"}}),
         base + "2&v4digest=" + upperHex(Digest::sha1(bound)) + "&userid=12345"},
        {Dict::make({{"RequestLoginAccount", "139"}, {"RequestLoginPassword", "pw"}, {"RequestLoginPicId", "P"},
                     {"RequestLoginPicValue", "V"}}),
         base + "1&v4digest=" + digest},
        {Dict::make({{"RequestLoginAccount", "139"}, {"RequestLoginPassword", "pw"}, {"RequestLoginPicId", "P"},
                     {"RequestLoginPicValue", "V"}, {"RequestLoginAlgorithm", "picc-Login"}}),
         base + "1&v4digest=" + digest + "&pid=P&pic=V&algorithm=picc-Login"},
    };
    for (const auto& c : cases) {
        auto param = login.createXmlRequest(c.input, Login::CloudRequestLoginTolvanXml);
        EXPECT_EQ(param->strUrl(), c.url);
        // The portal sign-in travels entirely in the address; method, body and headers stay unset
        // and are not filled with defaults.
        EXPECT_FALSE(param->strMethod());
        EXPECT_FALSE(param->strBody());
        EXPECT_FALSE(param->dictHead());
    }
    // Building the request is enough to store the account in both settings; no reply has been read
    // yet.
    EXPECT_EQ(config.strMobileNumber(), "139");
    EXPECT_EQ(config.strTolvanId(), "139");
}

TEST_F(LoginTest, CallerTextCannotAddOrChangeParameters) {
    // Without encoding, the "&" in the account would end its value and the rest would count as a
    // second domains parameter. Encoded as %26 and %3D, the text stays inside mobileno, and
    // likewise for the user id.
    auto param = login.createXmlRequest(
        Dict::make({{"RequestLoginAccount", "139&domains=evil"}, {"RequestLoginPassword", "pw"},
                    {"RequestLoginUserId", "1&v4digest-type=1"}}),
        Login::CloudRequestLoginTolvanXml);
    const std::string url = *param->strUrl();
    EXPECT_NE(url.find("mobileno=139%26domains%3Devil&"), std::string::npos) << url;
    EXPECT_NE(url.find("&userid=1%26v4digest-type%3D1"), std::string::npos) << url;
    // A space becomes %20 and not "+", and a character outside ASCII is encoded byte by byte in
    // UTF-8, so "é" gives %C3%A9.
    EXPECT_EQ(Login::urlEncoded("a b!*'\"();:@&=+$,/?%#[]é"),
              "a%20b%21%2A%27%22%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D%C3%A9");

    // Form bodies are encoded in the same way. The "(null)" for a missing value keeps its
    // brackets, although urlEncoded would turn brackets in a caller's text into %28 and %29.
    auto sms = login.createXmlRequest(Dict::make({{"RequestLoginPictureVerifyPicID", "1&MobileNo=2"}}),
                                      Login::CloudRequestSmsVerifyCode);
    EXPECT_EQ(sms->strBody(), "PicCertSessionId=1%26MobileNo%3D2&PicCertCode=(null)&MobileNo=(null)");
}

TEST_F(LoginTest, AasSignInStoresTheCredentialBeforeMakingItsHeaders) {
    auto param = login.createXmlRequest(Dict::make({{"RequestLoginAccount", "13900000000"}, {"Tolvan4AasToken", "C"}}),
                                        Login::CloudRequestLoginAasXml);
    EXPECT_EQ(config.strTolvan4AasToken(), "C");
    EXPECT_EQ(config.strTolvanId(), "13900000000");
    // The header already names the new account and not the 13800138000 from SetUp, which proves
    // that storing comes first. The token part is "(null)" because no authentication reply has
    // been read.
    EXPECT_EQ(param->dictHead()->get("Authorization").stringValue(),
              "Basic " + *Utility::base64Encode("mobile:13900000000:(null)"));
}

TEST_F(LoginTest, DeviceKindChoosesClientTypeAndCpid) {
    Device::current().setModel("iPad3,1");
    // The model is read while the request is built: the Login object existed before the model
    // changed, and the body still follows the change.
    auto body = *login.createXmlRequest(Dict::make(), Login::CloudRequestCredentialLoginAas)->strBody();
    EXPECT_NE(body.find("<clienttype>412</clienttype>"), std::string::npos);
    EXPECT_NE(body.find("<cpid>56</cpid>"), std::string::npos);
}

TEST_F(LoginTest, OwnHeaderListsEndAtTheFirstMissingValue) {
    // No credential is stored yet, so there is no Cookie value and the header is left out, unlike
    // missing address values, which appear as "(null)".
    auto keepAlive = login.createXmlRequest(Dict::make({{"RequestLoginKeepActiveDomains", "a"}}),
                                            Login::CloudRequestKeepActive);
    EXPECT_EQ(keepAlive->dictHead()->keys(), std::vector<std::string>{"Content-Type"});
    EXPECT_EQ(keepAlive->strUrl(), "https://portal.test/ssiportal/SSIAppSignInV4.aspx");
    EXPECT_EQ(keepAlive->strBody(), "domains=a");
    // Once stored, the credential becomes the Cookie value unchanged, and the same request gains
    // the header.
    config.setStrTolvan4AasToken("SSIC");
    keepAlive = login.createXmlRequest(Dict::make(), Login::CloudRequestKeepActive);
    EXPECT_EQ(keepAlive->dictHead()->get("Cookie").stringValue(), "SSIC");
    EXPECT_EQ(keepAlive->dictHead()->get("Content-Type").stringValue(),
              "application/x-www-form-urlencoded; charset=utf-8");

    auto logout = login.createXmlRequest(Dict::make(), Login::CloudRequestLogoutTolvanXml);
    // The leading space is part of the expected value. This request has a single header even
    // though the credential is stored by now.
    EXPECT_EQ(logout->dictHead()->get("Content-Type").stringValue(), " text/xml;charset=utf-8");
    EXPECT_EQ(logout->dictHead()->size(), 1u);
}

TEST_F(LoginTest, AccountProxyPortAndWsseHeaders) {
    // The Token part of the X-WSSE header comes from this setting; the other parts come from the
    // input dictionary.
    config.setStrTolvan4AasToken("CRED");
    auto input = Dict::make({{"RequestManageAccountFormnum", "F"}, {"RequestManageAccountuserType", "2"},
                             {"RequestManageAccountmsisdn", "139"}, {"RequestManageAccountTokenType", "TT"},
                             {"RequestManageAccountCreated", "NOW"}});
    auto registration = login.createXmlRequest(input, Login::CloudRequestManageAccountRegisterXml);
    // User type 2 sends a registration to port 8080; the same input with type 1 goes to port 80
    // below.
    EXPECT_EQ(registration->strUrl(), "http://proxy.velora.test:8080/miniBuzi/subsProxy");
    EXPECT_EQ(registration->dictHead()->keys(), (std::vector<std::string>{"Authorization", "X-WSSE"}));
    EXPECT_EQ(registration->dictHead()->get("Authorization").stringValue(),
              "WSSE realm=\"SUBPROXY\", profile=\"UserToken\"");
    EXPECT_EQ(registration->dictHead()->get("X-WSSE").stringValue(),
              "UserToken Msisdn=\"139\", TokenType=\"TT\", Token=\"CRED\", Created=\"NOW\"");
    // Fields missing from the input become empty elements here, not "(null)" and not omitted, so
    // the body keeps its full set of elements.
    EXPECT_EQ(registration->strBody(),
              "<manageAccount><formnum>F</formnum><userInfo><oprType></oprType><userType>2</userType>"
              "<msisdn>139</msisdn><provCode></provCode><areaCode></areaCode><operatorType></operatorType>"
              "<privID></privID><sourceIPAddress></sourceIPAddress><source></source><uid></uid></userInfo>"
              "</manageAccount>");

    input->set("RequestManageAccountuserType", "1");
    EXPECT_EQ(login.createXmlRequest(input, Login::CloudRequestManageAccountRegisterXml)->strUrl(),
              "http://proxy.velora.test:80/miniBuzi/subsProxy");
    // The query ignores the user type: it is 2 here and the port is still 80. The formnum key ends
    // in a space, which is part of the key and has to be kept.
    auto query = login.createXmlRequest(
        Dict::make({{"RequestManageAccountQueryformnum ", "Q"}, {"RequestManageAccountQueryMsisdn", "138"},
                    {"RequestManageAccountuserType", "2"}}),
        Login::CloudRequestManageAccountQueryXml);
    EXPECT_EQ(query->strUrl(), "http://proxy.velora.test:80/miniBuzi/subsProxy");
    EXPECT_EQ(query->strBody(),
              "<qryAccount><formnum>Q</formnum><msisdn>138</msisdn><privID></privID><source></source></qryAccount>");
    // The number in the header is taken from the query's own key, not from the one a registration
    // uses.
    EXPECT_NE(query->dictHead()->get("X-WSSE").stringValue().find("Msisdn=\"138\""), std::string::npos);
}

TEST_F(LoginTest, TypesOutsideTheBuiltOnesAndTheStampOf1019) {
    EXPECT_TRUE(login.canHandleReq(1000));
    EXPECT_TRUE(login.canHandleReq(1999));
    EXPECT_FALSE(login.canHandleReq(2000));
    EXPECT_FALSE(login.canHandleReq(999));
    // The handler accepts the whole block from 1000 to 1999, so a caller must still expect a null
    // request for a type in the block that it cannot build.
    EXPECT_FALSE(login.createXmlRequest(Dict::make(), 1500));
    EXPECT_FALSE(login.createXmlRequest(Dict::make(), 1021));
    EXPECT_EQ(login.parseXml("<root/>", 1019, Dict::make()), -1);

    auto sms = login.createXmlRequest(Dict::make({{"msisdn", "139"}, {"random", "R"}, {"dycpwd", "D"}}),
                                      Login::CloudRequestMessageLoginXml);
    // The message sign-in is stamped with the type of the ordinary authentication sign-in. A reply
    // read under that stamp therefore goes to the ordinary reader, while 1019 itself yields -1.
    EXPECT_EQ(sms->type(), Login::CloudRequestLoginAasXml);
    EXPECT_EQ(sms->strBody(),
              "<root><msisdn>139</msisdn><random>R</random><version>1.0</version><clienttype>411</clienttype>"
              "<pintype>5</pintype><dycpwd>D</dycpwd><cpid>55</cpid></root>");
    auto refresh = login.createXmlRequest(Dict::make({{"token", "T"}, {"userid", "U"}}),
                                          Login::CloudRequestAuthTokenRefreshXml);
    // The userid element appears only when the caller gives one; the same request with just a
    // token has a body with just the token.
    EXPECT_EQ(refresh->strBody(), "<root><token>T</token><userid>U</userid></root>");
}

TEST_F(LoginTest, PortalReplyRefusalsKeepTheTokenMap) {
    auto earlier = Dict::make({{"old.domain", "x"}});
    config.setDictToken(earlier);
    auto output = Dict::make();
    // The portal's own status code is returned as it is, so the caller can tell refusals apart,
    // and its description goes into the output.
    EXPECT_EQ(login.parseXml("<response status-code=\"401\" desc=\"bad\"/>", 1000, output), 401);
    EXPECT_EQ(*output, *Dict::make({{"ResponseLoginDesc", "bad"}}));
    EXPECT_EQ(config.dictToken(), earlier);
    // Nothing that says the sign-in went through is a failure, never success.
    for (const char* unreadable : {"not xml", "<response desc=\"x\"/>", "<response status-code=\"ok\"/>"}) {
        // A plain text-to-number conversion would turn "ok" into 0, the value that means success
        // here, so unreadable codes need their own result of -1.
        EXPECT_EQ(login.parseXml(unreadable, 1000, Dict::make()), -1) << unreadable;
    }
    EXPECT_EQ(config.dictToken(), earlier);
}

TEST_F(LoginTest, PortalReplyStoresUserCredentialsAndTheCloudCredential) {
    const std::string user = "<user user-id=\"7\" user-status=\"1\" mobile-no=\"139\" uri=\"sip:139\"><credentials>";
    auto output = Dict::make();
    // Status 200 is not enough: without a credential for the cloud domain the sign-in fails with
    // -1. The list also holds a repeated domain and an entry with no domain.
    EXPECT_EQ(login.parseXml("<response status-code=\"200\">" + user +
                                 "<credential domain=\"a.test\" c=\"1\"/><credential domain=\"b.test\" c=\"2\"/>"
                                 "<credential domain=\"a.test\" c=\"3\"/><credential c=\"lost\"/>"
                                 "<credential domain=\"c.test\" c=\"4\"/></credentials></user></response>",
                             1000, output),
              -1);
    // The map is stored although the result was -1. For the repeated domain the last value wins,
    // so a.test holds 3, and the entry without a domain is skipped without stopping those after
    // it.
    EXPECT_EQ(*config.dictToken(), *Dict::make({{"a.test", "3"}, {"b.test", "2"}, {"c.test", "4"}}));
    EXPECT_FALSE(output->contains("Tolvan4AasToken"));

    output = Dict::make();
    // Type 1002 replies have the same form, and here the cloud domain is present, so the sign-in
    // succeeds.
    EXPECT_EQ(login.parseXml("<response status-code=\"200\">" + user +
                                 "<credential domain=\"cloud.velora.test\" c=\"CLOUD\"/></credentials></user></response>",
                             1002, output),
              0);
    // Comparing whole dictionaries also shows that nothing else was added. The credential is
    // handed over under the key that the authentication request reads as its input.
    EXPECT_EQ(*output, *Dict::make({{"RequestLoginUserId", "7"},
                                    {"RequestLoginUserStatus", "1"},
                                    {"RequestLoginUserMobilieNumber", "139"},
                                    {"RequestLoginUserUri", "sip:139"},
                                    {"Tolvan4AasToken", "CLOUD"}}));
    EXPECT_EQ(config.strFeedbackToken(), "CLOUD");
}

TEST_F(LoginTest, AasReplyIsDecryptedCutAndRead) {
    // Has to be set before the reply is read, since the key comes from this credential and the
    // phone's appoint code.
    config.setStrTolvan4AasToken("CRED");
    auto output = Dict::make();
    ASSERT_EQ(login.parseXml(encryptAasReply(kFullAasReply, "CRED", Config::kAppointCode), 1001, output), 0);
    // The token appears under two keys, one of them the key that a logout request takes as input.
    // The server address is nested one level down, under the same key name as its parent.
    EXPECT_EQ(*output, *Dict::make({{"AasReturnCode", "0"},
                                    {"AasToken", "AT-1"},
                                    {"RequestLogoutToken", "AT-1"},
                                    {"RequestLogoutUserID", "88001"},
                                    {"RequestLogoutLoginID", "L1"},
                                    {"ResponseLoginAasImspwd", "i"},
                                    {"ResponseLoginAasSbc", "s"},
                                    {"ResponseLoginAasDomain", "d"},
                                    {"ResponseLoginAasSvnuser", "u"},
                                    {"ResponseLoginAasSvnpwd", "p"},
                                    {"ResponseLoginAasHeartime", "300"},
                                    {"ResponseLoginAasServerinfo",
                                     Dict::make({{"ResponseLoginAasServerinfo", "https://rif"}})}}));
    EXPECT_EQ(config.strAasToken(), "AT-1");
}

TEST_F(LoginTest, AasReplyVariantsAndFailures) {
    config.setStrTolvan4AasToken("CRED");
    // Takes its text by value, so the shared reply stays whole for the other cases.
    auto withoutServerinfo = [](std::string xml) {
        return xml.replace(xml.find("<serverinfo>"), std::string("<serverinfo><rifhttpsurl>https://rif</rifhttpsurl>"
                                                                 "</serverinfo>").size(), "");
    };
    std::string heartTime = kFullAasReply;
    // 24 is the length of the replaced element: 10 for the opening tag, 3 for the value and 11 for
    // the closing tag. Only the case of one letter in the tag changes.
    heartTime.replace(heartTime.find("<heartime>300</heartime>"), 24, "<heartTime>300</heartTime>");
    std::string emptyToken = kFullAasReply;
    emptyToken.replace(emptyToken.find("AT-1"), 4, "");

    struct Case {
        std::string reply;
        int status;
        const char* note;
    };
    // A wrong appoint code or credential gives another key, so the text decrypts to something
    // unreadable. Dropping two hexadecimal characters removes one byte and leaves an incomplete
    // block. Without a closing root tag there is no end to cut at.
    const std::vector<Case> cases = {
        {encryptAasReply(heartTime, "CRED", Config::kAppointCode), 0, "heartTime"},
        {encryptAasReply(withoutServerinfo(kFullAasReply), "CRED", Config::kAppointCode), 0, "no serverinfo"},
        {encryptAasReply(emptyToken, "CRED", Config::kAppointCode), -1, "empty token"},
        {encryptAasReply(kFullAasReply, "CRED", Config::kiPadAppointCode), -1, "other device kind"},
        {encryptAasReply(kFullAasReply, "OTHER", Config::kAppointCode), -1, "other credential"},
        {encryptAasReply("<root><return>421</return>", "CRED", Config::kAppointCode), -1, "no </root>"},
        {encryptAasReply(kFullAasReply, "CRED", Config::kAppointCode).substr(2), -1, "partial block"},
        {"this is not hexadecimal at all, but decrypts all the same.", -1, "not hex"},
    };
    for (const auto& c : cases) {
        // Planted before each case so that a failure which touched the stored token would show; a
        // successful case replaces it.
        config.setStrAasToken("EARLIER");
        auto output = Dict::make();
        EXPECT_EQ(login.parseXml(c.reply, 1001, output), c.status) << c.note;
        if (c.status != 0) {
            EXPECT_EQ(config.strAasToken(), "EARLIER") << c.note;
        }
        // The return code key is present whatever the outcome, so its presence says nothing about
        // success.
        EXPECT_TRUE(output->contains("AasReturnCode")) << c.note;
    }

    // From here the iPad code makes the right key, so the two -1 results of the message reader
    // below come from the elements themselves and not from decryption.
    Device::current().setModel("iPad4,1");
    EXPECT_EQ(login.parseXml(encryptAasReply(kFullAasReply, "CRED", Config::kiPadAppointCode), 1001, Dict::make()), 0);
    // The message sign-in reader takes only "heartime" and wants "serverinfo".
    EXPECT_EQ(login.parseMessageLoginAasXml(encryptAasReply(heartTime, "CRED", Config::kiPadAppointCode), Dict::make()),
              -1);
    EXPECT_EQ(login.parseMessageLoginAasXml(
                  encryptAasReply(withoutServerinfo(kFullAasReply), "CRED", Config::kiPadAppointCode), Dict::make()),
              -1);

    // With no credential stored the matching key cannot be derived, so a reply that was readable a
    // moment ago fails and its return code is "(null)".
    config.setStrTolvan4AasToken(std::nullopt);
    auto output = Dict::make();
    EXPECT_EQ(login.parseXml(encryptAasReply(kFullAasReply, "CRED", Config::kiPadAppointCode), 1001, output), -1);
    EXPECT_EQ(output->get("AasReturnCode").stringValue(), "(null)");
}

TEST_F(LoginTest, VerificationReplies) {
    auto output = Dict::make();
    // The picture decides the result: an error element beside it does not turn success into
    // failure. The picture text is decoded from Base64, so the caller receives bytes.
    EXPECT_EQ(login.parseXml("<root><pic-certificate id=\"P1\" pic=\"NzM2NA==\"/><error code=\"1\"/></root>", 1003,
                             output),
              0);
    EXPECT_EQ(output->get("RequestLoginPictureVerifyPicID").stringValue(), "P1");
    EXPECT_EQ(output->get("RequestLoginPictureVerifyPicBase64").data(), (Bytes{'7', '3', '6', '4'}));
    output = Dict::make();
    EXPECT_EQ(login.parseXml("<root><error code=\"9\" user-msg=\"m\"/></root>", 1003, output), -1);
    EXPECT_EQ(*output, *Dict::make({{"RequestLoginPictureVerifyCode", "9"}, {"RequestLoginPictureVerifyMsg", "m"}}));

    // This reply need not be XML: plain text passes, while an error element makes it fail and
    // supplies the code.
    EXPECT_EQ(login.parseXml("OK", 1004, Dict::make()), 0);
    output = Dict::make();
    EXPECT_EQ(login.parseXml("<root><error code=\"421\" user-msg=\"m\"/></root>", 1004, output), -1);
    EXPECT_EQ(output->get("SmsResponseErrorCode").stringValue(), "421");
    EXPECT_EQ(login.parseXml("anything", 1005, Dict::make()), 0);
}

TEST_F(LoginTest, TokenServerXmlLeavesTheErrorCodeToTheCaller) {
    auto output = Dict::make();
    // Status 0 means only that the XML was readable. The refusal 1100 stays in the output, and a
    // caller that checks the status alone would miss it.
    EXPECT_EQ(login.parseXml("<root><error_code>1100</error_code><msg>open</msg></root>", 1010, output), 0);
    EXPECT_EQ(*output, *Dict::make({{"error_code", "1100"}, {"msg", "open"}}));
    output = Dict::make();
    EXPECT_EQ(login.parseXml("<root><error_code>0</error_code><data><st>S</st><expires>60</expires></data></root>",
                             1009, output),
              0);
    // Child elements of data become a dictionary of their own instead of joining the outer one.
    EXPECT_EQ(*output->get("data").dict(), *Dict::make({{"st", "S"}, {"expires", "60"}}));
    // These types read XML only, so JSON fails even when its error code is 0.
    EXPECT_EQ(login.parseXml("{\"error_code\":0}", 1010, Dict::make()), -1);
}

TEST_F(LoginTest, TokenServerJsonShowsItsMessage) {
    std::vector<std::vector<std::string>> shown;
    // The handler keeps a reference to the local vector, so it has to be removed before the test
    // returns; the last line does that.
    ClientAlerts::install([&](const std::string& title, const std::string& message, const std::string& button) {
        shown.push_back({title, message, button});
    });
    auto output = Dict::make();
    EXPECT_EQ(login.parseXml("{\"msg\":\"验证码已发送\"}", 1013, output), 0);
    // The message goes only to the alert; the caller gets the status and an empty output.
    EXPECT_TRUE(output->empty());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], (std::vector<std::string>{"", "验证码已发送", "OK"}));

    // Valid JSON whose top level is an array is refused, because a message can be looked up only
    // in an object. The logout reply that follows succeeds without showing its message.
    EXPECT_EQ(login.parseXml("[\"msg\"]", 1013, Dict::make()), -1);
    EXPECT_EQ(login.parseXml("{\"msg\":\"bye\"}", 1012, Dict::make()), 0);
    EXPECT_EQ(login.parseXml("{", 1018, Dict::make()), -1);
    // Still one alert: neither the two failures nor the logout added another.
    EXPECT_EQ(shown.size(), 1u);
    ClientAlerts::install(nullptr);
}

TEST_F(LoginTest, AuthenticationServerRepliesOnTheirReturnCode) {
    struct Case {
        int type;
        std::string reply;
        int status;
    };
    // Account management replies (1007 and 1008) carry their code in retn, the others in return. A
    // code other than 0, a missing code and unreadable text all give -1.
    const Case cases[] = {
        {1006, "<root><return>0</return></root>", 0},
        {1006, "<root><return>1</return></root>", -1},
        {1006, "<root/>", -1},
        {1015, "<root><return>0</return></root>", 0},
        {1016, "<root><return>7</return></root>", -1},
        {1020, "<root><return>0</return><token>N</token></root>", 0},
        {1020, "garbage", -1},
        {1007, "<root><formnum>F</formnum><retn>0</retn></root>", 0},
        {1007, "<root><retn>1</retn><desc>no</desc></root>", -1},
        {1008, "<root><retn>0</retn><status>1</status><operDate>D</operDate></root>", 0},
        {1017, "<root><return>0</return><desc><generatePassword><pSendBySms>1</pSendBySms></generatePassword>"
               "</desc></root>",
         0},
        {1017, "<root><return>5</return><desc>why</desc></root>", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(login.parseXml(c.reply, c.type, Dict::make()), c.status) << c.reply;

    auto output = Dict::make();
    login.parseXml("<root><return>0</return><desc>ok</desc><token>N</token><expiretime>E</expiretime></root>", 1020,
                   output);
    // The return code itself is not copied to the output for this type, unlike type 1015 below.
    EXPECT_EQ(*output, *Dict::make({{"desc", "ok"}, {"token", "N"}, {"expiretime", "E"}}));
    output = Dict::make();
    login.parseXml("<root><retn>0</retn><status>1</status><operDate>D</operDate></root>", 1008, output);
    EXPECT_EQ(output->get("ResponseManageAccountQueryOperDate").stringValue(), "D");
    output = Dict::make();
    login.parseXml("<root><return>0</return><desc><generatePassword><pSendBySms>1</pSendBySms></generatePassword>"
                   "</desc></root>",
                   1017, output);
    // The inner values sit under desc twice, and the generatePassword level is gone, so a caller
    // has to go through both dictionaries.
    EXPECT_EQ(*output->get("desc").dict(), *Dict::make({{"desc", Dict::make({{"pSendBySms", "1"}})}}));
    output = Dict::make();
    login.parseXml("<root>text<return>0</return></root>", 1015, output);
    // An element's text includes that of its children: root holds "text" followed by the "0" of
    // return, which gives "text0".
    EXPECT_EQ(*output, *Dict::make({{"root", "text0"}, {"return", "0"}}));
}
