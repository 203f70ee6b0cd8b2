// The message pager against the loopback service's records, over real
// sockets, with the manual clock pacing its detail requests.
#include "Classes/messages/MessageRequest.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <thread>

#include "CloudClient/int/business/IMessage.h"
#include "Classes/messages/MessageFiles.h"
#include "Classes/session/core/AppContextManagement.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "support/cloud/ClientLoopbackFixture.h"
#include "support/system/ForkedChild.h"
#include "support/transport/QuietNetwork.h"
#include "testserver/MessageSeeds.h"
#include "testserver/MmsPduWriter.h"
#include "testserver/XmlRequest.h"

using namespace velora::app;
using namespace velora::testsupport;

namespace {

constexpr auto kSlice = std::chrono::milliseconds(30);
// Each step waits at most one 30 ms slice of real time, so a run that never ends gives up after
// about 400 * 30 ms = 12 s instead of hanging.
constexpr int kMostSteps = 400;

// The arguments of one delegate call. `messages` without a value, as after a delete or an empty
// list, is not the same as an empty vector.
struct Heard {
    std::optional<std::vector<UniMessageRef>> messages;
    int totalCount;
    int requestType;
    int status;
};

class RecordingMessageDelegate : public MessageRequestDelegate {
public:
    std::vector<Heard> calls;
    void messageResponse(const std::optional<std::vector<UniMessageRef>>& messages, int totalCount, int requestType,
                         int status) override {
        calls.push_back({messages, totalCount, requestType, status});
    }
};

// Counts the replies that have come back to the client. Compared with the requests the service
// received, this tells whether a reply is still awaited.
class ReplyCounter : public ICloudProtocolUI {
public:
    int replies = 0;
    void handleResponse(const DictRef&, int, int) override { ++replies; }
};

class MessageRequestTest : public ClientLoopbackFixture {
protected:
    static constexpr int kTypes[] = {IMessage::CloudRequestAddMsg, IMessage::CloudRequestDelCatalogMsg,
                                     IMessage::CloudRequestGetUniMsgByID, IMessage::CloudRequestGetUniMsg};

    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<ReplyCounter> counter = std::make_shared<ReplyCounter>();
    std::shared_ptr<RecordingMessageDelegate> delegate = std::make_shared<RecordingMessageDelegate>();
    std::unique_ptr<MessageRequest> pager;

    // The base fixture comes first because account() reads from the cloud it starts. The clock,
    // the user and the counter are in place before the pager exists, so its first request already
    // runs under all of them.
    void SetUp() override {
        ClientLoopbackFixture::SetUp();
        Paths::setDataDirectory(folder / "data");
        clock = ManualClock::install();
        AppContextManagement::shareAppContextManagement().setUserID(account());
        for (int type : kTypes) client.registerResponseHandler(counter, type);
        pager = std::make_unique<MessageRequest>();
        pager->setDelegate(delegate);
    }

    // The pager goes first, while the client and the manual clock it works with are still there.
    void TearDown() override {
        pager.reset();
        for (int type : kTypes) client.unregisterResponseHander(counter, type);
        AppContextManagement::shareAppContextManagement().setUserID(std::nullopt);
        Clock::install(nullptr);
        Paths::setDataDirectory("");
        ClientLoopbackFixture::TearDown();
    }

    std::string account() { return cloud->account().mobileNumber(); }

    // The message-record requests the service received with that root.
    std::vector<XmlRequest> received(const std::string& root) {
        std::vector<XmlRequest> found;
        for (const auto& request : server.recorder().requests()) {
            auto parsed = XmlRequest::parse(request.body);
            if (request.method == "POST" && parsed && parsed->rootName() == root) found.push_back(*parsed);
        }
        return found;
    }

    // Counts every POST, whatever its root, because the reply counter does not tell the kinds
    // apart either.
    std::size_t postsReceived() {
        std::size_t posts = 0;
        for (const auto& request : server.recorder().requests()) posts += request.method == "POST";
        return posts;
    }

    // Runs the main loop until the delegate hears of the run; whenever no
    // reply is awaited the clock moves on by one 0.3 s step.
    bool runToEnd() {
        const std::size_t before = delegate->calls.size();
        for (int step = 0; step < kMostSteps; ++step) {
            if (RunLoop::main().runUntil([&] { return delegate->calls.size() > before; }, kSlice)) return true;
            // With 3 posts and 2 replies a reply is on its way and the clock stays put; with 3 and
            // 3 the pager can only be waiting for its pause. Moving the clock earlier would mix
            // the pause with the time real sockets take.
            if (postsReceived() <= static_cast<std::size_t>(counter->replies)) clock->advanceSeconds(0.3);
        }
        return false;
    }

    // Needs at least one call, so it belongs after a run that ended. The reference points into the
    // vector and may be invalid once another run adds a call.
    const Heard& onlyCall() {
        EXPECT_EQ(delegate->calls.size(), 1u);
        return delegate->calls.back();
    }

    static std::vector<std::string> idsOf(const Heard& heard) {
        std::vector<std::string> ids;
        if (heard.messages) {
            // A message without an ID keeps its place in the list, so a comparison shows where the
            // gap is.
            for (const auto& message : *heard.messages) ids.push_back(message->msgID().value_or("(none)"));
        }
        return ids;
    }

    static Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

    static Bytes contentsOf(const std::string& path) {
        return FileManager::defaultManager().contentsAtPath(path).value_or(Bytes());
    }

    // The regular files below a folder, as paths relative to it.
    static std::vector<std::string> filesBelow(const std::filesystem::path& root) {
        std::vector<std::string> files;
        // A folder that was never made counts as empty, so tests can ask for files before or
        // without any being stored.
        if (!std::filesystem::exists(root)) return files;
        // Lexical names only: a killed writer's child may rename or remove a
        // file between the listing and a look at it.
        std::error_code ignored;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root, ignored)) {
            if (entry.is_regular_file(ignored)) files.push_back(entry.path().lexically_relative(root).string());
        }
        // Directory order is unspecified; sorting lets the result be compared with a fixed list.
        std::sort(files.begin(), files.end());
        return files;
    }

    // The ID identifies the record, and the descriptor's name decides the folder for its parts.
    // They are separate arguments so that a test can make only the folder name hostile.
    void putMms(const std::string& id, const std::string& descriptorName, const std::string& t,
                const std::vector<MmsPduWriter::Part>& parts) {
        MmsPduWriter::Message written;
        written.messageId = id;
        written.parts = parts;
        MessageStore::Record record;
        record.msgID = id;
        record.snd = MessageSeeds::kPeer;
        record.rcv = account();
        record.ttl = "彩信";
        record.t = t;
        record.descriptors = {{descriptorName, "1", "1", ""}};
        record.pdu = MmsPduWriter::retrieveConf(written);
        cloud->messages().put(account(), std::move(record));
    }

    static MmsPduWriter::Part filePart(std::optional<std::string> name, Bytes data) {
        MmsPduWriter::Part part;
        part.contentType = "image/jpeg";
        part.name = std::move(name);
        part.data = std::move(data);
        return part;
    }
};

TEST_F(MessageRequestTest, APageOfTwentyAsksForEachMessageThreeTenthsOfASecondAfterThePreviousReply) {
    std::vector<std::string> newestFirst;
    for (int i = 1; i <= 20; ++i) {
        MessageStore::Record record;
        record.msgID = "page-" + std::to_string(i);
        record.snd = MessageSeeds::kPeer;
        record.rcv = account();
        record.ttl = "第" + std::to_string(i) + "条：今晚七点见";
        // The day is padded to two digits to keep the time at 14: record 3 gets 20140203101500.
        // Later numbers have later times, so the newest is "page-20".
        record.t = "201402" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "101500";
        cloud->messages().put(account(), std::move(record));
        newestFirst.insert(newestFirst.begin(), "page-" + std::to_string(i));
    }

    pager->SMSMMSRecords(1, 20);
    ASSERT_TRUE(pumpUntil([&] { return counter->replies == 1; }));
    ASSERT_EQ(received("getUniMsg").size(), 1u);
    EXPECT_EQ(received("getUniMsg")[0].text("mType"), "5");
    for (std::size_t k = 1; k <= 20; ++k) {
        // Stops just short of the 0.3 s pause; the 0.01 s below completes it. A request at this
        // point would have come too early.
        clock->advanceSeconds(0.29);
        // Requests travel over real sockets, so one sent too early needs time to arrive before its
        // absence means anything.
        ASSERT_TRUE(QuietNetwork::settleExchanges()) << k;
        ASSERT_EQ(received("getUniMsgByID").size(), k - 1) << k;
        clock->advanceSeconds(0.01);
        // The list's own reply is counted too, so after k details the total is k + 1.
        ASSERT_TRUE(pumpUntil([&] { return counter->replies == static_cast<int>(k) + 1; })) << k;
        EXPECT_EQ(received("getUniMsgByID").back().text("msgID"), newestFirst[k - 1]);
        // The delegate hears nothing of single messages; the one call comes with the twentieth.
        EXPECT_EQ(delegate->calls.size(), k == 20 ? 1u : 0u);
    }

    const Heard& heard = onlyCall();
    EXPECT_EQ(idsOf(heard), newestFirst);
    // The total covers the whole mailbox and not the page: the 20 records added here and the 7
    // seeded ones.
    EXPECT_EQ(heard.totalCount, 27);
    EXPECT_EQ(heard.requestType, MessageRequest::kSmsMmsRun);
    EXPECT_EQ(heard.status, 0);
    const UniMessage& newest = *heard.messages->front();
    EXPECT_EQ(newest.content(), "第20条：今晚七点见");
    // The stored 20140220101500 comes out as a readable date and time.
    EXPECT_EQ(newest.dateTime(), "2014-02-20 10:15:00");
    EXPECT_EQ(newest.sender(), MessageSeeds::kPeer);
    EXPECT_FALSE(newest.hasPDUAttached());
    EXPECT_FALSE(newest.attachFileNameArray());
}

TEST_F(MessageRequestTest, AnMmsPageStoresEveryPartButTheLayout) {
    pager->SMSMMSRecords(1, 3);
    ASSERT_TRUE(runToEnd());
    const Heard& heard = onlyCall();
    EXPECT_EQ(idsOf(heard), (std::vector<std::string>{"seed-mms-3", "seed-mms-2", "seed-mms-1"}));
    EXPECT_EQ(heard.totalCount, 7);

    struct Expected {
        std::string id;
        std::vector<std::string> names;
        std::vector<Bytes> contents;
    };
    // The names are in the order of the parts within each message, newest message first. The
    // layout part must appear neither here nor on disk.
    const Expected expected[] = {
        {"seed-mms-3", {"photo.jpg", "caption.txt"}, {MessageSeeds::jpeg(), bytesOf(MessageSeeds::kCaption)}},
        {"seed-mms-2", {"smile.gif", "greeting.txt"}, {MessageSeeds::gif(), bytesOf(MessageSeeds::kGreeting)}},
        {"seed-mms-1",
         {"photo.jpg", "note.txt", "voice.amr"},
         {MessageSeeds::jpeg(), bytesOf(MessageSeeds::kMeetingNote), MessageSeeds::amr()}},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const UniMessage& message = *heard.messages->at(i);
        EXPECT_TRUE(message.hasPDUAttached());
        ASSERT_EQ(message.ctnList().size(), 1u);
        EXPECT_EQ(message.ctnList()[0]->name(), expected[i].id);
        EXPECT_EQ(message.content(), "彩信");
        ASSERT_TRUE(message.attachFileNameArray()) << expected[i].id;
        EXPECT_EQ(*message.attachFileNameArray(), expected[i].names);
        const std::string messageFolder = Paths::documentsDirectory() + "/" + expected[i].id;
        // The message keeps the order of its parts while the folder listing is sorted, so the
        // names are sorted in a copy and the original order stays for the contents below.
        std::vector<std::string> sortedNames = expected[i].names;
        std::sort(sortedNames.begin(), sortedNames.end());
        EXPECT_EQ(filesBelow(messageFolder), sortedNames) << expected[i].id;
        for (std::size_t part = 0; part < expected[i].names.size(); ++part) {
            const auto placement = MessageFiles::place(expected[i].id, expected[i].names[part]);
            EXPECT_EQ(contentsOf(placement.file), expected[i].contents[part]) << placement.file;
        }
    }
    // Only the message served by address was fetched, once.
    std::vector<std::string> fetched;
    // Lists and details are POST requests, so the GET requests are the bodies fetched by address.
    for (const auto& request : server.recorder().requests()) {
        if (request.method == "GET") fetched.push_back(request.path);
    }
    EXPECT_EQ(fetched, std::vector<std::string>{std::string(CloudAddresses::kMmsBodyPrefix) +
                                                MessageSeeds::kMmsByAddressID});
}

TEST_F(MessageRequestTest, InstantMessagesComeThroughTheirOwnRun) {
    pager->tolvanRecords(1, 10);
    ASSERT_TRUE(runToEnd());
    // Type "2" selects instant messages, where the SMS and MMS run above sends "5".
    EXPECT_EQ(received("getUniMsg")[0].text("mType"), "2");
    const Heard& heard = onlyCall();
    EXPECT_EQ(idsOf(heard), (std::vector<std::string>{"seed-im-3", "seed-im-2", "seed-im-1"}));
    EXPECT_EQ(heard.requestType, MessageRequest::kInstantRun);
    EXPECT_EQ(heard.totalCount, 3);
    EXPECT_EQ(heard.messages->at(2)->contentTxt(), "在吗？");
    // Markup inside the text comes back as plain characters, neither dropped nor left escaped.
    EXPECT_EQ(heard.messages->at(0)->contentTxt(), "<b>bold</b> & co");
}

TEST_F(MessageRequestTest, DeletingTwoIdsShortensTheNextPage) {
    pager->delMessage({"seed-sms-4", "seed-mms-2"});
    ASSERT_TRUE(runToEnd());
    const Heard& deleted = onlyCall();
    // A delete ends with a call of its own kind that carries neither messages nor a total; only
    // the status tells how it went.
    EXPECT_FALSE(deleted.messages);
    EXPECT_EQ(deleted.totalCount, 0);
    EXPECT_EQ(deleted.requestType, MessageRequest::kDeleteRun);
    EXPECT_EQ(deleted.status, 0);
    EXPECT_EQ(received("delCatalogMsg")[0].texts("msgIDs", "ID"),
              (std::vector<std::string>{"seed-sms-4", "seed-mms-2"}));

    pager->SMSMMSRecords(1, 10);
    ASSERT_TRUE(runToEnd());
    // The delegate has now heard two runs, so the page is the last call and not the only one.
    EXPECT_EQ(idsOf(delegate->calls.back()),
              (std::vector<std::string>{"seed-mms-3", "seed-mms-1", "seed-sms-3", "seed-sms-2", "seed-sms-1"}));
    EXPECT_EQ(delegate->calls.back().totalCount, 5);
}

TEST_F(MessageRequestTest, ATextWithMarkupAddedComesBackIntact) {
    // Mixes tags, an ampersand, quotes and both CDATA markers, so that escaping which handles only
    // some of them breaks the text or the XML around it.
    const std::string hostile = "中文 <uniMsg> & \"q\" ]]> <![CDATA[ x";
    auto message = Dict::make({{"msgID", "added-1"}, {"snd", MessageSeeds::kPeer}, {"rcv", account()},
                               {"ttl", hostile}, {"txt", hostile}, {"mType", 5}, {"t", "20991231235959"}});
    // Sent through the client and not put in the store directly, so the writing of the request is
    // tested along with the reading of the reply. The time in 2099 makes it the newest, which is
    // why a range of 1 to 1 finds it.
    ASSERT_EQ(post(Dict::make({{"msg", Array::make({message})}, {"usrType", "1"}}), IMessage::CloudRequestAddMsg)
                  .status,
              0);
    pager->SMSMMSRecords(1, 1);
    ASSERT_TRUE(runToEnd());
    const Heard& heard = delegate->calls.back();
    ASSERT_EQ(idsOf(heard), std::vector<std::string>{"added-1"});
    EXPECT_EQ(heard.messages->front()->content(), hostile);
    EXPECT_EQ(heard.messages->front()->contentTxt(), hostile);
}

TEST_F(MessageRequestTest, AnEmptyOrRefusedListEndsAtOnce) {
    // The seeds hold seven records, so a range starting at 100 is valid but empty.
    pager->SMSMMSRecords(100, 120);
    ASSERT_TRUE(runToEnd());
    cloud->messageAnswers().answerResultCode(1042);
    pager->tolvanRecords(1, 10);
    ASSERT_TRUE(runToEnd());

    ASSERT_EQ(delegate->calls.size(), 2u);
    EXPECT_FALSE(delegate->calls[0].messages);
    EXPECT_EQ(delegate->calls[0].totalCount, 0);
    // An empty list and a refused one both come without messages; the status, 0 against 1042, is
    // what tells them apart.
    EXPECT_EQ(delegate->calls[0].status, 0);
    EXPECT_FALSE(delegate->calls[1].messages);
    EXPECT_EQ(delegate->calls[1].requestType, MessageRequest::kInstantRun);
    EXPECT_EQ(delegate->calls[1].status, 1042);
    EXPECT_TRUE(received("getUniMsgByID").empty());
}

TEST_F(MessageRequestTest, CutDetailRepliesStillEndTheRunWithTheFailure) {
    cloud->messageAnswers().cutDetailReplies(true);
    // Records 4 to 7 are the last four of the seven seeded ones, so four details are asked for and
    // each one fails.
    pager->SMSMMSRecords(4, 7);
    ASSERT_TRUE(runToEnd());
    const Heard& heard = onlyCall();
    ASSERT_TRUE(heard.messages);
    ASSERT_EQ(heard.messages->size(), 4u);
    for (const auto& message : *heard.messages) {
        // A failed detail still takes its place in the page as a blank message, so the size
        // matches the range that was asked for.
        EXPECT_FALSE(message->msgID());
        EXPECT_FALSE(message->content());
        EXPECT_FALSE(message->dateTime());
    }
    // The total comes from the list's reply, which arrived whole, while the status reports the
    // failed details.
    EXPECT_EQ(heard.totalCount, 7);
    EXPECT_EQ(heard.status, -1);
}

TEST_F(MessageRequestTest, AnMmsBodyCutHalfwayStoresNoFile) {
    cloud->messageAnswers().cutMmsBodies(true);
    pager->SMSMMSRecords(1, 1);
    ASSERT_TRUE(runToEnd());
    const UniMessage& message = *onlyCall().messages->front();
    EXPECT_EQ(message.msgID(), MessageSeeds::kMmsByAddressID);
    // The message still says that it has a body, but with no part read from it there are no names
    // to list and nothing may be on disk.
    EXPECT_TRUE(message.hasPDUAttached());
    EXPECT_FALSE(message.attachFileNameArray());
    EXPECT_TRUE(filesBelow(Paths::documentsDirectory()).empty());
}

TEST_F(MessageRequestTest, APagerThatGoesAwayAsksForNothingMore) {
    pager->SMSMMSRecords(1, 5);
    // The list has arrived and the first detail is waiting for its pause, which is the moment a
    // pager that goes away could still send a request.
    ASSERT_TRUE(pumpUntil([&] { return counter->replies == 1; }));
    pager.reset();
    // Well beyond the 0.3 s pause, so a timer that outlived the pager would go off here. Exchanges
    // are settled next to let such a request reach the service.
    clock->advanceSeconds(1);
    ASSERT_TRUE(QuietNetwork::settleExchanges());
    EXPECT_TRUE(received("getUniMsgByID").empty());
    EXPECT_TRUE(delegate->calls.empty());
}

TEST_F(MessageRequestTest, HostileNamesStayInsideTheMessageFolder) {
    const std::string tooLong(300, 'n');
    std::vector<MmsPduWriter::Part> parts;
    for (const std::string& name : {std::string("../x.jpg"), std::string("a/b"), std::string(""), std::string("."),
                                    std::string(".."), tooLong, std::string("same.jpg"), std::string("same.jpg")}) {
        parts.push_back(filePart(name, bytesOf("data of " + name)));
    }
    parts.push_back(filePart(std::nullopt, bytesOf("nameless")));
    putMms("hostile-1", "../../escape", "20991231235959", parts);

    pager->SMSMMSRecords(1, 1);
    ASSERT_TRUE(runToEnd());
    const UniMessage& message = *onlyCall().messages->front();
    ASSERT_TRUE(message.attachFileNameArray());
    // Nine names for nine parts: the two alike are both listed, although they share one file.
    EXPECT_EQ(message.attachFileNameArray()->size(), parts.size());

    const std::string messageFolder = MessageFiles::folder("../../escape");
    EXPECT_EQ(std::filesystem::path(messageFolder).parent_path(), std::filesystem::path(Paths::documentsDirectory()));
    // Looks below the whole data directory and not only the message's folder, so a file that
    // landed anywhere else in it is found. Each file has to sit directly in the folder, without a
    // subfolder in between.
    for (const std::string& file : filesBelow(Paths::dataDirectory())) {
        EXPECT_EQ(std::filesystem::path(Paths::dataDirectory()) / file,
                  std::filesystem::path(messageFolder) / std::filesystem::path(file).filename())
            << file;
    }
    EXPECT_EQ(contentsOf(MessageFiles::place("../../escape", "same.jpg").file), bytesOf("data of same.jpg"));
    EXPECT_EQ(contentsOf(MessageFiles::place("../../escape", "../x.jpg").file), bytesOf("data of ../x.jpg"));
    // The nameless part was added last, so the name made up for it is the last one listed.
    EXPECT_EQ(contentsOf(MessageFiles::place("../../escape", message.attachFileNameArray()->back()).file),
              bytesOf("nameless"));
}

// A child stores a large MMS message again and again and is killed
// (SIGKILL) once the first of its files is renamed into the folder, while it
// writes the next.
TEST_F(MessageRequestTest, KilledWhileAttachmentsAreWrittenLeavesOnlyCompleteFiles) {
    // Large enough that writing a part takes a while, which gives the kill a good chance of
    // landing in the middle of one.
    constexpr std::size_t kPartSize = 2 * 1024 * 1024;
    std::map<std::string, Bytes> written;
    std::vector<MmsPduWriter::Part> parts;
    for (const char* name : {"one.jpg", "two.jpg", "three.jpg", "four.jpg"}) {
        Bytes data = patterned(kPartSize);
        data.front() = static_cast<std::uint8_t>(name[0]);
        written[name] = data;
        parts.push_back(filePart(name, std::move(data)));
    }
    putMms("large-1", "large-1", "20991231235959", parts);
    // Fetched before the fork, so the child has the whole message in memory and does nothing but
    // store it, without using the network.
    const Reply detail = post(Dict::make({{"account", account()}, {"msgID", "large-1"}}),
                              IMessage::CloudRequestGetUniMsgByID);
    ASSERT_EQ(detail.status, 0);
    const std::string messageFolder = MessageFiles::folder("large-1");
    // Counts only files under their final names. A temporary file does not count, so it cannot
    // trigger the kill.
    auto finalFiles = [&] {
        std::vector<std::string> names;
        for (const auto& name : filesBelow(messageFolder)) {
            if (written.contains(name)) names.push_back(name);
        }
        return names;
    };

    const int status = ForkedChild::run([&] { for (;;) UniMessage::initWithResponse(detail.dict); },
                                        [&] { return !finalFiles().empty(); }, [&] { return finalFiles().empty(); });
    // Proves that the child was ended by a signal; a child that exited by itself would have tested
    // nothing.
    ASSERT_TRUE(WIFSIGNALED(status));

    const auto survivors = finalFiles();
    // A file appears under its final name only once it is complete, so each one found has to match
    // in full.
    for (const auto& name : survivors) EXPECT_EQ(contentsOf(messageFolder + "/" + name), written[name]) << name;
    // At most the one file being written is left, under its temporary name.
    EXPECT_LE(filesBelow(messageFolder).size(), survivors.size() + 1);

    // Stores the same message again over whatever the kill left behind. All four parts have to be
    // listed and whole afterwards, so neither survivors nor a leftover temporary file may get in
    // the way.
    pager->SMSMMSRecords(1, 1);
    ASSERT_TRUE(runToEnd());
    ASSERT_TRUE(onlyCall().messages->front()->attachFileNameArray());
    EXPECT_EQ(onlyCall().messages->front()->attachFileNameArray()->size(), written.size());
    for (const auto& [name, data] : written) EXPECT_EQ(contentsOf(messageFolder + "/" + name), data) << name;
}

}  // namespace
