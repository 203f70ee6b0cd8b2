/*
 * Checks how the contact book brings a cloud copy and a device copy of the same contacts together.
 * Upload changes the cloud to match the device, download answers the records that change the
 * device to match the cloud, and merge does both. Each call takes a device ID and that device's
 * full list of local IDs and vCards. The results carry counters, and for download and merge also
 * the records the device has to apply. The last test covers the sessions and remembered replies
 * that the book keeps besides the contacts.
 */
#include "testserver/ContactBook.h"

#include <gtest/gtest.h>

#include "testserver/ContactVCardFields.h"

namespace velora::testserver {
namespace {

// The given name is the fourth part of N, after three semicolons. Lines passed in extra must end
// with a newline, because END:VCARD follows directly.
std::string vcard(const std::string& given, const std::string& extra = "") {
    return "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=UTF-8:;;;" + given + ";;;\n" + extra + "END:VCARD\n";
}

std::vector<std::string> givenNames(const ContactBook& book) {
    std::vector<std::string> names;
    for (const auto& contact : book.contacts()) names.push_back(ContactVCardFields(contact.vcard).givenName());
    return names;
}

using Names = std::vector<std::string>;

TEST(ContactBookTest, UploadMakesTheCloudBookEqualToTheDeviceBookAndARerunChangesNothing) {
    ContactBook book({vcard("Web"), vcard("Same")});
    // Web is missing on the device and is removed, Ann is new and is added, and Same is left alone
    // and keeps its place ahead of Ann.
    auto first = book.upload("D1", {{1, vcard("Ann")}, {2, vcard("Same")}});
    EXPECT_EQ(givenNames(book), (Names{"Same", "Ann"}));
    EXPECT_EQ(first.counters.add, 1);
    EXPECT_EQ(first.counters.remove, 1);
    EXPECT_EQ(first.counters.replace, 0);
    // Record 1 is still Ann but now has a number, so the cloud contact is replaced rather than
    // removed and added again.
    auto second = book.upload("D1", {{1, vcard("Ann", "TEL;CELL:1\n")}, {2, vcard("Same")}});
    EXPECT_EQ(book.count(), 2u);
    EXPECT_EQ(second.counters.replace, 1);
    EXPECT_EQ(second.counters.add + second.counters.remove, 0);
}

TEST(ContactBookTest, DownloadAnswersTheRecordsThatMakeTheDeviceEqualToTheCloud) {
    ContactBook book({vcard("Kept"), vcard("Changed")});
    // Both sides agree, so there is nothing for the device to apply.
    EXPECT_EQ(book.download("D1", {{1, vcard("Kept")}, {2, vcard("Changed")}}).records, "");
    const std::int64_t changed = book.contacts()[1].sourceID;
    // From here the cloud differs from the device in one changed contact and one new contact,
    // while the device's record 3 is unknown to the cloud.
    book.put(changed, vcard("Changed", "TEL;CELL:2\n"));
    const std::int64_t missing = book.add(vcard("Missing"));

    auto outcome = book.download("D1", {{1, vcard("Kept")}, {2, vcard("Changed")}, {3, vcard("Extra")}});
    EXPECT_EQ(outcome.counters.add, 1);
    EXPECT_EQ(outcome.counters.replace, 1);
    EXPECT_EQ(outcome.counters.remove, 1);
    // A record line holds the letter, the device's ID and the cloud's ID. An added contact has no
    // device ID yet and gets 0; a deleted one has no cloud ID and gets 0 there, below a separate
    // Delete: line without a vCard.
    EXPECT_EQ(outcome.records, "R:2:" + std::to_string(changed) + "\n" + vcard("Changed", "TEL;CELL:2\n") + "A:0:" +
                                   std::to_string(missing) + "\n" + vcard("Missing") + "Delete:\nD:3:0\n");
    // The map pairs device IDs with cloud IDs. The missing contact is absent because the device
    // has not given it an ID.
    EXPECT_EQ(outcome.map, (std::vector<std::pair<std::int64_t, std::int64_t>>{{1, 1}, {2, changed}}));
    EXPECT_EQ(book.count(), 3u);
}

TEST(ContactBookTest, DownloadReplacesWhatDiffersGroupsIncludedAndEndsRecordsAsTheClientCutsThem) {
    // This card has CRLF line ends, no VERSION line and a group. The group alone is enough for a
    // replacement: once the device card has it too, the remaining differences count for nothing.
    ContactBook book({"BEGIN:VCARD\r\nN;CHARSET=UTF-8:;;;Web;;;\r\nX-GID:Family\r\nEND:VCARD\r\n"});
    auto outcome = book.download("D1", {{4, vcard("Web")}});
    EXPECT_EQ(outcome.counters.replace, 1);
    EXPECT_EQ(outcome.records.rfind("R:4:1\n", 0), 0u);
    EXPECT_EQ(outcome.records.substr(outcome.records.size() - 10), "END:VCARD\n");
    auto again = book.download("D1", {{4, vcard("Web", "X-GID:Family\n")}});
    EXPECT_EQ(again.records, "");
}

TEST(ContactBookTest, MergeIsAUnionBothWaysAndASecondMergeChangesNothing) {
    ContactBook book({vcard("Both"), vcard("CloudOnly")});
    auto first = book.merge("D1", {{1, vcard("Both")}, {2, vcard("DeviceOnly")}});
    // Counts what the device has to add. DeviceOnly, added to the cloud in the same merge, is not
    // included.
    EXPECT_EQ(first.counters.add, 1);
    EXPECT_EQ(first.records, "A:0:2\n" + vcard("CloudOnly"));
    EXPECT_EQ(givenNames(book), (Names{"Both", "CloudOnly", "DeviceOnly"}));
    // The device took the added contact as its record 3.
    auto second = book.merge("D1", {{1, vcard("Both")}, {2, vcard("DeviceOnly")}, {3, vcard("CloudOnly")}});
    EXPECT_EQ(second.records, "");
    EXPECT_EQ(second.counters.add + second.counters.replace + second.counters.remove, 0);
    EXPECT_EQ(book.count(), 3u);
}

TEST(ContactBookTest, MergeTakesTheCloudsChangeOnlyWhenTheDeviceDidNotChange) {
    ContactBook book({vcard("Ann")});
    // This merge leaves both sides equal and serves as the common state against which later
    // changes are judged.
    book.merge("D1", {{1, vcard("Ann")}});
    book.put(1, vcard("Ann", "TEL;CELL:9\n"));
    auto cloudChanged = book.merge("D1", {{1, vcard("Ann")}});
    EXPECT_EQ(cloudChanged.counters.replace, 1);
    EXPECT_EQ(cloudChanged.records, "R:1:1\n" + vcard("Ann", "TEL;CELL:9\n"));

    // Now both sides have changed since the last merge. The device's card wins, so it overwrites
    // the cloud's note and no record is sent back.
    book.put(1, vcard("Ann", "NOTE:cloud\n"));
    auto bothChanged = book.merge("D1", {{1, vcard("Ann", "NOTE:device\n")}});
    EXPECT_EQ(bothChanged.records, "");
    EXPECT_EQ(book.contacts()[0].vcard, vcard("Ann", "NOTE:device\n"));
    EXPECT_EQ(book.count(), 1u);
}

TEST(ContactBookTest, SessionsServeOneStepOfTheSameTextAndAction) {
    ContactBook book;
    // A session is tied to the text and the action it was opened with. Each mismatch below is
    // tried on a fresh session, so that one refusal cannot influence the next check.
    auto session = book.openSession("token", "uploadKarsto");
    EXPECT_EQ(session.uuid.size(), 32u);
    EXPECT_FALSE(book.takeSession(session.uuid, "token", "downloadKarsto"));
    auto again = book.openSession("token", "uploadKarsto");
    EXPECT_FALSE(book.takeSession(again.uuid, "other", "uploadKarsto"));
    auto third = book.openSession("token", "uploadKarsto");
    EXPECT_TRUE(book.takeSession(third.uuid, "token", "uploadKarsto"));
    // A successful take uses the session up.
    EXPECT_FALSE(book.takeSession(third.uuid, "token", "uploadKarsto"));
    auto expiring = book.openSession("token", "syncKarsto");
    book.expireSessions();
    EXPECT_FALSE(book.takeSession(expiring.uuid, "token", "syncKarsto"));
    book.rememberReply("u", "d", "reply");
    // The reply is found under both keys together; changing the second gives no reply.
    EXPECT_EQ(book.appliedReply("u", "d"), "reply");
    EXPECT_EQ(book.appliedReply("u", "other"), std::nullopt);
}

}  // namespace
}  // namespace velora::testserver
