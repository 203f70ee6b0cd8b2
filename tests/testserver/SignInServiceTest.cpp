/*
 * Exercises a sign-in service end to end over HTTP and HTTPS against a local test server. The
 * usual path is a portal sign-in with a password digest, which issues a cloud credential, and then
 * a second sign-in that trades this credential for a token in an encrypted reply. Text-message
 * codes, picture codes, registration, token refresh and sign-out branch off from there. The
 * service holds the subscriber's state between requests, so tests prepare it through
 * setSubscriber() and read issued values back through subscriber().
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/foundation/ManualClock.h"
#include "platform/graphics/PngCodec.h"
#include "testserver/SignInService.h"
#include "testserver/TextCodec.h"
#include "testserver/XmlRequest.h"

using namespace velora::testserver;

namespace {

// The first two texts are the domains that the requests name. Limits and intervals are not set
// here; the tests read them from kSettings, so they follow a change of the defaults.
const SignInService::Settings kSettings{"im.loopback.test", "cloud.loopback.test", "Rk7#mQ2%vX", "Gy^Hn#Pw%*"};

// The upper-case SHA-1 of "im.loopback.test:" and the password.
const std::map<std::string, std::string> kPlainDigests = {
    {"velora-test-password", "C5AEE20114F583C1F11B27D8479A2E9271BC0886"},
    {"wrong", "5D8E22E48114E06DDAF2D777AEE344E4308A8D1C"},
};

// Works for the passwords in the table above; at() throws for any other, so a new test password
// needs its digest added there.
std::string plainDigest(const std::string& password) { return kPlainDigests.at(password); }

// A cloud-domain credential the tests give the subscriber, and the AES keys of
// the sign-in reply for it and for a forged one: the first 16 characters of
// the upper-case MD5 of the credential's upper-case MD5 and the appoint code.
constexpr const char* kCredential = "5E1E06E3C2B196D70F8FDD82FBF5F6DB";
// The phone key belongs to client type 411 and the tablet key to 412. The last key belongs to the
// credential "forged" sent with type 411.
constexpr const char* kPhoneKey = "2A16046CDA722E03";
constexpr const char* kTabletKey = "AA8E67C3AF1B7D92";
constexpr const char* kForgedPhoneKey = "D08E11400A7B5264";

// Upper-case hexadecimal AES-128-ECB cipher text, decrypted without padding.
std::string decrypted(const std::string& hex, const std::string& key) {
    std::string cipher;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        cipher += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // OpenSSL may write up to a block more than it was given, so the buffer has 16 bytes to spare
    // and is cut to the written length afterwards.
    std::string plain(cipher.size() + 16, '\0');
    int written = 0;
    int finished = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(cipher.data());
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
    // Padding is switched off before any data is fed in, because the replies are filled up with
    // zero bytes and the default padding check would reject them. The final step then fails unless
    // the cipher text is a whole number of 16-byte blocks, and the zero bytes stay in the result.
    const bool ok =
        EVP_DecryptInit_ex(context.get(), EVP_aes_128_ecb(), nullptr, keyBytes, nullptr) == 1 &&
        EVP_CIPHER_CTX_set_padding(context.get(), 0) == 1 &&
        EVP_DecryptUpdate(context.get(), out, &written, in, static_cast<int>(cipher.size())) == 1 &&
        EVP_DecryptFinal_ex(context.get(), out + written, &finished) == 1;
    EXPECT_TRUE(ok) << hex;
    plain.resize(static_cast<std::size_t>(written + finished));
    return plain;
}

class SignInServiceTest : public testing::Test {
protected:
    TestServer server;
    TestSubscriber subscriber;
    CloudAccount account;
    // Built from subscriber and account, so both must be declared before it.
    SignInService service{kSettings, subscriber, account};
    std::unique_ptr<httplib::SSLClient> portal;
    std::unique_ptr<httplib::Client> plain;

    // The handlers are installed before the server starts, and the clients are made last because
    // they need the ports of the running server.
    void SetUp() override {
        service.install(server);
        server.start();
        portal = std::make_unique<httplib::SSLClient>("127.0.0.1", server.httpsPort());
        // The server's certificate comes from its own authority, so the client has to be told to
        // accept that one.
        portal->set_ca_cert_path(server.authority().caCertificatePath());
        plain = std::make_unique<httplib::Client>("127.0.0.1", server.port());
    }

    // The domains are separated by an encoded semicolon. The extra text is appended as it is, so
    // it must start with "&" and be encoded already.
    httplib::Result signIn(const std::string& account, const std::string& digest, const std::string& extra = {}) {
        return portal->Get("/ssiportal/velora-SignInHttpHandler.aspx?mobileno=" + account +
                           "&domains=cloud.loopback.test%3bim.loopback.test&v4digest-type=1&v4digest=" + digest + extra);
    }

    // Asks for a picture: the reply's certificate element.
    std::optional<XmlRequest> fetchPicture() {
        // Yields nothing when the request fails, the reply is not readable XML or it holds no
        // certificate.
        auto reply = portal->Get("/nav/GetPicCodeV4.aspx");
        const auto root = reply ? XmlRequest::parse(reply->body) : std::nullopt;
        const auto certificates = root ? root->children("pic-certificate") : std::vector<XmlRequest>{};
        if (certificates.empty()) return std::nullopt;
        return certificates.front();
    }

    // The query of a sign-in with the picture code last issued, or a wrong one.
    std::string pictureQuery(bool right) {
        const auto issued = service.lastPictureCode();
        EXPECT_TRUE(issued);
        if (!issued) return {};
        // The wrong code is the right one with an "x" in front, so it can never match by chance,
        // while the picture id stays valid.
        return "&pid=" + issued->id + "&pic=" + (right ? issued->code : "x" + issued->code) + "&algorithm=picc-Login";
    }

    // Signs in at the portal, which then holds kCredential as the cloud-domain credential.
    void signInWithKnownCredential() {
        // The sign-in comes first because it issues a credential of its own, which would replace
        // the known one. The fixed value is needed since the AES keys above were worked out for
        // it.
        signIn(subscriber.account, plainDigest(subscriber.password));
        auto state = service.subscriber();
        state.cloudCredential = kCredential;
        service.setSubscriber(state);
    }

    // The same field carries either kind of secret: pin type 2 marks it as a portal credential and
    // 5 as a code from a text message.
    std::string aasSignIn(const std::string& credential, const std::string& clientType,
                          const std::string& pinType = "2") {
        auto reply = plain->Post("/tellin/thirdlogin.do",
                                 "<root><msisdn>" + subscriber.account + "</msisdn><clienttype>" + clientType +
                                     "</clienttype><pintype>" + pinType + "</pintype><dycpwd>" + credential +
                                     "</dycpwd></root>",
                                 "text/xml");
        return reply ? reply->body : "";
    }
};

}  // namespace

TEST_F(SignInServiceTest, PortalChecksAccountDigestPictureCodeAndBusy) {
    struct Case {
        std::string account, digest, extra;
        bool requirePicture, busy;
        std::string status;
    };
    const std::string good = plainDigest(subscriber.password);
    // The picture must be fetched before the table is built, since pictureQuery() reads the last
    // issued code while the rows are being made.
    ASSERT_TRUE(fetchPicture());
    // The rows with a wrong and a right picture code use the same picture, so a wrong try must not
    // use it up. The busy row has the right digest and still fails.
    for (const Case& c : std::vector<Case>{{subscriber.account, good, "", false, false, "200"},
                                           {"13900000000", good, "", false, false, "400"},
                                           {subscriber.account, plainDigest("wrong"), "", false, false, "401"},
                                           {subscriber.account, good, "", true, false, "421"},
                                           {subscriber.account, good, pictureQuery(false), true, false, "420"},
                                           {subscriber.account, good, pictureQuery(true), true, false, "200"},
                                           {subscriber.account, good, "", false, true, "200000503"}}) {
        // Both switches are set for each row, so none inherits them from the row before.
        service.setRequirePictureCode(c.requirePicture);
        service.setBusy(c.busy);
        auto reply = signIn(c.account, c.digest, c.extra);
        ASSERT_TRUE(reply);
        // The closing quote belongs to the search text: without it, 200 would also match the busy
        // status 200000503.
        EXPECT_NE(reply->body.find("status-code=\"" + c.status + "\""), std::string::npos) << reply->body;
        EXPECT_EQ(reply->has_header("Set-Cookie"), c.status == "200") << c.status;
    }
}

// The user id is part of the digest: 300 is 0x12C, so the hashed bytes start with 2C 01 00 00, and
// the digest does not fit another user id.
TEST_F(SignInServiceTest, UserBoundDigestAndCredentialsPerDomain) {
    // The SHA-1 of 300 as four little-endian bytes followed by the password's raw SHA-1.
    auto reply = portal->Get("/ssiportal/velora-SignInHttpHandler.aspx?mobileno=" + subscriber.account +
                             "&domains=cloud.loopback.test%3bim.loopback.test&v4digest-type=2"
                             "&v4digest=AFBF167F8767100C204AD005A1A8982C397DE05F&userid=300");
    ASSERT_TRUE(reply);
    const std::string credential = service.subscriber().cloudCredential;
    EXPECT_NE(reply->body.find("<credential domain=\"cloud.loopback.test\" c=\"" + credential + "\"/>"),
              std::string::npos);
    EXPECT_NE(reply->body.find("<credential domain=\"im.loopback.test\""), std::string::npos);
}

TEST_F(SignInServiceTest, TextsTakenFromTheRequestAreEscapedInTheReply) {
    // Domains "cloud.loopback.test" and "a"/><x y="&".
    auto portalReply = portal->Get("/ssiportal/velora-SignInHttpHandler.aspx?mobileno=" + subscriber.account +
                                   "&domains=cloud.loopback.test%3ba%22%2f%3e%3cx%20y%3d%22%26&v4digest-type=1"
                                   "&v4digest=" + plainDigest(subscriber.password));
    ASSERT_TRUE(portalReply);
    // If the quote in the second domain came back unescaped, it would end the attribute and add an
    // element x. Parsing the reply and reading the attribute back shows that the whole text
    // survived as one value.
    auto read = XmlRequest::parse(portalReply->body);
    ASSERT_TRUE(read) << portalReply->body;
    auto credentials = read->child("user")->child("credentials")->children("credential");
    ASSERT_EQ(credentials.size(), 2u);
    EXPECT_EQ(credentials[1].attribute("domain"), "a\"/><x y=\"&");

    // The form number is read as "<F&" and has to be escaped again when it is written into the
    // reply.
    auto proxyReply = plain->Post("/miniBuzi/subsProxy", "<qryAccount><formnum>&lt;F&amp;</formnum></qryAccount>",
                                  "text/xml");
    ASSERT_TRUE(proxyReply);
    EXPECT_NE(proxyReply->body.find("<formnum>&lt;F&amp;</formnum>"), std::string::npos) << proxyReply->body;
}

TEST_F(SignInServiceTest, AasReplyIsEncryptedUnderTheCredentialAndTheDeviceKindsCode) {
    signInWithKnownCredential();

    std::string phone = decrypted(aasSignIn(kCredential, "411"), kPhoneKey);
    // Searching backwards from position 0 can match at the very start only, so this tests how the
    // text begins; the zero bytes at its end do not matter.
    EXPECT_EQ(phone.rfind("<root><return>0</return><token>" + service.subscriber().aasToken + "</token>", 0), 0u);
    EXPECT_EQ(phone.size() % 16, 0u);

    // The same credential is accepted a second time, unlike a code from a text message.
    std::string tablet = decrypted(aasSignIn(kCredential, "412"), kTabletKey);
    EXPECT_NE(tablet.find("<userid>" + subscriber.aasUserId + "</userid>"), std::string::npos);

    // Even a refusal is encrypted, under a key made from the credential that was sent and not from
    // the one on record.
    std::string refused = decrypted(aasSignIn("forged", "411"), kForgedPhoneKey);
    // The text has 33 characters, so 15 zero bytes fill it up to 48, which is three blocks.
    EXPECT_EQ(refused, std::string("<root><return>421</return></root>") + std::string(15, '\0'));
}

TEST_F(SignInServiceTest, TheIssuedTokenBecomesTheCloudAccountsToken) {
    signIn(subscriber.account, plainDigest(subscriber.password));
    // The service writes the new token into the account object it was given, which is how that
    // account comes to accept it.
    aasSignIn(service.subscriber().cloudCredential, "411");
    EXPECT_EQ(account.token(), service.subscriber().aasToken);
    EXPECT_EQ(account.mobileNumber(), subscriber.account);
}

TEST_F(SignInServiceTest, TokenServerOpensTheAccountThroughRegisterAndLogin) {
    auto subscriberState = service.subscriber();
    subscriberState.openedAtTokenServer = false;
    // The characters +, / and = have to be percent-encoded in the query, so the test also shows
    // that the server decodes them before comparing.
    subscriberState.aasToken = "AAS+TOKEN/=";
    service.setSubscriber(subscriberState);
    auto login = [&] { return plain->Post("/login.xml?credential=AAS%2BTOKEN%2F%3D&type=vltoken", "", "text/xml")->body; };
    // The token is right, but the account is not open yet, which gives 1100. The registration call
    // below opens it, and the same login then succeeds.
    EXPECT_NE(login().find("<error_code>1100</error_code>"), std::string::npos);
    auto opened = plain->Get("/registerAndLogin.json?credential=AAS%2BTOKEN%2F%3D");
    EXPECT_NE(opened->body.find("\"msg\""), std::string::npos);
    EXPECT_NE(login().find("<error_code>0</error_code><msg>OK</msg><data><st>"), std::string::npos);
}

TEST_F(SignInServiceTest, AccountProxyRegistersOnlyWithTheCloudCredential) {
    auto state = service.subscriber();
    state.registeredAtAas = false;
    service.setSubscriber(state);
    // Must follow the change above: the helper reads the state back and changes the credential
    // alone, so the cleared registration flag survives.
    signInWithKnownCredential();
    EXPECT_NE(decrypted(aasSignIn(kCredential, "411"), kPhoneKey).find("<return>2002"), std::string::npos);

    auto registerWith = [&](const std::string& token) {
        // The credential travels in the Token field of the X-WSSE header, not in the XML body.
        httplib::Headers headers{{"X-WSSE", "UserToken Msisdn=\"" + subscriber.account + "\", TokenType=\"0\", Token=\"" +
                                                token + "\", Created=\"now\""}};
        return plain->Post("/miniBuzi/subsProxy", headers, "<manageAccount><formnum>F1</formnum></manageAccount>",
                           "text/xml")->body;
    };
    EXPECT_NE(registerWith("forged").find("<retn>1</retn>"), std::string::npos);
    EXPECT_FALSE(service.subscriber().registeredAtAas);
    EXPECT_NE(registerWith(kCredential).find("<formnum>F1</formnum><retn>0</retn>"), std::string::npos);
    // The sign-in that gave 2002 before now succeeds with the same credential, so registration was
    // all it lacked.
    EXPECT_NE(decrypted(aasSignIn(kCredential, "411"), kPhoneKey).find("<return>0"), std::string::npos);
}

TEST_F(SignInServiceTest, WrongPasswordsBringThePictureCodeUntilASignInSucceeds) {
    const std::string good = plainDigest(subscriber.password);
    auto statusOf = [&](const std::string& digest, const std::string& extra) {
        auto reply = signIn(subscriber.account, digest, extra);
        auto read = reply ? XmlRequest::parse(reply->body) : std::nullopt;
        return read ? read->attribute("status-code") : std::string();
    };
    for (int attempt = 0; attempt < kSettings.wrongPasswordsBeforePictureCode; ++attempt) {
        EXPECT_EQ(statusOf(plainDigest("wrong"), ""), "401") << attempt;
    }
    // The password is right here; it is the number of earlier failures that makes the service ask
    // for a picture code.
    EXPECT_EQ(statusOf(good, ""), "421");
    ASSERT_TRUE(fetchPicture());
    EXPECT_EQ(statusOf(good, pictureQuery(false)), "420");
    // A right picture code does not make up for a wrong password, and the failed try leaves the
    // picture usable for the next line.
    EXPECT_EQ(statusOf(plainDigest("wrong"), pictureQuery(true)), "401");
    EXPECT_EQ(statusOf(good, pictureQuery(true)), "200");
    // The success has cleared the failure count, so no picture code is asked for any more.
    EXPECT_EQ(statusOf(good, ""), "200");
}

TEST_F(SignInServiceTest, EachPictureIsAFreshCodeDrawnAsA110By35Png) {
    std::vector<SignInService::PictureCode> issued;
    for (int round = 0; round < 2; ++round) {
        const auto certificate = fetchPicture();
        ASSERT_TRUE(certificate);
        const auto code = service.lastPictureCode();
        ASSERT_TRUE(code);
        EXPECT_EQ(certificate->attribute("id"), code->id);
        EXPECT_EQ(code->code.size(), 4u);
        EXPECT_EQ(code->code.find_first_not_of("0123456789"), std::string::npos) << code->code;

        const std::string base64 = certificate->attribute("pic");
        // Decoding turns 4 characters into 3 bytes, so a buffer as long as the text is enough.
        // EVP_DecodeBlock does not take off the bytes that stand for "=", so up to two zero bytes
        // may follow the image.
        std::vector<std::uint8_t> png(base64.size());
        const int length = EVP_DecodeBlock(png.data(), reinterpret_cast<const unsigned char*>(base64.data()),
                                           static_cast<int>(base64.size()));
        ASSERT_GT(length, 0);
        png.resize(static_cast<std::size_t>(length));
        const auto decoded = velora::platform::graphics::PngCodec::decode(png, {});
        ASSERT_TRUE(decoded.image);
        EXPECT_EQ(decoded.image->pixelWidth(), 110);
        EXPECT_EQ(decoded.image->pixelHeight(), 35);
        const auto& bitmap = decoded.image->bitmap();
        // Counts the pixels that differ from the top left corner, which is taken as background. An
        // empty picture would give 0 out of 3850.
        int inked = 0;
        for (int y = 0; y < 35; ++y) {
            for (int x = 0; x < 110; ++x) inked += bitmap.pixel(x, y) != bitmap.pixel(0, 0);
        }
        EXPECT_GT(inked, 100) << "the digits are drawn";
        issued.push_back(*code);
    }
    // The ids are compared and not the codes, because two random four-digit codes may be equal.
    EXPECT_NE(issued[0].id, issued[1].id);
}

TEST_F(SignInServiceTest, TheSwitchedStatusAnswersTheNextPortalSignInOnly) {
    service.answerNextPortalSignInWith("404");
    // The password is right, so the 404 can come from the switch alone, and the second sign-in
    // shows that it was used up.
    const std::string good = plainDigest(subscriber.password);
    auto statusOf = [&] {
        auto reply = signIn(subscriber.account, good);
        auto read = reply ? XmlRequest::parse(reply->body) : std::nullopt;
        return read ? read->attribute("status-code") : std::string();
    };
    EXPECT_EQ(statusOf(), "404");
    EXPECT_EQ(statusOf(), "200");
}

TEST_F(SignInServiceTest, TheSmsPasswordGoesToTheOutboxAndSignsInOnceWithinItsLifetime) {
    // Time moves only through advance() from here on, so intervals and lifetimes pass without
    // waiting.
    auto clock = velora::platform::ManualClock::install();
    auto ask = [&](const std::string& account) {
        return plain->Post(SignInService::kSmsCodePath, "<root><account>" + account + "</account></root>", "text/xml")
            ->body;
    };
    EXPECT_NE(ask("13900000000").find("<return>2002</return>"), std::string::npos);
    EXPECT_TRUE(service.outbox().messages().empty());

    EXPECT_NE(ask(subscriber.account).find("<return>0</return>"), std::string::npos);
    const auto code = service.outbox().lastTextTo(subscriber.account);
    ASSERT_TRUE(code);
    ASSERT_EQ(code->size(), 6u);
    EXPECT_EQ(code->find_first_not_of("0123456789"), std::string::npos);
    // The code is sent as if it were a portal credential, which must fail without using it up,
    // since the next try with pin type 5 succeeds.
    aasSignIn(*code, "411", "2");
    EXPECT_EQ(account.token(), CloudAccount::kDefaultToken) << "a one-time password is no portal credential";
    aasSignIn(*code, "411", "5");
    const std::string issued = account.token();
    EXPECT_EQ(issued, service.subscriber().aasToken);
    // A second success would issue a token, so an unchanged token shows that the code was refused.
    aasSignIn(*code, "411", "5");
    EXPECT_EQ(service.subscriber().aasToken, issued) << "taken once";

    clock->advance(kSettings.smsResendInterval);
    EXPECT_NE(ask(subscriber.account).find("<return>0</return>"), std::string::npos);
    // One second past the lifetime, so the newest code is refused although nobody has used it.
    clock->advance(kSettings.smsCodeLifetime + std::chrono::seconds(1));
    aasSignIn(*service.outbox().lastTextTo(subscriber.account), "411", "5");
    // Takes the manual clock out before the last check, so that it does not stay installed for
    // later tests.
    velora::platform::Clock::install(nullptr);
    EXPECT_EQ(service.subscriber().aasToken, issued) << "expired";
}

TEST_F(SignInServiceTest, AnSmsPasswordIsSentOncePerResendIntervalAndDiesAfterFiveWrongCodes) {
    auto clock = velora::platform::ManualClock::install();
    auto ask = [&] {
        return plain->Post(SignInService::kSmsCodePath, "<root><account>" + subscriber.account + "</account></root>",
                           "text/xml")
            ->body;
    };
    EXPECT_NE(ask().find("<return>0</return>"), std::string::npos);
    // One second short of the interval is still refused with 9431; the second added below reaches
    // it exactly, and that is enough.
    clock->advance(kSettings.smsResendInterval - std::chrono::seconds(1));
    EXPECT_NE(ask().find("<return>9431</return>"), std::string::npos);
    EXPECT_EQ(service.outbox().messages().size(), 1u) << "no second code within the interval";
    clock->advance(std::chrono::seconds(1));
    EXPECT_NE(ask().find("<return>0</return>"), std::string::npos);
    ASSERT_EQ(service.outbox().messages().size(), 2u);

    const std::string code = *service.outbox().lastTextTo(subscriber.account);
    // Picks a code that is sure to differ: 000000, or 111111 if the issued code happens to be
    // 000000.
    const std::string wrong = code == "000000" ? "111111" : "000000";
    // Stops one short of the limit, so the right code that follows must still be taken.
    for (int attempt = 0; attempt < kSettings.wrongSmsCodesAllowed - 1; ++attempt) aasSignIn(wrong, "411", "5");
    aasSignIn(code, "411", "5");
    const std::string issued = account.token();
    EXPECT_NE(issued, CloudAccount::kDefaultToken) << "four wrong codes leave the code alive";

    // Without this step the request for another code would be refused, and the lines below would
    // try the used one.
    clock->advance(kSettings.smsResendInterval);
    ask();
    const std::string next = *service.outbox().lastTextTo(subscriber.account);
    for (int attempt = 0; attempt < kSettings.wrongSmsCodesAllowed; ++attempt) {
        aasSignIn(next == "000000" ? "111111" : "000000", "411", "5");
    }
    aasSignIn(next, "411", "5");
    velora::platform::Clock::install(nullptr);
    EXPECT_EQ(service.subscriber().aasToken, issued) << "dead after the fifth wrong code";
}

TEST_F(SignInServiceTest, EachCodeTextedToTheNumberReachesThePhoneAndIsTakenOnceByItsDigest) {
    auto clock = velora::platform::ManualClock::install();
    // The courier gets each message as it is sent, which lets the test compare what reaches the
    // phone with what the outbox holds.
    std::vector<SmsOutbox::Message> phone;
    service.outbox().setCourier([&phone](const SmsOutbox::Message& message) { phone.push_back(message); });
    // The code itself is not sent for checking, only its MD5 digest in hexadecimal.
    auto verify = [&](const std::string& code) {
        return plain->Post("/tellin/verifyDyncPasswd.do",
                           "<root><account>" + subscriber.account + "</account><secinfo>" + TextCodec::md5Hex(code) +
                               "</secinfo><reqType>3</reqType><pwd>X</pwd></root>",
                           "text/xml")
            ->body;
    };
    // The last field is the exact reply for a code that was sent, so a number the service does not
    // know must get a different one.
    struct Way {
        const char* name;
        std::function<std::string(const std::string& account)> ask;
        std::string sent;
    };
    const std::vector<Way> ways = {
        {"sign-in",
         [&](const std::string& account) {
             return plain->Post(SignInService::kSmsCodePath, "<root><account>" + account + "</account></root>", "text/xml")
                 ->body;
         },
         "<root><return>0</return></root>"},
        {"registration",
         [&](const std::string& account) {
             return plain->Get(std::string(SignInService::kRegistrationCodePath) + "?appid=a&account=" + account + "&once=1")
                 ->body;
         },
         "{\"error_code\":\"0\",\"msg\":\"OK\"}"},
        {"recovery",
         [&](const std::string& account) {
             return plain->Post(SignInService::kRecoveryCodePath,
                                "<root><account>" + account + "</account><oprType>1</oprType></root>", "text/xml")
                 ->body;
         },
         "<root><return>0</return><desc></desc></root>"},
    };
    for (const Way& way : ways) {
        // The three ways share the subscriber's number, so the interval has to pass before each of
        // them may send another code.
        clock->advance(kSettings.smsResendInterval);
        EXPECT_NE(way.ask("13900000000"), way.sent) << way.name;
        EXPECT_EQ(way.ask(subscriber.account), way.sent) << way.name;
        // The list is emptied at the end of each round, so one message means that the unknown
        // number above got none.
        ASSERT_EQ(phone.size(), 1u) << way.name << ": only the subscriber's number gets a text";
        EXPECT_EQ(phone.back().account, subscriber.account);
        EXPECT_EQ(phone.back().text, service.outbox().lastTextTo(subscriber.account));
        // A digit too many makes the digest wrong. This try must not use up the code, which is
        // taken on the next line.
        EXPECT_NE(verify(phone.back().text + "0"), "<root><return>0</return></root>") << way.name;
        EXPECT_EQ(verify(phone.back().text), "<root><return>0</return></root>") << way.name;
        EXPECT_EQ(verify(phone.back().text), "<root><return>421</return></root>") << way.name << ": taken once";
        phone.clear();
    }
    velora::platform::Clock::install(nullptr);
}

TEST_F(SignInServiceTest, KeepAliveAndTokenRefreshAnswerOnlyTheSessionsOwnCredentials) {
    std::vector<std::string> heard;
    service.setCredentialListener([&heard](const std::string& credential) { heard.push_back(credential); });
    signIn(subscriber.account, plainDigest(subscriber.password));
    const std::string credential = service.subscriber().cloudCredential;
    aasSignIn(credential, "411");
    const std::string token = service.subscriber().aasToken;
    // The order matters too: the portal's credential is issued first and the token second.
    EXPECT_EQ(heard, (std::vector<std::string>{credential, token})) << "each credential issued is heard";

    // The portal looks for the credential in the Cookie header, while the body names the domains
    // alone.
    auto keepAlive = [&](const std::string& cookie) {
        return portal->Post("/ssiportal/SSIAppSignInV4.aspx", {{"Cookie", cookie}},
                            "domains=cloud.loopback.test%3bim.loopback.test", "application/x-www-form-urlencoded")
            ->body;
    };
    EXPECT_NE(keepAlive(credential).find("domain=\"cloud.loopback.test\" c=\"" + credential + "\""), std::string::npos);
    EXPECT_NE(keepAlive("forged").find("status-code=\"401\""), std::string::npos);

    auto refresh = [&](const std::string& sent) {
        return plain->Post("/tellin/authTokenRefresh.do", "<root><token>" + sent + "</token></root>", "text/xml")->body;
    };
    // The refresh confirms the token and returns the same one, so a client may go on using it.
    EXPECT_NE(refresh(token).find("<return>0</return><desc>OK</desc><token>" + token + "</token>"), std::string::npos);
    EXPECT_NE(refresh("forged").find("<return>421</return>"), std::string::npos);
    EXPECT_EQ(service.subscriber().aasToken, token);
}

TEST_F(SignInServiceTest, SignOutConfirmsOnlyTheCurrentTokenAndIsRecorded) {
    auto signOut = [&](const std::string& token) {
        auto reply = plain->Post(SignInService::kSignOutPath,
                                 "<root><msisdn>" + subscriber.account + "</msisdn><loginid>x</loginid><userid>x</userid>"
                                     "<token>" + token + "</token></root>",
                                 "text/xml");
        return reply ? reply->body : "";
    };
    const std::string confirmed = "<root><return>0</return></root>";
    const std::string refused = "<root><return>-1</return></root>";
    // An empty token must not count as a match merely because no token exists yet.
    EXPECT_EQ(signOut(""), refused) << "no token issued yet";
    auto state = service.subscriber();
    state.aasToken = "CURRENT";
    service.setSubscriber(state);
    EXPECT_EQ(signOut("CURRENT"), confirmed);
    EXPECT_EQ(signOut("OLDER"), refused);
    // The extra tag leaves the body badly formed, and the answer has to be the ordinary refusal.
    EXPECT_EQ(signOut("<root>"), refused);
    service.setRefuseSignOut(true);
    EXPECT_EQ(signOut("CURRENT"), refused);
    service.setRefuseSignOut(false);
    // Neither the first confirmed sign-out nor the refusal has used up the token, so it is
    // confirmed again.
    EXPECT_EQ(signOut("CURRENT"), confirmed);
    const auto requests = server.recorder().requests();
    // All six calls count, including the refused ones and the badly formed one.
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                            [](const auto& request) { return request.path == SignInService::kSignOutPath; }),
              6);
}
