/*
 * Checks how the reply of a sync is taken apart. Counters such as add:1 say how much to expect,
 * records with a vCard follow the INFO section, deletions stand in a block opened by a Delete:
 * line, and a MAP section yields separate entries. The helpers build a reply, run the parser on it
 * and reduce each record to its type and two ids, so that whole lists can be compared.
 */
#include "Classes/contacts/book/SyncInfo.h"

#include <gtest/gtest.h>

namespace velora::app {
namespace {

const std::string kVCard = "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=UTF-8:;Li;;Si;;;\nEND:VCARD\n";

// Nothing is inserted between the pieces, so counters and records must bring their own line ends.
std::string reply(const std::string& counters, const std::string& records) {
    return "BEGIN:AUTH\n{\"result\":1}\nEND:AUTH\nBEGIN:INFO\nresult:1\n" + counters + "END:INFO\n" + records;
}

// (type, local id, source id) of each record.
std::vector<std::tuple<int, int, int>> summary(const std::vector<SyncInfoRef>& records) {
    std::vector<std::tuple<int, int, int>> rows;
    for (const auto& record : records) rows.emplace_back(record->type, record->localID, record->sourseID);
    return rows;
}

std::vector<std::tuple<int, int, int>> parsed(const std::string& text, std::vector<SyncInfoRef>* map = nullptr) {
    std::vector<SyncInfoRef> mapEntries;
    std::vector<SyncInfoRef> records;
    SyncInfo::parseReply(text, mapEntries, records);
    if (map) *map = mapEntries;
    return summary(records);
}

using Rows = std::vector<std::tuple<int, int, int>>;

TEST(SyncInfoTest, RecordsFollowTheInfoSectionAsTheCountersSay) {
    // A record's head line reads type, local id, source id: R:5:12 replaces local 5 with source
    // 12.
    std::string text = reply("add:1\nreplace:1\ndelete:2\n",
                             "A:0:11\n" + kVCard + "R:5:12\n" + kVCard + "Delete:\nD:6:13\nD:7:0\n");
    EXPECT_EQ(parsed(text), (Rows{{SyncInfo::kAdd, 0, 11}, {SyncInfo::kReplace, 5, 12}, {SyncInfo::kDelete, 6, 13},
                                  {SyncInfo::kDelete, 7, 0}}));
    std::vector<SyncInfoRef> map;
    std::vector<SyncInfoRef> records;
    SyncInfo::parseReply(text, map, records);
    // Ten characters are cut off, END:VCARD and its line end. The stored text therefore keeps the
    // head line but stops short of the closing line.
    EXPECT_EQ(records[0]->vcard, "A:0:11\n" + kVCard.substr(0, kVCard.size() - 10));
    EXPECT_EQ(records[2]->vcard, std::nullopt);
}

TEST(SyncInfoTest, MalformedReplies) {
    struct Case {
        const char* name;
        std::string text;
        Rows records;
    };
    // The counters act as an upper limit: a huge count with one record yields one record, while a
    // sum of zero yields none whatever follows. Two counters of 2147483647 add up to 4294967294,
    // which a signed 32-bit sum would turn into -2. The case with add:1 as its last characters
    // shows that a counter is found even after the records.
    const Case cases[] = {
        {"no counters", reply("", "A:0:1\n" + kVCard), {}},
        {"counters summing to zero", reply("add:0\ndelete:0\n", "A:0:1\n" + kVCard), {}},
        {"no END:INFO", "add:1\nA:0:1\n" + kVCard, {}},
        {"a counter without a line end runs to the end",
         "BEGIN:INFO\nEND:INFO\nA:0:4\n" + kVCard + "add:1", {{SyncInfo::kAdd, 0, 4}}},
        {"a counter beyond the records", reply("add:2147483647\n", "A:0:1\n" + kVCard), {{SyncInfo::kAdd, 0, 1}}},
        {"counters that would overflow a 32-bit sum", reply("add:2147483647\nreplace:2147483647\n", "R:3:1\n" + kVCard),
         {{SyncInfo::kReplace, 3, 1}}},
        {"the Delete: line opens the block and names nothing",
         reply("delete:1\n", "Delete:12\nD:12:0\n"), {{SyncInfo::kDelete, 12, 0}}},
        {"a delete line in lower case is dropped", reply("delete:2\n", "Delete:\nd:12:0\nD:13:0\n"),
         {{SyncInfo::kDelete, 13, 0}}},
        {"deletes counted but no block", reply("delete:1\n", "D:12:0\n"), {}},
        {"a record without BEGIN:VCARD is dropped", reply("add:2\n", "A:0:1\nN:x\nEND:VCARD\nA:0:2\n" + kVCard),
         {{SyncInfo::kAdd, 0, 2}}},
        {"a truncated vCard is still a record", reply("add:1\n", "A:0:9\nBEGIN:VCARD\nN;CHARSET=UTF-8:;L"),
         {{SyncInfo::kAdd, 0, 9}}},
        {"other first letters are dropped", reply("replace:1\n", "X:1:2\n" + kVCard), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(parsed(c.text), c.records) << c.name;
}

TEST(SyncInfoTest, MapEntriesComeFromTheMapSectionAndTakeEitherCase) {
    std::vector<SyncInfoRef> map;
    // The lines of the MAP section that do not start with S or s are passed over, and without
    // counters the rest of the reply gives no records.
    Rows records = parsed("BEGIN:MAP\ns:5:7\nS:6:8\nA:1:1\n\nEND:MAP\n" + reply("", ""), &map);
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(summary(map), (Rows{{SyncInfo::kMap, 5, 7}, {SyncInfo::kMap, 6, 8}}));
}

TEST(SyncInfoTest, OneRecordText) {
    // The flag decides which letters are accepted: S is refused without it and D is refused with
    // it.
    EXPECT_EQ(SyncInfo::fromRecordText("S:5:7", false), nullptr);
    EXPECT_EQ(SyncInfo::fromRecordText("D:5:7", true), nullptr);
    EXPECT_EQ(SyncInfo::fromRecordText("", false), nullptr);
    // Missing ids are read as 0 and do not make the record unreadable.
    auto bare = SyncInfo::fromRecordText("D", false);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->localID, 0);
    EXPECT_EQ(bare->sourseID, 0);
    SyncInfo made(3, 4, std::nullopt, SyncInfo::kDelete);
    EXPECT_EQ(made.localID, 3);
    EXPECT_EQ(made.type, SyncInfo::kDelete);
}

}  // namespace
}  // namespace velora::app
