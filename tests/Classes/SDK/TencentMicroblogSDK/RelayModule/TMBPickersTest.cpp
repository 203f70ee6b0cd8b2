/*
 * Drives the friend and topic pickers that the compose screen opens, from the sectioning rules up
 * to the rows a user taps. The plain tests give lists straight to TMBFriendViewController. The
 * fixture tests prepare cache files or server answers, open a compose screen, tap one of its
 * buttons and then work on the picker it presents. The preparation has to come first, because the
 * compose screen fetches its lists as soon as it opens and merges them into the same cache files.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Classes/SDK/TencentMicroblogSDK/FileStreame.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/NetworkOutage.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/TMBFriendViewController.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/TMBRebroadcastMsgViewController.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/TMBTopicViewController.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/UITableViewFriendCell.h"
#include "platform/foundation/PropertyList.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "support/app/TencentComposeFixture.h"
#include "testserver/TencentAvatars.h"

namespace velora::app {
namespace {

using testserver::TencentAvatars;

// The picture address goes under both head keys, so the result does not depend on which one is
// read.
DictRef person(const std::string& name, const std::string& nick, const std::string& head = "") {
    return Dict::make({{"name", name}, {"nick", nick}, {"head", head}, {"headurl", head}});
}

ArrayRef listOf(std::initializer_list<DictRef> people) {
    auto list = Array::make();
    for (const DictRef& entry : people) list->push(entry);
    return list;
}

TEST(TMBFriendSectionsTest, NicknamesFileUnderTheirUpperCasePinyinInitial) {
    // A Chinese name files under its pinyin initial (zhang gives Z), a Latin letter is raised to
    // upper case, a digit stands for itself and an empty name goes under #. U+200F has the low
    // byte 0x0F, a control code like the 0x00 of U+0100, so it ends under # too.
    const std::pair<std::string, std::string> cases[] = {
        {"张三", "Z"}, {"zoe", "Z"}, {"李四", "L"}, {"9号", "9"}, {"", "#"},
        {"\xC4\x80" "bc", "#"},  // U+0100: a control byte after the low-byte rule
        {"\xE2\x80\x8F" "x", "#"},
    };
    for (const auto& [nick, key] : cases) EXPECT_EQ(TMBFriendViewController::sectionKeyOf(nick), key) << nick;
    // Searching uses one lower-case initial per character, zhang san giving zs, unlike the
    // upper-case section key.
    EXPECT_EQ(TMBFriendViewController::searchInitialsOf("张三"), "zs");
}

TEST(TMBFriendSectionsTest, SectionsAscendWithTheFrequentContactsOnTop) {
    auto picker = std::make_shared<TMBFriendViewController>();
    // With no contacts at all, or with an empty account name, the setters return false.
    EXPECT_FALSE(picker->setFriend(nullptr, Array::make()));
    EXPECT_FALSE(picker->setUserName(""));
    ASSERT_TRUE(picker->setFriend(
        listOf({person("zhangsan", "张三"), person("lisi", "李四"), person("zoe", "zoe"), person("nine", "9号"),
                person("blank", "")}),
        listOf({person("zhangsan", "张三"), person("wangwu", "王五")})));
    // The person known only as a frequent contact, wangwu, gets no W section, while zhangsan, who
    // is in both lists, shows on top and under Z as well. The letter sections therefore come from
    // the mutual list alone.
    std::vector<std::string> keys;
    for (const DictRef& section : picker->arrIndexFriend()) keys.push_back(section->get("index").string());
    EXPECT_EQ(keys, (std::vector<std::string>{"常用联系人", "#", "9", "L", "Z"}));
    const ArrayRef z = picker->arrIndexFriend().back()->get("indexFriend").array();
    ASSERT_EQ(z->size(), 2u);
    EXPECT_EQ(z->get(0)["name"].string(), "zhangsan") << "list order within a section";
    EXPECT_EQ(z->get(1)["name"].string(), "zoe");
    // Five mutual friends plus wangwu make six; zhangsan is not counted twice.
    EXPECT_EQ(picker->arrFriend().size(), 6u) << "frequent contacts not among the mutual ones follow them";
    UITableView table;
    // The index strip has room for one character per section, so the title of the top section is
    // shortened to its first.
    EXPECT_EQ(picker->sectionIndexTitlesForTableView(table), (std::vector<std::string>{"常", "#", "9", "L", "Z"}));

    // A second call replaces the earlier lists, and without frequent contacts their section
    // disappears along with its index title.
    ASSERT_TRUE(picker->setFriend(listOf({person("lisi", "李四")}), Array::make()));
    EXPECT_EQ(picker->sectionIndexTitlesForTableView(table), (std::vector<std::string>{"L"}));
}

// openCompose has to run before shownPicker, which looks for the picker on top of the `compose` it
// stored.
class TMBPickersTest : public testsupport::TencentComposeFixture {
protected:
    std::shared_ptr<TMBRebroadcastMsgViewController> compose;

    void openCompose(const std::string& text) {
        engine->UIBroadCastMsgWithContent(text, nullptr, nullptr, root, {}, {}, {});
        driver.settle();
        auto navigation = std::dynamic_pointer_cast<UINavigationController>(root->presentedViewController());
        ASSERT_TRUE(navigation);
        compose = std::dynamic_pointer_cast<TMBRebroadcastMsgViewController>(navigation->topViewController());
        ASSERT_TRUE(compose);
        // Lets the merges pending at this point finish before a picker is opened. A test that
        // depends on a particular fetched list still waits for it in the cache file itself.
        bool merged = false;
        compose->afterPendingMerges([&] { merged = true; });
        ASSERT_TRUE(pumpUntil([&] { return merged; }));
    }

    template <class Picker>
    std::shared_ptr<Picker> shownPicker() {
        // The second on the driver's clock lets the picker slide in. If nothing was presented, or
        // a picker of another type, the result is null and the caller's ASSERT_TRUE stops the
        // test.
        driver.clock().advanceSeconds(1);
        driver.settle();
        auto navigation = std::dynamic_pointer_cast<UINavigationController>(compose->presentedViewController());
        return navigation ? std::dynamic_pointer_cast<Picker>(navigation->topViewController()) : nullptr;
    }
};

TEST_F(TMBPickersTest, SearchingByInitialsAndChoosingInsertsTheName) {
    const std::string account = engine->name();
    // The contacts come from the cache files and the server answers with empty lists, so no merge
    // can add rows or change their order during the test.
    PropertyList::writeToFile(Value(listOf({person("zhangsan", "张三"), person("lisi", "李四")})),
                              *FileStreame::getMutualFriendPath(account));
    PropertyList::writeToFile(Value(Array::make()), *FileStreame::getIntimateFriendPath(account));
    tencent.answers().setMutualFriends({});
    tencent.answers().setIntimateFriends({});
    openCompose("你好");
    driver.tap(*compose->view()->viewWithTag(TMBRebroadcastMsgViewController::kFriendButtonTag));
    auto picker = shownPicker<TMBFriendViewController>();
    ASSERT_TRUE(picker);
    EXPECT_FALSE(compose->textView()->isFirstResponder());
    EXPECT_EQ(driver.layoutFindings(), "");

    // No initials match in upper case, so the one entry left is the row that offers the typed
    // text.
    driver.typeInto(*picker->searchBar(), "ZS");
    EXPECT_EQ(picker->arrSearchFriend().size(), 1u) << "initials compare case-sensitively";
    // Clears the search and reports the change by hand. typeText names no field, so it relies on
    // the search bar still having the focus from typeInto.
    picker->searchBar()->setText("");
    picker->searchBarTextDidChange(*picker->searchBar(), "");
    driver.typeText("zs");
    // Entry 0 is the typed text and entry 1 is zhangsan; lisi has the initials ls and drops out.
    ASSERT_EQ(picker->arrSearchFriend().size(), 2u);
    EXPECT_EQ(picker->arrSearchFriend()[1]->get("name").string(), "zhangsan");
    EXPECT_EQ(driver.tableText(*picker->tableView()).find("zs") != std::string::npos, true);
    driver.tapRow(*picker->tableView(), NSIndexPath::indexPathForRow(1, 0));
    driver.clock().advanceSeconds(1);
    driver.settle();
    EXPECT_FALSE(compose->presentedViewController());
    // The name goes in at the cursor after the existing text, with @ before it and a space after
    // it that keeps the next insertion apart.
    EXPECT_EQ(compose->textView()->text(), "你好@zhangsan ");

    driver.tap(*compose->view()->viewWithTag(TMBRebroadcastMsgViewController::kFriendButtonTag));
    picker = shownPicker<TMBFriendViewController>();
    ASSERT_TRUE(picker);
    driver.typeInto(*picker->searchBar(), "xy");
    driver.tapRow(*picker->tableView(), NSIndexPath::indexPathForRow(0, 0));
    driver.settle();
    EXPECT_EQ(compose->textView()->text(), "你好@zhangsan @xy ") << "the first row offers the typed text";
}

TEST_F(TMBPickersTest, TopicsFilterByTheTypedTextAndGoInBetweenMarks) {
    tencent.answers().setTopics({"旅行", "旅游", "周末", "周末旅行"});
    openCompose("");
    // Four entries in the account's file mean that the fetch has been merged, so the rows checked
    // below do not depend on timing.
    ASSERT_TRUE(pumpUntil([&] {
        const Value topics = PropertyList::readFromFile(*FileStreame::getTopicPath(engine->name()));
        return topics.isArray() && topics.array()->size() == 4;
    }));
    driver.tap(*compose->view()->viewWithTag(TMBRebroadcastMsgViewController::kTopicButtonTag));
    auto picker = shownPicker<TMBTopicViewController>();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->shownTopics(), (std::vector<std::string>{"旅行", "旅游", "周末", "周末旅行"}));
    EXPECT_EQ(driver.layoutFindings(), "");
    // Any topic holding the text, not only those it begins.
    driver.typeInto(*picker->searchBar(), "旅");
    // The typed text comes first as a topic of its own, then the matches in their stored order; 周末
    // does not hold it and is left out.
    EXPECT_EQ(picker->shownTopics(), (std::vector<std::string>{"旅", "旅行", "旅游", "周末旅行"}));
    // Row 0 is the typed text and row 1 is 旅行, so row 2 chooses 旅游.
    driver.tapRow(*picker->tableView(), NSIndexPath::indexPathForRow(2, 0));
    driver.settle();
    EXPECT_EQ(compose->textView()->text(), "#旅游#");
    // An empty topic list is refused, as the friend picker refuses empty contacts.
    EXPECT_FALSE(TMBTopicViewController().setTopic({}));
}

TEST_F(TMBPickersTest, AvatarsDownloadForVisibleRowsAndAreStoredByTheirName) {
    const std::string account = engine->name();
    const std::string png = TencentAvatars::address(server, "a.png");
    const std::string jpeg = TencentAvatars::address(server, "b");
    // Stands for a picture that cannot be downloaded.
    const std::string missing = server.baseUrl() + "/nothing/here";
    PropertyList::writeToFile(
        Value(listOf({person("a", "阿一", png), person("b", "阿二", jpeg), person("c", "阿三", missing)})),
        *FileStreame::getMutualFriendPath(account));
    // Frequent contacts arriving while the picker opens would change its rows.
    tencent.answers().setMutualFriends({});
    tencent.answers().setIntimateFriends({});
    openCompose("");
    driver.tap(*compose->view()->viewWithTag(TMBRebroadcastMsgViewController::kFriendButtonTag));
    ASSERT_TRUE(shownPicker<TMBFriendViewController>());
    const auto pngPath = *FileStreame::getHeadPath(account, png);
    const auto jpegPath = *FileStreame::getHeadPath(account, jpeg);
    // The downloads finish in no fixed order, so both files are awaited together.
    ASSERT_TRUE(pumpUntil([&] { return std::filesystem::exists(pngPath) && std::filesystem::exists(jpegPath); }));
    driver.settle();
    const auto bytesOf = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The leading bytes are the PNG signature and the JPEG start marker, so each file is still in
    // its own format.
    EXPECT_TRUE(bytesOf(pngPath).starts_with("\x89PNG"));
    EXPECT_TRUE(bytesOf(jpegPath).starts_with("\xFF\xD8"));
    EXPECT_FALSE(std::filesystem::exists(*FileStreame::getHeadPath(account, missing))) << "a failed download stores nothing";
    // The recorder also holds the API calls, so only requests below the avatar path are checked
    // for the size at their end.
    for (const auto& row : server.recorder().requests()) {
        if (row.path.starts_with(TencentAvatars::kPath)) {
            EXPECT_TRUE(row.path.ends_with("/100")) << row.path;
        }
    }
}

TEST_F(TMBPickersTest, OfflineEitherPickerShowsTheNetworkNoteASecondAfterItAppears) {
    openCompose("");
    // The connection drops only after the compose screen is up and its merges are done, so the
    // pickers are the first to meet the outage.
    network->setFlags(0);
    const auto noteOf = [](UIViewController& picker, int tag) {
        return std::dynamic_pointer_cast<UINoteView>(picker.view()->viewWithTag(tag));
    };

    driver.tap(*compose->view()->viewWithTag(TMBRebroadcastMsgViewController::kFriendButtonTag));
    auto friends = shownPicker<TMBFriendViewController>();
    ASSERT_TRUE(friends);
    auto note = noteOf(*friends, TMBFriendViewController::kNoteTag);
    ASSERT_TRUE(note);
    // shownPicker has already let a second pass, so advancing by the whole delay surely goes
    // beyond the moment the note is due.
    driver.advance(TMBFriendViewController::kNoNetworkNoteDelaySeconds);
    EXPECT_FALSE(note->isHidden());
    EXPECT_EQ(note->label()->text(), NetworkOutage::kNote);
    EXPECT_EQ(driver.layoutFindings(), "");
    // The friend picker must be gone before the compose screen can present the topic picker, so
    // its closing gets time to run.
    friends->onButtonBack();
    driver.advance(UINoteView::kFadeSeconds);

    driver.tap(*compose->view()->viewWithTag(TMBRebroadcastMsgViewController::kTopicButtonTag));
    auto topics = shownPicker<TMBTopicViewController>();
    ASSERT_TRUE(topics);
    note = noteOf(*topics, TMBTopicViewController::kNoteTag);
    ASSERT_TRUE(note);
    driver.advance(TMBTopicViewController::kNoNetworkNoteDelaySeconds);
    EXPECT_FALSE(note->isHidden());
    EXPECT_EQ(note->label()->text(), NetworkOutage::kNote);
}

}  // namespace
}  // namespace velora::app
