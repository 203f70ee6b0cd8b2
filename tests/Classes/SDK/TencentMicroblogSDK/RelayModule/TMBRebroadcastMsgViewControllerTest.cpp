/*
 * Exercises the compose screen from opening to sending. The counting, cutting and JPEG scaling
 * rules are checked as plain functions; the other tests open the screen through the engine and
 * pump the main loop until the recorded callbacks, the requests the server saw or the account's
 * cache files show the outcome. A send that runs to its end leaves two records, the start and the
 * result, which is why tests wait for two calls. Signing in needs another approach, because the
 * opener blocks in a nested loop and the user has to be played from posted tasks.
 */
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/TMBRebroadcastMsgViewController.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <string_view>
#include <vector>

#include "Classes/SDK/TencentMicroblogSDK/FileStreame.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/NetworkOutage.h"
#include "formats/json/JSONDecoder.h"
#include "Classes/SDK/TencentMicroblogSDK/TMBAuthorizeViewController.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/ui/alerts/UIActionSheet.h"
#include "platform/ui/UIImageRepresentation.h"
#include "platform/ui/text/UIKeyboard.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "support/stores/PhotoLibraryFixture.h"
#include "support/app/TencentComposeFixture.h"
#include "support/graphics/TestPictures.h"
#include "testserver/FormText.h"

namespace velora::app {
namespace {

using Screen = TMBRebroadcastMsgViewController;
using testserver::FormText;
using testserver::TencentApiAnswers;

// Gives the plain tests, which have no fixture, the same helper.
const auto repeated = testsupport::TencentComposeFixture::repeated;
constexpr const char* kSignInPageTitle = "腾讯微博登录授权";
// Where a denied sign-in's redirect lands.
constexpr const char* kSitePageTitle = "Velora";

TEST(TMBWordCountTest, CountsHalfWordsPerByteStepAndLinksAsSix) {
    const std::string link = "http://www.example.com/some/long/path?with=query&and=more";
    // The totals fit a walk over the UTF-8 bytes in which an ASCII byte is half a word, any other
    // byte starts a step of three worth a whole word, and the sum is rounded up. So "abc" is 1.5
    // and gives 2, and "éab" is one step of é and a plus half for b, again 2. An emoji has four
    // bytes and needs a second step, which in "😀ab" takes both letters with it. Two links and a
    // space are 6 + 0.5 + 6, giving 13.
    const std::pair<std::string, std::int32_t> cases[] = {
        {"", 0},
        {"abc", 2},
        {"张三", 2},
        {link, 6},
        {link + " " + Text::uppercase(link), 13},  // each occurrence of a found link, in any case
        {"张" + link, 7},
        {"é", 1},
        {"éa", 1},  // the step over a two-byte letter takes the next byte with it
        {"éab", 2},
        {"😀", 2},
        {"😀ab", 2},
        {repeated("云", 140), 140},
        {repeated("云", 141), 141},
        {std::string("a\0b", 3), 2},
        {"\xE2\x80\x8F" "ab", 2},
    };
    for (const auto& [text, words] : cases) EXPECT_EQ(Screen::calcStrWordCount(text), words) << text;
}

TEST(TMBWordCountTest, CutsKeepTheLongestLeadWithinTheLimitAndNeverSplitAPair) {
    // A missing text stays missing and does not turn into an empty one.
    EXPECT_EQ(Screen::getSubString(std::nullopt, 140), std::nullopt);
    EXPECT_EQ(Screen::getSubString("a", 0), "a") << "shorter than two characters is kept";
    // 280 letters are exactly 140 words, so the c after them makes 140.5, counts as 141 and is
    // cut. An emoji counts 2: after 139 characters it would reach 141 and goes as a whole, while
    // after 138 it just fits and only the a is dropped.
    const std::pair<std::string, std::string> cases[] = {
        {repeated("云", 140), repeated("云", 140)},
        {repeated("云", 141), repeated("云", 140)},
        {repeated("ab", 140) + "c", repeated("ab", 140)},
        {repeated("云", 139) + "😀", repeated("云", 139)},
        {repeated("云", 138) + "😀" + "a", repeated("云", 138) + "😀"},
    };
    for (const auto& [text, cut] : cases) {
        const auto got = Screen::getSubString(text, 140);
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, cut) << text.size();
        EXPECT_TRUE(Text::isValidUtf8(*got));
        EXPECT_LE(Screen::calcStrWordCount(*got), 140);
    }
}

TEST(TMBJpegScaleTest, LargeJpegsShrinkToAboutHalfAMegabyte) {
    // The size is divided by 1024 without a remainder: 511999 gives 499 and needs no scaling,
    // 512000 gives 500, and 2000000 gives 1953. The scale is the square root of 500 over that
    // number, because scaling both sides by it reduces the area by the full ratio.
    EXPECT_EQ(Screen::jpegScaleFor(511999), std::nullopt);
    EXPECT_EQ(Screen::jpegScaleFor(512000), 1.0) << "500 units of 1024 scale by 1, encoded again";
    ASSERT_TRUE(Screen::jpegScaleFor(2000000));
    EXPECT_NEAR(*Screen::jpegScaleFor(2000000), std::sqrt(500.0 / 1953), 1e-12);
    EXPECT_NEAR(*Screen::jpegScaleFor(2000000), 0.506, 0.001);
}

class TMBRebroadcastMsgViewControllerTest : public testsupport::TencentComposeFixture {
protected:
    // What the caller's operations saw, in order.
    std::shared_ptr<std::vector<std::string>> calls = std::make_shared<std::vector<std::string>>();

    // Opens the screen the way a caller does and returns null when no compose screen was
    // presented. The start record includes the number of posts the server holds at that moment, so
    // "start 0" proves that nothing had been posted yet. The callbacks share ownership of `calls`,
    // which also serves as the caller's target.
    std::shared_ptr<Screen> open(const std::string& content, const UIImageRef& image = nullptr) {
        engine->UIBroadCastMsgWithContent(
            content, image, nullptr, calls, [calls = calls, this] { calls->push_back("start " + std::to_string(tencentPosts())); },
            [calls = calls](const Value& reply) { calls->push_back("success " + reply["ret"].stringValue()); },
            [calls = calls](const ErrorRef&) { calls->push_back("failure"); });
        driver.settle();
        auto navigation = std::dynamic_pointer_cast<UINavigationController>(root->presentedViewController());
        return navigation ? std::dynamic_pointer_cast<Screen>(navigation->topViewController()) : nullptr;
    }

    void tapSend(const Screen& screen) { driver.tap(*screen.sendButton()); }

    static constexpr const char* kApprove = "授权";
    static constexpr const char* kDeny = "拒绝";

    // Plays the user on the sign-in screen the signed-out opener puts up and
    // then waits for in a nested run loop. Each step runs once what it waits
    // for has happened, from a task that returns at once: a task that waited
    // inside would hold back the tasks queued behind it, the page's load
    // among them. However it goes the screen closes, which ends that loop.
    void answerSignInWhenShown(const char* link) {
        // Compared as text, since comparing two const char pointers would only compare addresses.
        const bool approving = std::string_view(link) == kApprove;
        // Looks the screen up again on each use, so no step keeps it alive and a closed screen
        // simply gives null.
        const auto signIn = [this] {
            auto navigation = std::dynamic_pointer_cast<UINavigationController>(root->presentedViewController());
            return navigation ? std::dynamic_pointer_cast<TMBAuthorizeViewController>(navigation->topViewController())
                              : nullptr;
        };
        const auto pageTitled = [signIn](const char* title) {
            auto screen = signIn();
            return screen && screen->webView() && screen->webView()->page().title() == title;
        };
        // An approved screen already has a return code and closes by itself; cancelling is for a
        // denial or for giving up.
        const auto close = [this, signIn] {
            if (auto screen = signIn(); screen && !screen->returnCode()) screen->onButtonCancel();
            driver.advance(1);  // the sheet slides out and tells the opener
        };
        // Approval is complete once the screen has a return code, a denial once the redirect has
        // reached the site's page, and a screen that has already gone counts as finished in both
        // cases. The same close is the last step and the way out after a timeout, so the nested
        // loop ends either way.
        playSteps({
            {[] { return true; }, [this] { driver.advance(1); }},  // the sheet slides in, its page loads
            {[=] { return pageTitled(kSignInPageTitle); }, [=] { EXPECT_TRUE(signIn()->webView()->followLink(link)); }},
            {[=] {
                 auto screen = signIn();
                 return !screen || (approving ? screen->returnCode().has_value() : pageTitled(kSitePageTitle));
             },
             close},
        }, close);
    }

    struct Step {
        std::function<bool()> ready;
        std::function<void()> run;
    };
    // Runs the steps in order on the main loop, each once it is ready; past
    // the patience, `giveUp` instead.
    void playSteps(std::vector<Step> steps, std::function<void()> giveUp) {
        // Measured in real time, because the steps themselves move the driver's clock forward.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The polling lambda is not mutable, so its position has to live outside it, behind a
        // shared pointer.
        auto next = std::make_shared<std::size_t>(0);
        poll_ = [this, steps = std::move(steps), giveUp = std::move(giveUp), deadline, next] {
            if (*next == steps.size()) return;
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "step " << *next << " never became ready";
                *next = steps.size();
                return giveUp();
            }
            // At most one step runs per turn, and the index moves on before the step starts. The
            // next check is posted as a new task, which gives the page's own tasks a turn in
            // between.
            if (steps[*next].ready()) steps[(*next)++].run();
            if (*next < steps.size()) RunLoop::main().post([this] { poll_(); });
        };
        // Posted and not called directly, because the sign-in screen only comes up when the test
        // calls open() after this has returned.
        RunLoop::main().post([this] { poll_(); });
    }
    // A member, so that each posted task can reach the same function through this; the fixture
    // must outlive those tasks.
    std::function<void()> poll_;

    // An absent path reads as an empty Value, so pollers can treat it like a list that has not
    // been written yet.
    Value cached(std::optional<std::string> path) { return path ? PropertyList::readFromFile(*path) : Value(); }

    // Merges finish later than the reply that caused them, so a cache file may only be compared
    // after this.
    void waitForMerges(const Screen& screen) {
        bool merged = false;
        screen.afterPendingMerges([&] { merged = true; });
        ASSERT_TRUE(pumpUntil([&] { return merged; }));
    }
};

TEST_F(TMBRebroadcastMsgViewControllerTest, SignedInItOpensWithTheTextAndSendsATextPostAfterItHasGone) {
    auto screen = open("你好");
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->textView()->text(), "你好");
    // 140 words less the two characters of the text.
    EXPECT_EQ(screen->viewWordNum()->wordsNum(), 138) << "counted again when editing begins";
    EXPECT_EQ(screen->curSelectedRange(), (NSRange{2, 0}));
    EXPECT_TRUE(screen->textView()->isFirstResponder());
    EXPECT_EQ(driver.layoutFindings(), "");

    screen->insertTextAtCurrentIndex("@li_lei ");
    // The text before the cursor is now 2 + 8 = 10 characters long. The selection is moved to 0
    // while the keyboard is away, so finding it at 10 again shows that the screen restores its own
    // remembered range.
    screen->setTextViewIsFirstResponser(false);
    screen->textView()->setSelectedRange({0, 0});
    screen->setTextViewIsFirstResponser(true);
    EXPECT_EQ(screen->textView()->selectedRange(), (NSRange{10, 0})) << "the remembered cursor comes back";
    screen->insertTextAtCurrentIndex("#周末#");
    EXPECT_EQ(screen->textView()->text(), "你好@li_lei #周末#");

    tapSend(*screen);
    ASSERT_TRUE(pumpUntil([&] { return calls->size() == 2; }));
    // The success record ends in the ret value of the server's reply.
    EXPECT_EQ(*calls, (std::vector<std::string>{"start 0", "success 0"})) << "start runs before the request";
    EXPECT_EQ(root->presentedViewController(), nullptr);
    const auto posts = requestsTo("t/add");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(FormText::find(posts[0], "content"), "你好@li_lei #周末#");
    EXPECT_EQ(FormText::find(posts[0], "appfrom"), Screen::kAppFrom);
    EXPECT_EQ(FormText::find(posts[0], "longitude"), std::nullopt) << "no position is sent";
}

TEST_F(TMBRebroadcastMsgViewControllerTest, SignedOutTheSignInComesFirstAndADenialOpensNothing) {
    // The denial goes first because it leaves nothing presented, whereas the approved round ends
    // with the compose screen still up.
    for (const char* answer : {kDeny, kApprove}) {
        engine->logOut();
        ASSERT_FALSE(engine->isLoggedIn());
        // Has to be set up before open(), which does not return until the sign-in screen has
        // closed.
        answerSignInWhenShown(answer);
        auto screen = open("先登录");
        if (std::string_view(answer) == kDeny) {
            EXPECT_FALSE(screen) << "a denied sign-in opens nothing";
            EXPECT_FALSE(engine->isLoggedIn());
            EXPECT_TRUE(calls->empty()) << "and calls nothing";
        } else {
            ASSERT_TRUE(screen) << "an approved sign-in goes on to the compose screen";
            EXPECT_TRUE(engine->isLoggedIn());
            EXPECT_EQ(screen->textView()->text(), "先登录");
        }
    }
}

TEST_F(TMBRebroadcastMsgViewControllerTest, OfflineTheNetworkNoteShowsAfterItsDelayAndTheListsAreStillAsked) {
    // The online round shows that the note stays hidden when the same time passes with a
    // connection.
    for (const bool offline : {false, true}) {
        network->setFlags(offline ? 0 : std::uint32_t{platform::net::kReachabilityFlagReachable});
        // Requests add up over both rounds, so the count before opening is what tells a new one
        // apart.
        const std::size_t asked = requestsTo("ht/recent_used").size();
        auto screen = open("");
        ASSERT_TRUE(screen);
        ASSERT_EQ(screen->view()->viewWithTag(Screen::kNoteTag), screen->noteView());
        // Stops a tenth of a second before the delay and then a tenth after it, which pins down
        // the moment the note appears.
        driver.advance(Screen::kNoNetworkNoteDelaySeconds - 0.1);
        EXPECT_TRUE(screen->noteView()->isHidden());
        driver.advance(0.2);
        EXPECT_EQ(screen->noteView()->isHidden(), !offline);
        if (offline) {
            EXPECT_EQ(screen->noteView()->label()->text(), NetworkOutage::kNote);
        }
        // Only the reported reachability is off; the test server still answers, so the requests
        // can be seen in both rounds.
        EXPECT_TRUE(pumpUntil([&] { return requestsTo("ht/recent_used").size() > asked; }));
        screen->cancelCompose();
        driver.advance(1);
    }
}

TEST_F(TMBRebroadcastMsgViewControllerTest, AClosedScreenHangsUpOnTheListRepliesItStillWaitsFor) {
    auto& held = tencent.heldReplies();
    // With the replies held back, the three list requests are certain to be still under way when
    // the screen closes.
    held.hold();
    auto screen = open("");
    ASSERT_TRUE(screen);
    ASSERT_TRUE(pumpUntil([&] { return held.holding() == 3; })) << "friends, frequent contacts and topics";
    // Serves as the key for asking the engine about requests and as proof that the screen is
    // destroyed.
    const std::weak_ptr<Screen> closed = screen;
    EXPECT_TRUE(engine->hasRequestsUnderWayFor(closed));
    screen->cancelCompose();
    driver.advance(1);
    // The test's own reference must go as well, or the screen would stay alive after closing.
    screen.reset();
    ASSERT_TRUE(closed.expired());
    EXPECT_FALSE(engine->hasRequestsUnderWayFor(closed));
    // The late replies now have no screen to go to, and settling runs whatever they still set off.
    held.release();
    EXPECT_TRUE(pumpUntil([&] { return held.holding() == 0; }));
    driver.settle();
}

TEST_F(TMBRebroadcastMsgViewControllerTest, EmptyTextWithAPictureSendsTheShareTagAndAJpeg) {
    const UIImageRef picture = UIImage::imageWithCGImage(testsupport::TestPictures::photoLike(64, 48), 1, UIImageOrientation::Up);
    auto screen = open("", picture);
    ASSERT_TRUE(screen);
    driver.clock().advanceSeconds(1);
    ASSERT_TRUE(screen->viewImage());
    EXPECT_EQ(screen->viewImage()->frame().origin.x, 5) << "the thumbnail slid in";

    tapSend(*screen);
    ASSERT_TRUE(pumpUntil([&] { return calls->size() == 2; }));
    // Read from the server's timeline, so text and picture are checked as they arrived and not as
    // the screen held them.
    const auto statuses = tencent.timeline().statuses();
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0].text, Screen::kEmptyPictureText);
    ASSERT_TRUE(statuses[0].picture);
    EXPECT_TRUE(statuses[0].picture->starts_with("\xFF\xD8")) << "sent as JPEG";
}

TEST_F(TMBRebroadcastMsgViewControllerTest, EmptyTextWithoutAPictureStillSendsATextPost) {
    auto screen = open("");
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->sendButton()->isEnabled()) << "enabled before any edit";
    tapSend(*screen);
    ASSERT_TRUE(pumpUntil([&] { return calls->size() == 2; }));
    EXPECT_EQ(calls->front(), "start 0");
    const auto posts = requestsTo("t/add");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(FormText::find(posts[0], "content"), std::nullopt) << "the engine leaves an empty text out";
    // The request arrived, yet the post count stays at zero; of the two records only the start is
    // checked for its content.
    EXPECT_EQ(tencentPosts(), 0u);
}

TEST_F(TMBRebroadcastMsgViewControllerTest, OverTheLimitTheSheetOffersToCutAndNothingIsSent) {
    // One character more than the 140 allowed.
    auto screen = open(repeated("云", 141));
    ASSERT_TRUE(screen);
    tapSend(*screen);
    auto sheets = UIActionSheet::visibleSheets();
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0]->title(), Screen::kTooLongTitle);
    EXPECT_FALSE(screen->sendButton()->isEnabled());
    driver.pressSheetButton(Screen::kCutButton);
    // Cutting keeps the first 140 characters, moves the cursor behind the last of them and leaves
    // the screen open, so sending takes another tap.
    EXPECT_EQ(screen->textView()->text(), repeated("云", 140));
    EXPECT_EQ(screen->curSelectedRange(), (NSRange{140, 0}));
    EXPECT_EQ(root->presentedViewController() != nullptr, true);
    EXPECT_TRUE(requestsTo("t/add").empty());
}

TEST_F(TMBRebroadcastMsgViewControllerTest, ListsArePagedAndMergedIntoTheAccountsCache) {
    std::vector<TencentApiAnswers::Person> friends;
    // Pages hold ten friends, so 25 of them need the start indexes 0, 10 and 20. The 44 topics
    // take three pages, numbered from 1.
    for (int i = 0; i < 25; ++i) friends.push_back({"f" + std::to_string(i), "友" + std::to_string(i), "", "http://h/" + std::to_string(i)});
    tencent.answers().setMutualFriends(friends);
    std::vector<std::string> topics;
    for (int i = 0; i < 44; ++i) topics.push_back("话题" + std::to_string(i));
    tencent.answers().setTopics(topics);
    // A filled cache keeps its entries and takes only names it does not hold.
    const std::string account = engine->name();
    // f3 is also among the server's friends but with another nick, which shows whose entry wins.
    PropertyList::writeToFile(Value(Array::make({Value(Dict::make({{"name", "f3"}, {"nick", "旧"}}))})),
                              *FileStreame::getMutualFriendPath(account));

    auto screen = open("");
    ASSERT_TRUE(screen);
    // Counts a missing or unreadable list as zero, so the wait below goes on until the file is
    // written.
    const auto sizeOf = [&](std::optional<std::string> path) {
        const Value list = cached(path);
        return list.isArray() ? list.array()->size() : 0u;
    };
    const std::size_t intimate = TencentApiAnswers::defaultIntimateFriends().size();
    ASSERT_TRUE(pumpUntil([&] {
        return sizeOf(FileStreame::getMutualFriendPath(account)) == 25 && sizeOf(FileStreame::getTopicPath(account)) == 44 &&
               sizeOf(FileStreame::getIntimateFriendPath(account)) == intimate;
    }));
    std::vector<std::string> starts;
    for (const auto& query : requestsTo("friends/mutual_list")) starts.push_back(FormText::find(query, "startindex").value_or(""));
    EXPECT_EQ(starts, (std::vector<std::string>{"0", "10", "20"}));
    std::vector<std::string> pages;
    for (const auto& query : requestsTo("ht/recent_used")) pages.push_back(FormText::find(query, "page").value_or(""));
    EXPECT_EQ(pages, (std::vector<std::string>{"1", "2", "3"}));

    const Value mutual = cached(FileStreame::getMutualFriendPath(account));
    ASSERT_TRUE(mutual.isArray());
    ASSERT_EQ(mutual.array()->size(), 25u);
    // The cached f3 keeps its place and its old nick, and the 24 other friends follow it, 25 in
    // all. The picture address comes from the person's last field, the one before it being empty.
    EXPECT_EQ(mutual[0]["nick"].string(), "旧");
    EXPECT_EQ(mutual[1]["name"].string(), "f0");
    EXPECT_EQ(mutual[1]["head"].string(), "http://h/0");

}

TEST_F(TMBRebroadcastMsgViewControllerTest, RepliesThatAreNotSoundChangeNothing) {
    auto screen = open("");
    ASSERT_TRUE(screen);
    const auto path = FileStreame::getTopicPath(engine->name());
    // The screen's own fetch is over once its one page is in the file.
    const auto topics = TencentApiAnswers::defaultTopics();
    ASSERT_LT(topics.size(), static_cast<std::size_t>(Screen::kTopicPageSize));
    ASSERT_TRUE(pumpUntil([&] {
        const Value list = cached(path);
        return list.isArray() && list.array()->size() == topics.size();
    }));
    const Value before = cached(path);
    // One reply with a non-zero ret, one whose data is an array, one whose info is a text and one
    // with no ret at all.
    for (const char* reply : {R"({"ret":1,"data":{"info":[{"text":"x"}]}})", R"({"ret":0,"data":[1]})",
                              R"({"ret":0,"data":{"info":"x"}})", R"({"data":{"info":[{"text":"x"}]}})"}) {
        screen->didRequestTopic(formats::json::JSONDecoder::objectFromJSONString(reply));
    }
    // Without this wait an unchanged file might only mean that the merges had not run yet.
    waitForMerges(*screen);
    EXPECT_EQ(cached(path), before);
}

// An empty cache takes every entry of a reply, duplicates included; a filled
// one only names it does not hold, counting those the same reply added.
TEST_F(TMBRebroadcastMsgViewControllerTest, AnEmptyCacheTakesEveryEntryAndAFilledOneOnlyNewNames) {
    // Keeps the screen's own fetch from filling the cache before the replies below arrive.
    tencent.answers().setTopics({});
    auto screen = open("");
    ASSERT_TRUE(screen);
    screen->didRequestTopic(formats::json::JSONDecoder::objectFromJSONString(
        R"({"ret":0,"data":{"info":[{"text":"甲"},{"text":"甲"},{"text":"乙"}]}})"));
    // 乙 is already held and the second 丙 repeats one just added, so this reply contributes a
    // single entry, while the doubled 甲 from the first reply stays.
    screen->didRequestTopic(formats::json::JSONDecoder::objectFromJSONString(
        R"({"ret":0,"data":{"info":[{"text":"乙"},{"text":"丙"},{"text":"丙"}]}})"));
    waitForMerges(*screen);
    EXPECT_EQ(cached(FileStreame::getTopicPath(engine->name())), Value(Array::make({"甲", "甲", "乙", "丙"})));
}

TEST_F(TMBRebroadcastMsgViewControllerTest, APictureFromTheAlbumTogglesItsPreviewAndDeleteDisablesSend) {
    testsupport::PhotoLibraryFixture library;
    library.addPhoto("Holiday", "beach.jpg", {40, 120, 220, 255}, "2013:02:01 10:00:00");
    // The setting is static and outlasts this test, so it is switched off again once the picture
    // has been chosen. With a camera the sheet has three buttons.
    UIImagePickerController::setSourceTypeAvailable(UIImagePickerController::SourceType::Camera, true);
    auto screen = open("");
    ASSERT_TRUE(screen);
    driver.tap(*driver.viewWithTag(Screen::kCameraButtonTag));
    auto sheets = UIActionSheet::visibleSheets();
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0]->numberOfButtons(), 3);
    EXPECT_EQ(sheets[0]->destructiveButtonIndex(), UIActionSheet::kNoButton);
    driver.pressSheetButton(Screen::kAlbumButton);
    ASSERT_TRUE(driver.shownPicker());
    driver.openAlbum("Holiday");
    driver.pickAsset(0);
    driver.settle();
    UIImagePickerController::setSourceTypeAvailable(UIImagePickerController::SourceType::Camera, false);
    ASSERT_TRUE(screen->imageReadyPost());
    ASSERT_TRUE(screen->viewImage());
    EXPECT_TRUE(screen->sendButton()->isEnabled());

    // The first click shows the preview, the second hides it and brings the keyboard back.
    screen->AttachedPictureViewClicked(*screen->viewImage());
    ASSERT_TRUE(screen->ctrlimageView());
    EXPECT_EQ(screen->ctrlimageView()->frame(), (CGRect{{80, 16}, {180, 180}}));
    EXPECT_FALSE(screen->textView()->isFirstResponder()) << "the preview takes the keyboard's place";
    screen->AttachedPictureViewClicked(*screen->viewImage());
    EXPECT_TRUE(screen->ctrlimageView()->isHidden());
    EXPECT_TRUE(screen->textView()->isFirstResponder());
    // Opened a third time because deleting is an action of the preview.
    screen->AttachedPictureViewClicked(*screen->viewImage());
    screen->picCtrlViewDelBtnClicked(*screen->ctrlimageView());
    EXPECT_FALSE(screen->imageReadyPost());
    EXPECT_FALSE(screen->viewImage());
    // A screen just opened without text can send; here the deletion has made the screen check its
    // content again.
    EXPECT_FALSE(screen->sendButton()->isEnabled()) << "no text and no picture";
}

TEST_F(TMBRebroadcastMsgViewControllerTest, TheKeyboardShrinksTheTextAreaByWhatItGrows) {
    auto screen = open("键盘");
    ASSERT_TRUE(screen);
    driver.clock().advanceSeconds(1);
    driver.settle();
    // 214, 210 and 258 are the layout's values for a keyboard of kStartKeyboardHeight. The text
    // area, the text view and the bar below all give way by the same difference to the real
    // height.
    const CGFloat first = UIKeyboard::kHeight - Screen::kStartKeyboardHeight;
    EXPECT_EQ(screen->viewUpBase()->frame().size.height, 214 - first);
    EXPECT_EQ(screen->textView()->frame().size.height, 210 - first);
    EXPECT_EQ(screen->viewMidBase()->frame().origin.y, 258 - first);

    // Growing by 36 moves the bar up by exactly 36 more, and shrinking back returns it to the
    // earlier place, so repeated changes leave no drift.
    UIKeyboard::shared().setHeight(UIKeyboard::kHeight + 36);  // a candidate bar
    driver.clock().advanceSeconds(1);
    driver.settle();
    EXPECT_EQ(screen->viewMidBase()->frame().origin.y, 258 - first - 36);
    EXPECT_EQ(Screen::lastKeyboardHeight(), UIKeyboard::kHeight + 36);
    UIKeyboard::shared().setHeight(UIKeyboard::kHeight);
    driver.clock().advanceSeconds(1);
    driver.settle();
    EXPECT_EQ(screen->viewMidBase()->frame().origin.y, 258 - first);

    driver.tap(*screen->sendButton());
    driver.clock().advanceSeconds(1);
    ASSERT_TRUE(pumpUntil([&] { return calls->size() == 2; }));
    // The remembered height is static and shared by later screens, so it must be back at its start
    // value once this one is destroyed; the test's reference would prevent that.
    screen.reset();
    driver.settle();
    EXPECT_EQ(Screen::lastKeyboardHeight(), Screen::kStartKeyboardHeight) << "a closed screen sets it back";
}

TEST_F(TMBRebroadcastMsgViewControllerTest, PositionsWithinADegreeOfZeroAreNotSent) {
    // In the second case the longitude is still below one degree and only the latitude is above,
    // so one coordinate beyond a degree is enough for the position to be sent.
    for (const auto& [longitude, latitude, sent] : std::vector<std::tuple<double, double, bool>>{
             {0.5, 0.3, false}, {0.5, 1.2, true}}) {
        auto screen = open("位置");
        ASSERT_TRUE(screen);
        stores::Location location;
        location.longitude = longitude;
        location.latitude = latitude;
        location.horizontalAccuracy = 50;
        screen->locationManagerDidUpdateToLocation(*screen->locationManager(), location, std::nullopt);
        // A larger accuracy value means a less exact position, so 80 metres must not replace 50,
        // and the 9 must not show up.
        location.longitude = 9;
        location.horizontalAccuracy = 80;
        screen->locationManagerDidUpdateToLocation(*screen->locationManager(), location, std::nullopt);
        EXPECT_EQ(screen->myLocation()->longitude, longitude) << "a less accurate update is ignored";
        // Both rounds share the record, so it is emptied to make the wait for two calls count this
        // send only.
        calls->clear();
        tapSend(*screen);
        ASSERT_TRUE(pumpUntil([&] { return calls->size() == 2; }));
        // Posts from both rounds are kept, and the last one belongs to this round.
        const auto post = requestsTo("t/add").back();
        EXPECT_EQ(FormText::find(post, "latitude").has_value(), sent) << latitude;
    }
}

}  // namespace
}  // namespace velora::app
