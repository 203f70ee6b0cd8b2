/*
 * Runs the cloud contact list against a test contact service and follows a contact from the JSON
 * reply to the grouped table, the detail view, the text-message address and the deletion. A test
 * sets the service's reply or book first, because the screen loads its list while it opens. It
 * then taps rows and buttons through the driver and reads the outcome from the screen's section
 * arrays, the visible alerts, the opened URLs and the service's book.
 */
#include "Classes/contacts/CloudContactsViewController.h"

#include <gtest/gtest.h>

#include "Classes/contacts/PersonView.h"
#include "Classes/session/core/AppContextManagement.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/URLOpener.h"
#include "support/contacts/ContactsScreenFixture.h"
#include "support/ui/VisibleAlerts.h"

namespace velora::app {
namespace {

using testserver::ContactSyncService;

// A contact of the query's JSON list; absent parts stay out.
std::string contactJson(const std::string& id, const std::optional<std::string>& name, const std::string& more = {}) {
    // The id and name go in unescaped, so callers pass text that is already valid inside a JSON
    // string, and `more` has to begin with its own comma.
    std::string json = R"({"contactId":")" + id + "\"";
    // An absent name drops the key, while an empty one gives "name":"". The grouping test needs
    // both, since the first is shown as 未知联系人 and the second as an empty text.
    if (name) json += R"(,"name":")" + *name + "\"";
    return json + more + "}";
}

// The texts of the labels below `view`, depth first.
std::vector<std::string> labelsIn(const UIView& view) {
    std::vector<std::string> texts;
    for (const auto& child : view.subviews()) {
        if (const auto label = std::dynamic_pointer_cast<UILabel>(child)) texts.push_back(label->text());
        // The returned vector lives until the loop ends, so its strings can be moved out.
        for (std::string& inner : labelsIn(*child)) texts.push_back(std::move(inner));
    }
    return texts;
}

std::string listJson(const std::vector<std::string>& contacts) {
    std::string json = R"({"contactList":[)";
    // The comma goes before every entry but the first, so an empty list still gives valid JSON.
    for (std::size_t i = 0; i < contacts.size(); ++i) json += (i ? "," : "") + contacts[i];
    return json + "]}";
}

class CloudContactsViewControllerTest : public testsupport::ContactsScreenFixture {
protected:
    std::shared_ptr<CloudContactsViewController> screen;
    std::shared_ptr<URLOpener> opener = std::make_shared<URLOpener>();

    void SetUp() override {
        ContactsScreenFixture::SetUp();
        UIApplication::sharedApplication().setURLOpener(opener);
    }
    void TearDown() override {
        UIApplication::sharedApplication().setURLOpener(nullptr);
        // The fixture's own reference to the screen is dropped before the base class takes its
        // parts down.
        screen.reset();
        ContactsScreenFixture::TearDown();
    }

    void open() {
        screen = std::make_shared<CloudContactsViewController>();
        show(screen);
        // The back button is enabled once loading has ended, whether the reply was usable or not,
        // so failing replies can be tested through here too. A failed ASSERT leaves this helper
        // and not the calling test.
        ASSERT_TRUE(pump([&] { return screen->popBtn()->isEnabled(); }));
        driver.advance(1);
    }
    // Each section as "letter: name, name".
    std::vector<std::string> sections() {
        std::vector<std::string> shown;
        for (std::size_t s = 0; s < screen->sectionArray().size(); ++s) {
            // Titles and sections are parallel arrays. An emptied section reads "A:" with no space
            // after it, while a contact with an empty name still adds one space.
            std::string line = screen->titleArr()[s] + ":";
            for (const auto& contact : screen->sectionArray()[s]) line += " " + CloudContactsViewController::displayName(*contact);
            shown.push_back(line);
        }
        return shown;
    }
    std::shared_ptr<PersonView> select(int row, int section) {
        // The index path is written row first, then section.
        driver.tapRow(*screen->table(), {row, section});
        return screen->person();
    }
};

TEST_F(CloudContactsViewControllerTest, GroupsByTheInitialOfTheFirstUnit) {
    // Contacts keep the reply's order within a letter, and letters without contacts have no
    // section. Case is ignored and the full-width a counts as A. 曾 is filed under C, by its
    // reading ceng. The digit, the punctuation mark, U+9FA6, the emoji and the empty name go under
    // "#", which comes last. Without a name, the family and given names are joined, so 王 and 小明
    // show as 王小明.
    service->replySwitches().setQueryJson(listJson({
        contactJson("1", "张三"), contactJson("2", "李四"), contactJson("3", "曾"), contactJson("4", "Anna"),
        contactJson("5", "anna"), contactJson("6", "9lives"), contactJson("7", "!x"), contactJson("8", "\uFF41"),
        contactJson("9", "\u9FA6"), contactJson("10", "\U0001F600"), contactJson("11", ""), contactJson("12", std::nullopt),
        contactJson("13", std::nullopt, R"(,"familyName":"王")"), contactJson("14", std::nullopt, R"(,"givenName":"Bo")"),
        contactJson("15", std::string(1000, 'q') + "\\u0007"),
        contactJson("16", std::nullopt, R"(,"familyName":"王","givenName":"小明")"),
    }));
    open();
    EXPECT_EQ(sections(), (std::vector<std::string>{"A: Anna anna \uFF41", "B: Bo", "C: 曾", "L: 李四",
                                                    "Q: " + std::string(1000, 'q') + "\a", "W: 未知联系人 王 王小明", "Z: 张三",
                                                    "#: 9lives !x \u9FA6 \U0001F600 "}));
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
}

TEST_F(CloudContactsViewControllerTest, TheIndexJumpsToTheTappedLetter) {
    std::vector<std::string> contacts;
    // Six rows for each of ten letters leave twelve rows below the H section, so the table can
    // scroll far enough to bring H to the top.
    for (char letter : std::string("ABCDEFGHIJ"))
        for (int i = 0; i < 6; ++i) contacts.push_back(contactJson(std::string(1, letter) + std::to_string(i), std::string(1, letter) + "name" + std::to_string(i)));
    service->replySwitches().setQueryJson(listJson(contacts));
    open();
    // The jumps go down, up and down again, so both scroll directions are covered.
    for (const char* letter : {"H", "C", "E"}) {
        driver.tapSectionIndexTitle(*screen->table(), letter);
        driver.advance(1);
        const auto visible = screen->table()->indexPathsForVisibleRows();
        ASSERT_FALSE(visible.empty());
        EXPECT_EQ(screen->titleArr().at(static_cast<std::size_t>(visible.front().section())), letter);
    }
}

TEST_F(CloudContactsViewControllerTest, AReplyThatIsNotTheListFailsAndTheBackButtonWorks) {
    // The three bodies are valid JSON without the list's key, text that is not JSON, and the right
    // key holding a string in place of an array.
    for (const char* json : {R"({"contacts":[]})", "not json", R"({"contactList":"x"})"}) {
        SCOPED_TRACE(json);
        service->replySwitches().setQueryJson(std::string(json));
        open();
        EXPECT_EQ(alertTexts(), "提示|获取云端联系人失败!\n");
        EXPECT_TRUE(screen->sectionArray().empty());
        EXPECT_TRUE(UIApplication::sharedApplication().windows().front()->isUserInteractionEnabled());
        // The alert has to go before the next pass, which would otherwise read it together with
        // its own.
        testsupport::dismissVisibleAlerts();
    }
}

// The detail's frames: phone box height, e-mail box top and height, the
// instant-messaging row and the delete button's top.
TEST_F(CloudContactsViewControllerTest, PersonViewStacksItsRows) {
    struct Case {
        int phones;
        int mails;
        bool messaging;
    };
    const char* kPhoneKeys[] = {"mobile", "workTel", "homeTel", "otherTel"};
    for (const Case& c : {Case{0, 0, false}, Case{1, 1, false}, Case{4, 2, false}, Case{0, 2, true}, Case{1, 0, true},
                          Case{4, 2, true}}) {
        SCOPED_TRACE(::testing::Message() << c.phones << " phones " << c.mails << " mails " << c.messaging);
        auto dict = Dict::make({{"contactId", "1"}, {"name", "张三"}});
        // Each phone goes under its own key, so four phones use all four keys with one entry each.
        for (int p = 0; p < c.phones; ++p) dict->set(kPhoneKeys[p], Value(Array::make({std::to_string(p) + "0"})));
        if (c.mails) {
            // Both addresses are stored under homeMail, by cutting a list of three down to the
            // wanted count.
            auto mails = Array::make({"a@x.cn", "b@x.cn", "c@x.cn"});
            while (static_cast<int>(mails->size()) > c.mails) mails->removeAt(mails->size() - 1);
            dict->set("homeMail", Value(mails));
        }
        if (c.messaging) dict->set("homeFax", Value(Array::make({"88"})));
        auto person = PersonView::create(CloudContactsViewController::kPersonFrame);
        person->getModel(BasicModel::initFromDictionary<ContactModel>(dict), {});
        // A phone row is 42 high and a mail row 56. With 4 phones and 2 mails, n is 168 and m is
        // 112: the phone box spans 140 to 308, the mail box 318 to 430, and the delete button
        // starts at 496. That top is the same with or without the messaging row, whose 56 points
        // stay reserved.
        const CGFloat n = 42 * c.phones;
        const CGFloat m = 56 * c.mails;
        const auto deleteButton = person->viewWithTag(PersonView::kDeleteTag);
        ASSERT_TRUE(deleteButton);
        EXPECT_EQ(deleteButton->frame(), (CGRect{{16, 216 + n + m}, {288, 47}}));
        std::vector<CGRect> boxes;
        for (const auto& view : person->subviews())
            if (view != person->hView() && view != deleteButton) boxes.push_back(view->frame());
        // A box without rows is still there with height 0, and the comparison also fixes the order
        // in which the boxes were added.
        std::vector<CGRect> expected{{{16, 140}, {288, n}}, {{16, 150 + n}, {288, m}}};
        if (c.messaging) expected.push_back({{16, 150 + n + m}, {288, 56}});
        EXPECT_EQ(boxes, expected);
        EXPECT_EQ(person->viewWithTag(401) != nullptr, c.messaging);
        // Phone buttons are tagged from 201 and mail buttons from 301, so the tag of the last row
        // has to exist and the one after it must not.
        EXPECT_EQ(person->viewWithTag(200 + c.phones) != nullptr, c.phones > 0);
        EXPECT_EQ(person->viewWithTag(201 + c.phones), nullptr);
        EXPECT_EQ(person->viewWithTag(300 + c.mails) != nullptr, c.mails > 0);
        EXPECT_EQ(person->viewWithTag(301 + c.mails), nullptr);
        // Each mail row gives two labels, the address and its kind. The kind follows the row's
        // position: the second address reads 工作邮件 although it also came from homeMail.
        const std::vector<std::string> mailRows{"a@x.cn", "家庭邮件", "b@x.cn", "工作邮件"};
        if (c.mails) {
            EXPECT_EQ(labelsIn(*person->viewWithTag(301)->superview()),
                      std::vector<std::string>(mailRows.begin(), mailRows.begin() + 2 * c.mails));
        }
    }
}

TEST_F(CloudContactsViewControllerTest, EachButtonTextsItsEntryThroughAnEscapedSmsAddress) {
    service->replySwitches().setQueryJson(listJson({contactJson(
        "1", "张三",
        R"(,"mobile":["+86 138"],"workTel":["010/1"],"homeTel":["2?x=1"],"otherTel":["3#"],)"
        R"("homeMail":["a@b.cn","c d@e.cn","x@y"],"homeFax":["12345"])")}));
    open();
    auto person = select(0, 0);
    ASSERT_TRUE(person);
    for (int tag : {201, 202, 203, 204, 301, 302, 401}) driver.tap(*person->viewWithTag(tag));
    std::vector<std::string> opened;
    for (const Url& url : opener->openedURLs()) opened.push_back(url.absoluteString());
    // The plus sign stays, while the space, slash, question mark, equals sign, hash and at sign
    // are escaped. Left as it is, a "?" or "#" would start a query or fragment and cut the
    // recipient short. Mail and fax entries use the sms scheme too.
    EXPECT_EQ(opened, (std::vector<std::string>{"sms://+86%20138", "sms://010%2F1", "sms://2%3Fx%3D1", "sms://3%23",
                                                "sms://a%40b.cn", "sms://c%20d%40e.cn", "sms://12345"}));
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
}

TEST_F(CloudContactsViewControllerTest, DeletingAsksFirstAndLeavesTheEmptiedSection) {
    // The list comes from the service's real book here and not from a fixed reply, so that a
    // deletion can be seen in its count.
    service->replaceBook({"BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8:;Anna;;;;;\r\nTEL;CELL:1\r\nEND:VCARD\n",
                          "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8:;Bob;;;;;\r\nTEL;CELL:2\r\nEND:VCARD\n",
                          "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8:;Bert;;;;;\r\nTEL;CELL:3\r\nEND:VCARD\n"});
    open();
    EXPECT_EQ(sections(), (std::vector<std::string>{"A: Anna", "B: Bob Bert"}));

    auto person = select(0, 0);
    driver.tap(*person->viewWithTag(PersonView::kDeleteTag));
    EXPECT_EQ(alertTexts(), "提示|确定删除此联系人?\n");
    driver.pressAlertButton("取消");
    driver.advance(1);
    // Cancelling keeps the same detail object open and all three cards in the book.
    EXPECT_EQ(screen->person(), person);
    EXPECT_EQ(service->book().count(), 3u);

    driver.tap(*person->viewWithTag(PersonView::kDeleteTag));
    driver.pressAlertButton("确定");
    ASSERT_TRUE(pump([&] { return !screen->person(); }));
    driver.advance(1);
    // The emptied section keeps its title and its place, so the B section is still section 1 when
    // the next row is tapped.
    EXPECT_EQ(sections(), (std::vector<std::string>{"A:", "B: Bob Bert"}));
    EXPECT_EQ(screen->table()->numberOfSections(), 2);
    EXPECT_EQ(service->book().count(), 2u);
    EXPECT_TRUE(session.deleteSuccess());
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());

    person = select(1, 1);
    EXPECT_EQ(CloudContactsViewController::displayName(*person->contact()), "Bert");
    driver.tap(*person->viewWithTag(PersonView::kDeleteTag));
    driver.pressAlertButton("确定");
    ASSERT_TRUE(pump([&] { return !screen->person(); }));
    EXPECT_EQ(sections(), (std::vector<std::string>{"A:", "B: Bob"}));
}

TEST_F(CloudContactsViewControllerTest, AnIdWithQuotesIsSentAsOneJsonTextAndAFailedDeleteSaysSo) {
    // After JSON parsing the id is 7"],["8, which would close the array and open another if it
    // were put into the request as it stands.
    service->replySwitches().setQueryJson(listJson({contactJson(R"(7\"],[\"8)", "Quoted")}));
    open();
    auto person = select(0, 0);
    driver.tap(*person->viewWithTag(PersonView::kDeleteTag));
    driver.pressAlertButton("确定");
    ASSERT_TRUE(pump([&] { return alertTexts() == "提示|删除失败\n"; }));
    // After a failed delete the detail stays open and the book keeps its full count.
    EXPECT_EQ(screen->person(), person);
    EXPECT_FALSE(session.deleteSuccess());
    EXPECT_EQ(service->book().count(), ContactSyncService::webContacts().size());
    const auto requests = stepOneRequests();
    ASSERT_FALSE(requests.empty());
    // The quotes have to arrive escaped, so that the id remains a single array element.
    EXPECT_NE(requests.back().body.find(R"(["7\"],[\"8"])"), std::string::npos) << requests.back().body;
    EXPECT_TRUE(UIApplication::sharedApplication().windows().front()->isUserInteractionEnabled());
}

}  // namespace
}  // namespace velora::app
