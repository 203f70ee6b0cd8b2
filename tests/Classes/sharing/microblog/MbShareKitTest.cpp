/*
 * Drives MbShareKit through whole sign-ins and posts against a loopback microblog server, from the
 * request token over the browser's approval to the answer of the archived delegate. A test starts
 * a sign-in, plays the browser with browse() and feeds the returned address to open(), which
 * passes it through the application delegate to the kit. Results land in the list told() or in a
 * PostOutcome while the tests run the main run loop, so a test has to wait before it looks. The
 * kit, defaults, settings and session are process-wide, hence the resetting in SetUp() and
 * TearDown().
 */
#include "Classes/sharing/microblog/MbShareKit.h"

#include <httplib.h>

#include <fstream>
#include <iterator>
#include <regex>

#include <gtest/gtest.h>

#include "Classes/session/core/AppContextManagement.h"
#include "Classes/sharing/microblog/MbTokenStore.h"
#include "Classes/SDK/MicroblogSettings.h"
#include "formats/log/ZLLog.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PngCodec.h"
#include "platform/net/TLSContext.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIApplicationDelegate.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "support/log/CapturingLogger.h"
#include "support/transport/QuietNetwork.h"
#include "support/system/RecordingProgram.h"
#include "support/system/TempDirectory.h"
#include "support/ui/VisibleAlerts.h"
#include "support/graphics/TestPictures.h"
#include "testserver/MicroblogRequest.h"
#include "testserver/OAuth1Signature.h"
#include "testserver/TencentMicroblogService.h"

namespace velora::app {
namespace {

using testsupport::QuietNetwork;
using testserver::MicroblogFaults;
using testserver::MicroblogRequest;
using testserver::OAuth1Signature;
using testserver::RecordedRequest;
using testserver::TencentMicroblogService;
using testserver::TestServer;

// The upper bound of a single wait. The waits end as soon as their condition holds, so a passing
// test does not spend this time.
constexpr auto kShareKitPatience = std::chrono::seconds(20);
constexpr const char* kSucceeded = "shareKitDidSignIn:";
constexpr const char* kFailed = "shareKitDidFail:";

// What the decoded delegates were told, in order: their label, the operation
// and its object.
struct Told {
    std::string label;
    std::string operation;
    Value object;
};
// The kit answers a copy decoded from an archive, not the object the test created, so the copy has
// to report into a list that outlives both. SetUp() empties it, and tests with several sign-ins
// clear it between them so that waitForTold(1) does not return on an old event.
std::vector<Told>& told() {
    static std::vector<Told> events;
    return events;
}

// A delegate as the screens archive it: a label to tell copies apart.
class LabelledDelegate : public MbShareKitDelegate {
public:
    static constexpr const char* kClassName = "MbShareKitTestDelegate";
    explicit LabelledDelegate(std::string label) : label_(std::move(label)) {}
    // Must read the same key that encodeWithCoder() writes; the label is how a test recognizes
    // that the decoded copy came from the delegate it set.
    explicit LabelledDelegate(KeyedUnarchiver& coder) : label_(coder.decodeObjectForKey("label").stringValue()) {}

    std::string archiveClassName() const override { return kClassName; }
    void encodeWithCoder(KeyedArchiver& coder) const override { coder.encodeObject(label_, "label"); }
    // Returning false tells the caller that the operation is unknown here. Only the two names the
    // tests pass as selectors are recorded, so an event in told() carries one of them.
    bool performOperation(const std::string& name, const Value& object) override {
        if (name != kSucceeded && name != kFailed) return false;
        told().push_back({label_, name, object});
        return true;
    }

private:
    std::string label_;
};

// Archivable and shaped like a delegate, but never registered as one.
class IntruderDelegate : public LabelledDelegate {
public:
    static constexpr const char* kClassName = "MbShareKitTestIntruder";
    using LabelledDelegate::LabelledDelegate;
    // Overrides the inherited name so that the archive holds this class's own name. Without it the
    // file would name the registered delegate, and the test of unregistered classes would prove
    // nothing.
    std::string archiveClassName() const override { return kClassName; }
};

// The application delegate's part: every URL the application is asked to
// open goes to the share kit.
struct ForwardingApplicationDelegate : UIApplicationDelegate {
    bool applicationHandleOpenURL(UIApplication&, const Url& url) override {
        return MbShareKit::mainShare().handleOpenURL(url);
    }
};

// Records what a post tells its delegate.
struct PostOutcome {
    // Handed to the fetch delegate as its owner and kept alive as long as this outcome. The
    // callbacks hold a plain pointer to the outcome, so it has to stay in place until one of them
    // has run.
    std::shared_ptr<int> owner = std::make_shared<int>(0);
    bool ended = false;
    bool finished = false;
    bool succeeded = false;
    std::string reply;

    Oa1FetchDelegate delegate() {
        return {owner,
                [this](const Oa1ServiceTicket& ticket, const Bytes& data) {
                    // "finished" means that a reply arrived, "succeeded" that its ticket counts as
                    // a success. The failure callback sets "ended" alone, so "ended" is the one
                    // flag to wait for.
                    ended = finished = true;
                    succeeded = ticket.didSucceed();
                    reply.assign(data.begin(), data.end());
                },
                [this](const Oa1ServiceTicket&, const ErrorRef&) { ended = true; }};
    }
};

// Finds the link by its id and returns its href. For id="approve" href="/go?x=1" that is
// "/go?x=1". The pattern expects href directly after id with one space between them. Without a
// match the check fails, the page is printed and the result is an empty string.
std::string approveLink(const std::string& page, const char* which = "approve") {
    std::smatch match;
    EXPECT_TRUE(std::regex_search(page, match, std::regex(std::string("id=\"") + which + "\" href=\"([^\"]+)\"")))
        << page;
    return match[1];
}

// A file that cannot be opened reads as an empty text, so a test that looks for the absence of
// something must also find something it knows to be there.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives a test its own data folder, server, URL opener and log capture, and points the
// process-wide singletons at them. The derived fixture for the other services runs on the same
// set-up.
class MbShareKitTest : public ::testing::Test {
protected:
    testsupport::TempDirectory folder;
    TestServer server;
    TencentMicroblogService service;
    // Shared with the application, which opens pages through it, while the tests read openedURLs()
    // to learn where the user was sent. A test that replaces it must also hand the new one to the
    // application.
    std::shared_ptr<URLOpener> opener = std::make_shared<URLOpener>();
    std::shared_ptr<testsupport::CapturingLogger> logger;
    // Texts no log line may hold.
    std::vector<std::string> secrets = {MicroblogSettings::kTencentConsumer.secret,
                                        MicroblogSettings::kSinaConsumer.secret};

    // The first class is registered with the kit, the second only with the archiver. That
    // difference is what OnlyRegisteredDelegateClassesAreDecoded relies on. The derived fixture
    // inherits this function, so it runs once for each of the two suites and the registrations are
    // repeated.
    static void SetUpTestSuite() {
        MbShareKit::registerDelegateClass<LabelledDelegate>(LabelledDelegate::kClassName);
        Archivable::registerClass<IntruderDelegate>(IntruderDelegate::kClassName);
    }

    void SetUp() override {
        // The folder is set before the defaults are reset, so that the fresh defaults belong to
        // this test's folder and not to the previous one.
        Paths::setDataDirectory(folder.path().string());
        UserDefaults::resetStandardUserDefaults();
        // The routes are installed before the server starts, and the authority file and the base
        // addresses are taken from it afterwards, once it is running.
        service.install(server);
        server.start();
        TLSContext::setExtraTrustedAuthorityFile(server.authority().caCertificatePath());
        MicroblogSettings::shared().useLoopback(server.baseUrl(), server.httpsBaseUrl());
        UIApplication::sharedApplication().setURLOpener(opener);
        // Without this delegate a returned address would reach the application but not the kit,
        // and open() could not continue a sign-in.
        UIApplication::sharedApplication().setDelegate(std::make_shared<ForwardingApplicationDelegate>());
        AppContextManagement::shareAppContextManagement().setQqConect(false);
        AppContextManagement::shareAppContextManagement().setSinaConect(false);
        told().clear();
        logger = testsupport::CapturingLogger::attach();
    }

    void TearDown() override {
        // Flushing comes before detaching, so that lines still waiting in the log are captured and
        // take part in the search below.
        formats::log::ZLLog::flushLog();
        logger->detach();
        for (const std::string& line : logger->messages()) {
            for (const std::string& secret : secrets) {
                // An empty text is found at position 0 of every line, so an empty entry would fail
                // the test on whatever was logged.
                if (!secret.empty()) {
                    EXPECT_EQ(line.find(secret), std::string::npos) << line;
                }
            }
        }
        testsupport::dismissVisibleAlerts();
        UIApplication::sharedApplication().resetLifeCycle();
        // A sign-in here binds the session's share switches: a later test's share screen starts unbound.
        AppContextManagement& session = AppContextManagement::shareAppContextManagement();
        session.setQqConect(false);
        session.setSinaConect(false);
        session.setQqShare(false);
        session.setSinaShare(false);
        MicroblogSettings::shared().useServerSet(false);
        TLSContext::setExtraTrustedAuthorityFile("");
        Paths::setDataDirectory("");
        UserDefaults::resetStandardUserDefaults();
    }

    MbShareKit& kit() { return MbShareKit::mainShare(); }

    // Compares the end of the path, so the caller need not know what precedes it. The count runs
    // over the whole test: it includes the requests of earlier sign-ins, not just the last one.
    std::size_t requestsTo(const std::string& suffix) {
        std::size_t count = 0;
        for (const RecordedRequest& request : server.recorder().requests()) {
            count += request.path.ends_with(suffix) ? 1 : 0;
        }
        return count;
    }

    // Starts the Tencent sign-in and waits for the authorization page;
    // returns the pending request token.
    std::string startTencentSignIn() {
        // The number of pages is noted before the start, so that the wait below needs a new page
        // and is not satisfied by one from an earlier sign-in in the same test.
        const std::size_t opened = opener->openedURLs().size();
        kit().startTxOauthWithSelector(kSucceeded, kFailed);
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return opener->openedURLs().size() > opened; }, kShareKitPatience));
        // On a timeout there may be no page at all, and back() on an empty list is undefined.
        // Callers that need the token check for the empty result.
        if (opener->openedURLs().size() == opened) return {};
        const Url page = opener->openedURLs().back();
        std::smatch token;
        const std::string query = page.query();
        EXPECT_TRUE(std::regex_match(query, token, std::regex("oauth_token=([^&]+)&oauth_callback=(.*)"))) << query;
        EXPECT_EQ(token[2].str(), MicroblogSettings::shared().oauthCallback());
        // From here on TearDown() also fails the test if the request token appears in a log line.
        secrets.push_back(token[1]);
        return token[1];
    }

    // Plays the browser: shows the page it was sent to and follows a link;
    // returns where the service sends it back.
    std::string browse(const char* link = "approve") {
        const Url page = opener->openedURLs().back();
        // The browser has its own TLS client and needs the test authority separately; the setting
        // made in SetUp() is for the application's side.
        httplib::SSLClient browser("127.0.0.1", server.httpsPort());
        browser.set_ca_cert_path(server.authority().caCertificatePath());
        auto shown = browser.Get(page.path() + "?" + page.query());
        EXPECT_TRUE(shown && shown->status == 200);
        if (!shown) return {};
        // The httplib client does not follow redirects unless told to, so the 302 and its Location
        // stay visible. That address has the callback's scheme and is for open(), not for another
        // request.
        auto followed = browser.Get(approveLink(shown->body, link));
        EXPECT_TRUE(followed && followed->status == 302);
        if (!followed) return {};
        const std::string location = followed->get_header_value("Location");
        std::smatch verifier;
        // A return without a verifier adds nothing to the secrets; the address is handed back
        // either way.
        if (std::regex_search(location, verifier, std::regex("oauth_verifier=([^&]+)"))) secrets.push_back(verifier[1]);
        return location;
    }

    // Takes the way of the running application: UIApplication asks its delegate, which asks the
    // kit. The result is the kit's answer whether it took the address. An address that does not
    // parse fails the check and counts as not taken.
    bool open(const std::string& address) {
        const auto url = Url::parse(address);
        EXPECT_TRUE(url) << address;
        return url && UIApplication::sharedApplication().handleOpenURL(*url);
    }

    // Waits for at least this many events. A test that cares about an exact number has to compare
    // the size as well.
    bool waitForTold(std::size_t count) {
        return RunLoop::main().runUntil([&] { return told().size() >= count; }, kShareKitPatience);
    }

    // A whole Tencent sign-in; the kept access token.
    Oa1Token signInToTencent() {
        EXPECT_TRUE(kit().setDelegate(std::make_shared<LabelledDelegate>("share screen")));
        startTencentSignIn();
        EXPECT_TRUE(open(browse()));
        EXPECT_TRUE(waitForTold(1));
        const auto kept = MbTokenStore::read(MbTokenStore::tokenKey("tx"));
        EXPECT_TRUE(kept);
        const Oa1Token token = Oa1Token::fromHTTPResponseBody(kept.value_or(""));
        secrets.push_back(token.key());
        secrets.push_back(token.secret());
        return token;
    }

    // Keeps the outcome in a local variable while the loop runs, because the callbacks write into
    // it, and returns it once one of them has set "ended". Callers check "succeeded" themselves,
    // so the helper also serves posts that are meant to fail.
    PostOutcome post(const std::function<void(Oa1FetchDelegate)>& send) {
        PostOutcome outcome;
        send(outcome.delegate());
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return outcome.ended; }, kShareKitPatience));
        return outcome;
    }

    // The source is a PNG of 64 by 48 pixels; the size comes back in the check of the uploaded
    // picture.
    std::string picturePath() {
        const std::string path = folder / "collage.png";
        testsupport::TestPictures::writeFile(path, *PngCodec::encode(testsupport::TestPictures::photoLike(64, 48)));
        return path;
    }
};

// Follows one sign-in through its stations and checks after each what is kept where: the page
// opened, the return taken, the delegate told, the token stored and the pending state gone.
TEST_F(MbShareKitTest, TencentSignInFromStartToTheArchivedDelegate) {
    ASSERT_TRUE(kit().setDelegate(std::make_shared<LabelledDelegate>("share screen")));
    const std::string requestToken = startTencentSignIn();
    ASSERT_FALSE(requestToken.empty());
    // rfind with start position 0 can match only at the very beginning, so the result 0 means
    // "starts with" and anything else is npos.
    EXPECT_EQ(opener->openedURLs().back().absoluteString().rfind(
                  MicroblogSettings::shared().tencentHttpsHost() + "/cgi-bin/authorize?oauth_token=", 0),
              0u);
    EXPECT_FALSE(AppContextManagement::shareAppContextManagement().qqConect()) << "set only once the token is kept";

    const std::string back = browse();
    EXPECT_EQ(back.rfind(MicroblogSettings::shared().oauthCallback() + "?oauth_token=" + requestToken, 0), 0u) << back;
    EXPECT_TRUE(open(back));
    ASSERT_TRUE(waitForTold(1));

    ASSERT_EQ(told().size(), 1u);
    EXPECT_EQ(told()[0].label, "share screen") << "a copy decoded from the archive";
    EXPECT_EQ(told()[0].operation, kSucceeded);
    ASSERT_TRUE(told()[0].object.isData());
    const auto kept = MbTokenStore::read(MbTokenStore::tokenKey("tx"));
    ASSERT_TRUE(kept);
    const Bytes reply = told()[0].object.data();
    // The delegate receives the same bytes that are kept as the token: the service's reply,
    // unparsed.
    EXPECT_EQ(std::string(reply.begin(), reply.end()), *kept);
    const Oa1Token access = Oa1Token::fromHTTPResponseBody(*kept);
    secrets.insert(secrets.end(), {access.key(), access.secret()});
    EXPECT_FALSE(access.key().empty());
    EXPECT_TRUE(AppContextManagement::shareAppContextManagement().qqConect());

    // The tokens are in the keychain only.
    UserDefaults::standardUserDefaults().synchronize();
    const std::string defaults = fileText(Paths::preferencesDirectory() + "/" + UserDefaults::kFileName);
    // Shows that the file was written and read. Without this line the searches below would also
    // pass on a missing file.
    EXPECT_NE(defaults.find(kSucceeded), std::string::npos);
    for (const std::string& secret : {access.key(), access.secret(), requestToken}) {
        EXPECT_EQ(defaults.find(secret), std::string::npos);
    }
    EXPECT_FALSE(MbTokenStore::read(MbTokenStore::kResponseBodyKey)) << "the sign-in is no longer pending";

    // The same return again starts nothing.
    EXPECT_FALSE(open(back));
    // Nothing is expected to happen, so there is no event to wait for. The counts below are taken
    // only after running exchanges have settled, so that a late second request would still be
    // seen.
    ASSERT_TRUE(QuietNetwork::settleExchanges());
    EXPECT_EQ(requestsTo("/cgi-bin/access_token"), 1u);
    EXPECT_EQ(told().size(), 1u);
}

// Each row starts a sign-in (unless nothing is pending) and opens one URL.
// Where the desktop's browser does not get the page, the user reads its address.
TEST_F(MbShareKitTest, AnAuthorizationPageOnlyRecordedShowsItsAddress) {
    // The opener from SetUp() only records the address, so the kit shows exactly one alert: its
    // notice followed by the address of the page.
    ASSERT_FALSE(startTencentSignIn().empty());
    std::vector<std::string> messages;
    for (const auto& alert : UIAlertView::visibleAlerts()) messages.push_back(alert->message());
    EXPECT_EQ(messages, std::vector<std::string>{MbShareKit::kOpenPageNotice +
                                                 opener->openedURLs().back().absoluteString()});
    // The alert of the first sign-in has to go, or the check for no alerts at the end would find
    // it.
    testsupport::dismissVisibleAlerts();

    testsupport::RecordingProgram desktop(folder.path().string());
    // This opener hands the page to a program, here one that writes down its arguments. The member
    // is replaced as well as the application's opener because startTencentSignIn() watches the
    // member.
    opener = std::make_shared<URLOpener>(true, desktop.path());
    UIApplication::sharedApplication().setURLOpener(opener);
    ASSERT_FALSE(startTencentSignIn().empty());
    // The brackets enclose one argument, so the address arrived whole and was not split at "&" or
    // "?".
    EXPECT_EQ(desktop.arguments(), "[" + opener->openedURLs().back().absoluteString() + "]\n");
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
}

TEST_F(MbShareKitTest, ReturnTable) {
    ASSERT_TRUE(kit().setDelegate(std::make_shared<LabelledDelegate>("table")));
    // "{c}" stands for the callback, "{t}" for the pending request token.
    struct Row {
        const char* name;
        bool pending;
        std::string url;
        // "taken" is the kit's answer to the address, "fails" whether the delegate is told of an
        // error. An address that is not the callback is neither; one that is the callback with
        // unusable parameters is both.
        bool taken;
        bool fails;
    };
    // The row with nothing pending has to stay first, because the rows refused by address leave
    // their sign-in pending. In the last row the verifier decodes to "a&b=c", which would add a
    // parameter if it were put into an address as it is.
    const std::vector<Row> rows = {
        {"nothing pending", false, "{c}?oauth_token=t&oauth_verifier=ab12cd", false, false},
        {"another scheme", true, "other://127.0.0.1?oauth_token={t}&oauth_verifier=ab12cd", false, false},
        {"another host", true, "oauth://evil.example?oauth_token={t}&oauth_verifier=ab12cd", false, false},
        {"another path", true, "{c}/x?oauth_token={t}&oauth_verifier=ab12cd", false, false},
        {"user information", true, "oauth://me@127.0.0.1?oauth_token={t}&oauth_verifier=ab12cd", false, false},
        {"a foreign token", true, "{c}?oauth_token=foreign&oauth_verifier=ab12cd", true, true},
        {"the token twice", true, "{c}?oauth_token={t}&oauth_token={t}&oauth_verifier=ab12cd", true, true},
        {"no verifier", true, "{c}?oauth_token={t}", true, true},
        {"a verifier that changes the address", true, "{c}?oauth_token={t}&oauth_verifier=a%26b%3Dc", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        told().clear();
        std::string token = "t";
        if (row.pending) token = startTencentSignIn();
        // The callback is filled in first and the token second. "{c}/x?oauth_token={t}" becomes
        // the callback, then "/x?oauth_token=" and the token of the sign-in just started, or "t"
        // where nothing is pending.
        std::string url = std::regex_replace(row.url, std::regex("\\{c\\}"), MicroblogSettings::shared().oauthCallback());
        EXPECT_EQ(open(std::regex_replace(url, std::regex("\\{t\\}"), token)), row.taken);
        if (row.fails) {
            ASSERT_TRUE(waitForTold(1));
            EXPECT_EQ(told()[0].operation, kFailed);
            ASSERT_TRUE(told()[0].object.objectAs<Error>());
            EXPECT_EQ(told()[0].object.objectAs<Error>()->code(), MbShareKit::kErrorRefusedReturn);
        } else {
            EXPECT_TRUE(told().empty());
        }
        // The count covers the whole test, so zero after each row means that none of the rows so
        // far exchanged a token.
        EXPECT_EQ(requestsTo("/cgi-bin/access_token"), 0u);
        // For "another host" a sign-in is pending and the address is not taken, so the stored
        // request token remains. For "no verifier" the address is taken, and the stored token is
        // gone although the sign-in failed.
        EXPECT_EQ(MbTokenStore::read(MbTokenStore::kResponseBodyKey).has_value(), row.pending && !row.taken)
            << "a URL that is no return leaves the sign-in pending";
    }
    EXPECT_FALSE(AppContextManagement::shareAppContextManagement().qqConect());
}

TEST_F(MbShareKitTest, DenialAndRefusedRepliesEndTheSignInWithItsFailure) {
    ASSERT_TRUE(kit().setDelegate(std::make_shared<LabelledDelegate>("screen")));
    startTencentSignIn();
    EXPECT_TRUE(open(browse("deny")));
    ASSERT_TRUE(waitForTold(1));
    EXPECT_EQ(told()[0].operation, kFailed);

    // A verifier the service did not give: its 401 keeps no token.
    told().clear();
    const std::string token = startTencentSignIn();
    // The address has the right form and the right token, so the kit accepts it and sends the
    // exchange. The refusal comes from the service, which is why the error carries status 401.
    EXPECT_TRUE(open(MicroblogSettings::shared().oauthCallback() + "?oauth_token=" + token + "&oauth_verifier=zzzzzz"));
    ASSERT_TRUE(waitForTold(1));
    EXPECT_EQ(told()[0].operation, kFailed);
    ASSERT_TRUE(told()[0].object.objectAs<Error>());
    EXPECT_EQ(told()[0].object.objectAs<Error>()->userInfo()->get("status").intValue(), 401);
    EXPECT_FALSE(MbTokenStore::read(MbTokenStore::tokenKey("tx")));
    EXPECT_FALSE(AppContextManagement::shareAppContextManagement().qqConect());

    // No Sina OAuth 1.0a peer is installed: its 404 opens no page.
    told().clear();
    // Noted so that the end of the test can show that the failed start opened no further page
    // after the two Tencent ones.
    const std::size_t opened = opener->openedURLs().size();
    kit().startSinaOauthWithSelector(kSucceeded, kFailed);
    ASSERT_TRUE(waitForTold(1));
    EXPECT_EQ(told()[0].operation, kFailed);
    const auto error = told()[0].object.objectAs<Error>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), MbShareKit::kErrorRefusedReply);
    EXPECT_EQ(error->userInfo()->get("status").intValue(), 404);
    EXPECT_EQ(opener->openedURLs().size(), opened);
    EXPECT_FALSE(AppContextManagement::shareAppContextManagement().sinaConect());
}

TEST_F(MbShareKitTest, AnUntrustedServerCertificateEndsTheSignInBeforeAnyRequest) {
    // Withdraws the authority set in SetUp(), so the server's certificate has no known issuer. The
    // handshake fails before HTTP begins, and the server therefore records no request.
    TLSContext::setExtraTrustedAuthorityFile("");
    ASSERT_TRUE(kit().setDelegate(std::make_shared<LabelledDelegate>("screen")));
    kit().startTxOauthWithSelector(kSucceeded, kFailed);
    ASSERT_TRUE(waitForTold(1));
    EXPECT_EQ(told()[0].operation, kFailed);
    EXPECT_TRUE(opener->openedURLs().empty());
    EXPECT_EQ(requestsTo("/cgi-bin/request_token"), 0u);
}

TEST_F(MbShareKitTest, OnlyRegisteredDelegateClassesAreDecoded) {
    ASSERT_TRUE(kit().setDelegate(std::make_shared<IntruderDelegate>("intruder")));
    const std::string path = Paths::documentsDirectory() + "/" + MbShareKit::kDelegateFileName;
    // Decoding by hand succeeds, so the silence that follows cannot come from a damaged archive,
    // only from how the kit treats the class.
    ASSERT_TRUE(KeyedUnarchiver::unarchiveObjectWithFile(path).objectAs<IntruderDelegate>()) << "the file is sound";
    const std::string token = startTencentSignIn();
    // A return without a verifier is taken and ends in a failure, as ReturnTable shows. A
    // registered delegate would be told of it here.
    EXPECT_TRUE(open(MicroblogSettings::shared().oauthCallback() + "?oauth_token=" + token));
    ASSERT_TRUE(QuietNetwork::settleExchanges());
    EXPECT_TRUE(told().empty());

    ASSERT_TRUE(kit().setDelegate(std::make_shared<LabelledDelegate>("screen")));
    startTencentSignIn();
    // The counterpart with a registered class: a foreign token gives a refused return, and this
    // time the label shows up.
    EXPECT_TRUE(open(MicroblogSettings::shared().oauthCallback() + "?oauth_token=foreign&oauth_verifier=ab12cd"));
    ASSERT_TRUE(waitForTold(1));
    EXPECT_EQ(told()[0].label, "screen");
}

TEST_F(MbShareKitTest, TencentPostsReachTheTimeline) {
    signInToTencent();
    const std::string picture = picturePath();

    auto outcome = post([&](Oa1FetchDelegate delegate) {
        // Both coordinates are 0, and the request then carries neither of them. The text holds
        // "+", "&", a space and a Chinese character, which have to reach the timeline unchanged.
        kit().sendTxRecordWithStatus(std::string("云 collage a+b&c"), 0, 0, std::nullopt, picture, delegate);
    });
    EXPECT_TRUE(outcome.succeeded) << outcome.reply;
    EXPECT_NE(outcome.reply.find("\"errorcode\":0"), std::string::npos) << outcome.reply;
    // A copy, because the posts below add to the recorder.
    RecordedRequest sent = server.recorder().requests().back();
    EXPECT_EQ(sent.query.find("Wei"), std::string::npos);
    EXPECT_EQ(sent.query.find("Jing"), std::string::npos);
    EXPECT_EQ(sent.header("Content-Type"), "multipart/form-data; boundary=MbShareKit_Oauth_Kit");

    outcome = post([&](Oa1FetchDelegate delegate) {
        // One coordinate other than 0 is enough to send both, so the 0 goes out as "0.000000".
        // Without a picture this overload still sends the picture part, empty.
        kit().sendTxRecordWithStatus(std::string("link only"), 0, 31.25, "json", std::nullopt, delegate);
    });
    EXPECT_TRUE(outcome.succeeded) << outcome.reply;
    sent = server.recorder().requests().back();
    EXPECT_NE(sent.query.find("Wei=0.000000"), std::string::npos) << "one coordinate brings both";
    EXPECT_NE(sent.query.find("Jing=31.250000"), std::string::npos);

    outcome = post([&](Oa1FetchDelegate delegate) {
        // The overload without a picture argument sends an ordinary form instead of a multipart
        // body.
        kit().sendTxRecordWithStatus(std::string("text"), 0, 0, std::nullopt, delegate);
    });
    EXPECT_TRUE(outcome.succeeded) << outcome.reply;
    EXPECT_EQ(server.recorder().requests().back().header("Content-Type"), "application/x-www-form-urlencoded");

    const auto statuses = service.timeline().statuses();
    ASSERT_EQ(statuses.size(), 3u);
    // The timeline lists the newest status first, so the first post is at index 2 and the last at
    // index 0.
    EXPECT_EQ(statuses[2].text, "云 collage a+b&c");
    EXPECT_FALSE(statuses[2].latitude);
    EXPECT_FALSE(statuses[2].longitude);
    ASSERT_TRUE(statuses[2].picture);
    const Bytes jpeg(statuses[2].picture->begin(), statuses[2].picture->end());
    // The file was a PNG, but what arrives decodes as a JPEG of the same size: the kit converts
    // the picture before sending it.
    EXPECT_EQ(JpegCodec::pixelSize(jpeg), std::make_pair(64, 48));
    ASSERT_TRUE(statuses[1].picture);
    EXPECT_TRUE(statuses[1].picture->empty()) << "an empty pic part";
    EXPECT_EQ(statuses[1].longitude, 31.25);
    EXPECT_EQ(statuses[0].text, "text");
    EXPECT_FALSE(statuses[0].picture);
}

TEST_F(MbShareKitTest, APictureUploadCutHalfwayStoresNothing) {
    signInToTencent();
    const std::string picture = picturePath();
    // The fault is armed once and hits the next upload. The second post goes through without
    // disarming it.
    service.faults().arm(MicroblogFaults::Fault::CutRequestBody);
    auto outcome = post([&](Oa1FetchDelegate delegate) {
        kit().sendTxRecordWithStatus(std::string("cut"), 0, 0, std::nullopt, picture, delegate);
    });
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(service.timeline().size(), 0u);

    outcome = post([&](Oa1FetchDelegate delegate) {
        kit().sendTxRecordWithStatus(std::string("whole"), 0, 0, std::nullopt, picture, delegate);
    });
    EXPECT_TRUE(outcome.succeeded) << outcome.reply;
    EXPECT_EQ(service.timeline().size(), 1u);
}

// The loopback has no Sina, Douban or Twitter OAuth 1.0a peer: these routes
// check each request's signature and answer as such a service would.
class MbShareKitOtherServicesTest : public MbShareKitTest {
protected:
    struct Received {
        std::string query;
        std::string body;
        std::string contentType;
        std::string alt;
        // The result of the check is only recorded. The route answers the same either way, so a
        // test has to look at this field to notice a wrong signature.
        bool signatureSound = false;
        std::string token;
    };
    // Guards "received": the routes run on the server's threads while the test reads from its own.
    std::mutex mutex;
    std::vector<Received> received;

    void serve(const std::string& method, const std::string& path, const MicroblogSettings::Consumer& consumer,
               const std::string& tokenSecret, const std::string& reply) {
        // Captures the arguments by copy, since the route is called long after serve() has
        // returned and its references would be gone.
        server.route(method, path, [=, this](const httplib::Request& request, httplib::Response& response) {
            const auto read = MicroblogRequest::read(request, request.local_port == server.httpsPort());
            std::lock_guard lock(mutex);
            // Cut from the raw target, so the query is kept as it was sent, still escaped. A
            // target without "?" gives an empty query.
            const auto question = request.target.find('?');
            received.push_back({question == std::string::npos ? std::string() : request.target.substr(question + 1),
                                request.body, request.get_header_value("Content-Type"),
                                request.get_header_value("alt"),
                                OAuth1Signature::verify(read, consumer.secret, tokenSecret),
                                read.parameterOr("oauth_token")});
            response.set_content(reply, "text/plain");
        });
    }

    // Returns a copy, so the lock is not held while the test compares. With no request so far the
    // result is empty and its signature counts as wrong.
    Received last() {
        std::lock_guard lock(mutex);
        return received.empty() ? Received{} : received.back();
    }
};

TEST_F(MbShareKitOtherServicesTest, SignInsOfSinaDoubanAndTwitter) {
    struct Row {
        std::string service;
        std::string base;
        MicroblogSettings::Consumer consumer;
        std::string callback;
        std::function<void(MbShareKit&)> start;
        // Says whether the token exchange carries the verifier from the return address. Of the
        // three services only Sina's does; for the others the query has to be empty.
        bool sendsVerifier;
    };
    const MicroblogSettings& settings = MicroblogSettings::shared();
    const std::vector<Row> rows = {
        {"sina", settings.sinaHttpHost() + "/oauth/", MicroblogSettings::kSinaConsumer, settings.oauthCallback(),
         [](MbShareKit& kit) { kit.startSinaOauthWithSelector(kSucceeded, kFailed); }, true},
        {"douban", settings.doubanSiteHost() + "/service/auth/", MicroblogSettings::kDoubanConsumer,
         settings.oauthCallback(), [](MbShareKit& kit) { kit.startDoubanOauthWithSelector(kSucceeded, kFailed); },
         false},
        {"twitter", settings.twitterHttpsHost() + "/oauth/", MicroblogSettings::kTwitterConsumer,
         MicroblogSettings::kTwitterCallback,
         [](MbShareKit& kit) { kit.startTwitterOauthWithSelector(kSucceeded, kFailed); }, false},
    };
    ASSERT_TRUE(kit().setDelegate(std::make_shared<LabelledDelegate>("other")));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.service);
        told().clear();
        const std::string path = Url::parse(row.base)->path();
        const std::string access = "oauth_token=" + row.service + "-at&oauth_token_secret=" + row.service + "-as";
        // No token exists yet at the first step, so its signature is checked with an empty token
        // secret. The reply hands out "rs", and the second route checks against that.
        serve("GET", path + "request_token", row.consumer, "", "oauth_token=rt-" + row.service + "&oauth_token_secret=rs");
        serve("GET", path + "access_token", row.consumer, "rs", access);
        secrets.insert(secrets.end(), {"rt-" + row.service, row.service + "-as"});

        const std::size_t opened = opener->openedURLs().size();
        row.start(kit());
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return opener->openedURLs().size() > opened; }, kShareKitPatience));
        // Read before the return is opened, while the request for the request token is still the
        // last one received.
        EXPECT_TRUE(last().signatureSound);
        if (row.service == "twitter") {
            EXPECT_EQ(last().query, "oauth_callback=oauth://twitter.velora");
        }
        EXPECT_EQ(opener->openedURLs().back().absoluteString(),
                  row.base + "authorize?oauth_token=rt-" + row.service + "&oauth_callback=" + row.callback);

        EXPECT_TRUE(open(row.callback + "?oauth_token=rt-" + row.service + "&oauth_verifier=v1w2x3"));
        ASSERT_TRUE(waitForTold(1));
        EXPECT_EQ(told()[0].operation, kSucceeded);
        const Received exchange = last();
        EXPECT_TRUE(exchange.signatureSound) << "signed with the request token's secret";
        EXPECT_EQ(exchange.token, "rt-" + row.service);
        EXPECT_EQ(exchange.query, row.sendsVerifier ? "oauth_verifier=v1w2x3" : "");
        // The reply is kept under the service's own name exactly as received, which lets the
        // posting test write such a text directly.
        EXPECT_EQ(MbTokenStore::read(MbTokenStore::tokenKey(row.service)), access);
    }
    EXPECT_TRUE(AppContextManagement::shareAppContextManagement().sinaConect());
    EXPECT_FALSE(AppContextManagement::shareAppContextManagement().qqConect());
}

TEST_F(MbShareKitOtherServicesTest, PostsOfSinaDoubanAndTwitterAreSignedWithTheKeptToken) {
    // Puts tokens in the store in the form a sign-in leaves there, so no sign-in is needed. The
    // secret "sina-as" written here is the one the routes below check with; the two have to agree.
    for (const char* service : {"sina", "douban", "twitter"}) {
        MbTokenStore::write(MbTokenStore::tokenKey(service), std::string("oauth_token=") + service +
                                                                 "-at&oauth_token_secret=" + service + "-as");
        secrets.push_back(std::string(service) + "-as");
    }
    const MicroblogSettings& settings = MicroblogSettings::shared();
    serve("POST", Url::parse(settings.sinaHttpHost())->path() + "/statuses/update.json",
          MicroblogSettings::kSinaConsumer, "sina-as", "{}");
    serve("POST", Url::parse(settings.sinaHttpHost())->path() + "/statuses/upload.json",
          MicroblogSettings::kSinaConsumer, "sina-as", "{}");
    serve("POST", Url::parse(settings.doubanApiHost())->path() + "/miniblog/saying", MicroblogSettings::kDoubanConsumer,
          "douban-as", "{}");
    serve("POST", Url::parse(settings.twitterHttpHost())->path() + "/1/statuses/update.json",
          MicroblogSettings::kTwitterConsumer, "twitter-as", "{}");

    EXPECT_TRUE(post([&](auto d) { kit().sendSinaRecordWithStatus("a+b 云", 30.5, 0, d); }).succeeded);
    Received got = last();
    EXPECT_TRUE(got.signatureSound);
    EXPECT_EQ(got.token, "sina-at");
    // The longitude 0 is left out and the latitude is sent alone, unlike Tencent's posts, where
    // one coordinate brings both. In the status "+" becomes %2B, the space %20 and the Chinese
    // character its three UTF-8 bytes.
    EXPECT_EQ(got.body, "status=a%2Bb%20%E4%BA%91&lat=30.500000");

    EXPECT_TRUE(post([&](auto d) { kit().sendSinaRecordWithStatus("", 30.5, 120, d); }).succeeded);
    EXPECT_EQ(last().body, "&lat=30.500000&long=120.000000") << "no status part for an empty status";

    EXPECT_TRUE(post([&](auto d) { kit().sendTwitterWithStatus("hello", 0, 0, d); }).succeeded);
    got = last();
    EXPECT_TRUE(got.signatureSound);
    EXPECT_EQ(got.token, "twitter-at");
    EXPECT_EQ(got.body, "status=hello");

    // Latitude 0 and longitude 8: the photo post then sends no latitude, where the plain post
    // would send the one that is not 0.
    EXPECT_TRUE(post([&](auto d) { kit().sendSinaPhotoWithStatus("pic a+b", 0, 8, picturePath(), d); }).succeeded);
    got = last();
    EXPECT_TRUE(got.signatureSound);
    EXPECT_EQ(got.query, "") << "the query is signed, then removed";
    EXPECT_NE(got.body.find("name=\"status\"\r\n\r\npic a+b\r\n"), std::string::npos);
    EXPECT_NE(got.body.find("name=\"source\"\r\n\r\n" + std::string(MicroblogSettings::kSinaConsumer.key)),
              std::string::npos);
    EXPECT_EQ(got.body.find("name=\"lat\""), std::string::npos) << "both coordinates or none";
    // The closing boundary has two more hyphens than the ones between the parts; a body without it
    // is an incomplete multipart form.
    EXPECT_TRUE(got.body.ends_with("\r\n--MbShareKit_Oauth_Kit--\r\n"));

    EXPECT_TRUE(post([&](auto d) { kit().sendDoubanShuoWithStatus("<b>&云", d); }).succeeded);
    got = last();
    EXPECT_TRUE(got.signatureSound);
    EXPECT_EQ(got.token, "douban-at");
    EXPECT_EQ(got.alt, "json");
    EXPECT_EQ(got.contentType, "application/atom+xml");
    // The status stands inside XML, so "<", ">" and "&" have to be escaped, while the Chinese
    // character stays as UTF-8.
    EXPECT_EQ(got.body,
              "<?xml version='1.0' encoding='UTF-8'?><ns0:entry xmlns:ns0=\"http://www.w3.org/2005/Atom\" "
              "xmlns:db=\"http://www.douban.com/xmlns/\"><ns0:content>&lt;b&gt;&amp;云</ns0:content></ns0:entry>");
}

TEST(MbShareKitPieces, FormPartsAndPlusReplacement) {
    const Dict parameters{{"content", "a+b"}, {"format", "json"}};
    // Form parts carry their values as they are, so "a+b" keeps its plus. Each part ends with a
    // line break but the closing boundary is absent, so a caller can add further parts.
    EXPECT_EQ(MbShareKit::nameValString(parameters),
              "--MbShareKit_Oauth_Kit\r\nContent-Disposition: form-data; name=\"content\"\r\n\r\na+b\r\n"
              "--MbShareKit_Oauth_Kit\r\nContent-Disposition: form-data; name=\"format\"\r\n\r\njson\r\n");
    // In a form-encoded text a bare "+" reads as a space, so each one has to become %2B to
    // survive, two in a row included.
    EXPECT_EQ(MbShareKit::replaceURLPlus("a+b++c"), "a%2Bb%2B%2Bc");
}

}  // namespace
}  // namespace velora::app
