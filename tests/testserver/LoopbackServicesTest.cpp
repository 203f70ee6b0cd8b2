/*
 * Signs a subscriber in over HTTPS and sends feedback over plain HTTP, to show that the two
 * services share the issued credential. The services are attached to the server before it starts,
 * and the ports are read afterwards.
 */
#include "testserver/LoopbackServices.h"

#include <gtest/gtest.h>

#include "platform/crypto/Digest.h"
#include "platform/crypto/Hex.h"

using namespace velora::platform::crypto;
using namespace velora::testserver;

namespace {

// The feedback desk takes the credential the portal issued, as the
// operator's does, without a test telling it.
TEST(LoopbackServicesTest, FeedbackIsTakenWithTheCredentialTheSignInIssued) {
    TestServer server;
    LoopbackServices services(server);
    server.start();
    httplib::Client plain("127.0.0.1", server.port());
    auto sendFeedback = [&](const std::string& token) {
        // The form travels in the query and the token in a header, so the body stays empty.
        return plain.Post(std::string(AccountServices::kFeedbackFormPath) + "?Product=velora&Content=hello%20there",
                          {{AccountServices::kTokenHeader, token}}, "", "text/xml")
            ->body;
    };
    EXPECT_NE(sendFeedback("").find("<code>401</code>"), std::string::npos);

    const TestSubscriber subscriber;
    // The portal expects the SHA-1 of domain, colon and password in upper-case hex.
    const std::string digest = Hex::encode(
        Digest::sha1(Digest::bytesOf(std::string(ServiceSettings::kTolvanServerDomain) + ":" + subscriber.password)),
        Hex::Case::Upper);
    httplib::SSLClient portal("127.0.0.1", server.httpsPort());
    // The server's certificate comes from its own test authority, which the client has to be told
    // to trust.
    portal.set_ca_cert_path(server.authority().caCertificatePath());
    const auto signedIn = portal.Get("/ssiportal/velora-SignInHttpHandler.aspx?mobileno=" + subscriber.account +
                                     "&domains=" + ServiceSettings::kCloudWebDomain + "&v4digest-type=1&v4digest=" + digest);
    ASSERT_TRUE(signedIn);
    ASSERT_NE(signedIn->body.find("status-code=\"200\""), std::string::npos) << signedIn->body;

    // The credential is read after the sign-in, since that is what issues it.
    EXPECT_NE(sendFeedback(services.signIn().subscriber().cloudCredential).find("<code>0</code>"), std::string::npos);
    // The attempt without a token was refused and left no entry.
    ASSERT_EQ(services.accountServices().feedback().feedbacks().size(), 1u);
}

}  // namespace
