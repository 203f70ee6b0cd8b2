/*
 * Checks a set of independent helpers: text filters, number and date checks, a digest, section
 * names, sorting in runs, a local text file and alert boxes. Most take text and return text, but
 * sorting reads the run number in GlobalDataManager, the file helpers depend on the data directory
 * in Paths, and the alerts stay visible until dismissed. Tests that touch such shared state have
 * to mind what they leave behind.
 */
#include "Classes/contacts/book/ToolSet.h"

#include <gtest/gtest.h>

#include "Classes/contacts/book/BookContact.h"
#include "Classes/contacts/book/GlobalDataManager.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "support/system/TempDirectory.h"
#include "support/ui/VisibleAlerts.h"

namespace velora::app {
namespace {

TEST(ToolSetTest, TextFilters) {
    EXPECT_EQ(ToolSet::filterPhoneNumber("(010) 1234-5678"), "01012345678");
    EXPECT_EQ(ToolSet::filterPhoneNumber(""), "");
    EXPECT_EQ(ToolSet::filter11PhoneNumber("+8613800138000"), "13800138000");
    EXPECT_EQ(ToolSet::filter11PhoneNumber("13800138000"), "13800138000");
    EXPECT_EQ(ToolSet::filter11PhoneNumber(""), "");
    EXPECT_EQ(ToolSet::timerTo24Str(9), "09");
    EXPECT_EQ(ToolSet::timerTo24Str(10), "10");
    // Both texts hold the same special characters, so their presence alone does not decide the
    // answer.
    EXPECT_FALSE(ToolSet::filterSpecialChar(std::string("*#12")));
    EXPECT_TRUE(ToolSet::filterSpecialChar(std::string("*#123")));
    EXPECT_FALSE(ToolSet::filterSpecialChar(std::nullopt));
    EXPECT_TRUE(ToolSet::hasXinJinChar(std::string("12#")));
    EXPECT_FALSE(ToolSet::hasXinJinChar(std::nullopt));
    EXPECT_EQ(ToolSet::filterNilStr(std::nullopt), "");
    EXPECT_EQ(ToolSet::filterNilStr1(std::string("a\nb\n")), "ab");
}

TEST(ToolSetTest, PureIntegersAreOneIntegerWithBlanksAroundAtMost) {
    // One sign, leading zeros and blanks at either end are accepted, but a blank between digits is
    // not.
    for (const char* yes : {"12", " -7 ", "+3", "007"}) EXPECT_TRUE(ToolSet::isPureInt(yes)) << yes;
    for (const char* no : {"", " ", "-", "1.5", "12a", "1 2"}) EXPECT_FALSE(ToolSet::isPureInt(no)) << no;
}

TEST(ToolSetTest, DatesInChinese) {
    // Month and day lose their leading zero while the hour keeps it, and two spaces separate date
    // and time.
    EXPECT_EQ(ToolSet::convertStrToCnDateStr("2013-02-05 08:30:00"), "2月5日  08:30");
    EXPECT_EQ(ToolSet::convertStrToCnDateStr(""), "");
    // A date without a time cannot be read and gives no value, unlike the empty text, which comes
    // back empty.
    EXPECT_EQ(ToolSet::convertStrToCnDateStr("2013-02-05"), std::nullopt);
    EXPECT_EQ(ToolSet::convertLocalDateToCnDateStr(std::nullopt), "");
}

TEST(ToolSetTest, Md5IsLowerCaseHex) {
    EXPECT_EQ(ToolSet::strToMd5("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(ToolSetTest, SectionNamesAreUpperCaseInitials) {
    EXPECT_EQ(ToolSet::sectionNameNow("张三"), "Z");
    // This is the plain initial, not the surname reading: ContactSections files 曾 under Z.
    EXPECT_EQ(ToolSet::sectionNameNow("曾"), "C");
    EXPECT_EQ(ToolSet::sectionNameNow("bob"), "B");
    // A digit is its own section name here; in ContactSections it would fall under '#'.
    EXPECT_EQ(ToolSet::sectionNameNow("9"), "9");
    EXPECT_EQ(ToolSet::sectionNameNow(""), "#");
}

TEST(ToolSetTest, SortingSectionsStopsOnceANewerRunHasStarted) {
    auto named = [](const char* first) {
        BookContactRef contact = BookContact::contact();
        contact->setFirstname(first);
        return contact;
    };
    SectionedContacts sections = ContactSections::makeEmpty();
    // Filled directly because ContactSections::add would already put the names in order, leaving
    // nothing for the sort to show.
    sections[1] = {named("Bz"), named("Ba")};
    float run = GlobalDataManager::Global_threadCount();
    // A sort goes ahead only while the run number passed in equals the shared count. With run + 1
    // it does not, so Bz stays first.
    ToolSet::sortSection(sections, run + 1);
    EXPECT_EQ(sections[1][0]->contactName(), "Bz");
    ToolSet::sortSection(sections, run);
    EXPECT_EQ(sections[1][0]->contactName(), "Ba");
}

TEST(ToolSetTest, TheLocalFileIsWrittenWholeAndReadBack) {
    testsupport::TempDirectory folder;
    Paths::setDataDirectory(folder.path().string());
    ToolSet::writeStrToLocalFile(std::nullopt, std::string("摘要 1"));
    EXPECT_EQ(ToolSet::loadStrFromLocalFile(std::nullopt), "摘要 1");
    // Writing no text leaves the earlier content in place.
    ToolSet::writeStrToLocalFile(std::nullopt, std::nullopt);
    EXPECT_EQ(ToolSet::loadStrFromLocalFile(std::nullopt), "摘要 1");
    EXPECT_EQ(ToolSet::loadStrFromLocalFile(folder / "missing"), std::nullopt);
    // The call must leave an existing folder behind, not merely name one.
    EXPECT_TRUE(std::filesystem::is_directory(ToolSet::saveFileToDocumentsStr()));
    EXPECT_EQ(ToolSet::saveFileToDocumentsStr(), Paths::documentsDirectory() + "/icons");
    Paths::setDataDirectory("");
}

TEST(ToolSetTest, AlertsCarryTheirButtonsAndTag) {
    ToolSet::showMsg({}, "提示", "m", 7);
    ToolSet::showMsgConfirm({}, "提示", "m", 8);
    ToolSet::showMsgWithBtn({}, "t", 9);
    auto alerts = UIAlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 3u);
    EXPECT_EQ(alerts[0]->tag(), 7);
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(alerts[0]->cancelButtonIndex()), "取消");
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(alerts[0]->firstOtherButtonIndex()), "确定");
    EXPECT_EQ(alerts[1]->numberOfButtons(), 1);
    // The single button is not a cancel button, so code handling the answer cannot look for it
    // under the cancel index.
    EXPECT_EQ(alerts[1]->cancelButtonIndex(), UIAlertView::kNoButton);
    EXPECT_EQ(alerts[2]->message(), "");
    EXPECT_EQ(alerts[2]->buttonTitleAtIndex(0), "暂时不需要");
    EXPECT_EQ(alerts[2]->buttonTitleAtIndex(1), "上传联系人");
    EXPECT_EQ(alerts[2]->buttonTitleAtIndex(2), "同步联系人");
    // Visible alerts outlive the test, and leftovers would upset the count in another one.
    testsupport::dismissVisibleAlerts();
}

}  // namespace
}  // namespace velora::app
