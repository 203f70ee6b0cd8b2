/*
 * Checks how a service reply, given as a dictionary, becomes a UniMessage: its texts are re-read,
 * its date is formatted, and its attachment parts end up as files in a folder. The tests build
 * replies by hand or with the fixture's part() and mms(), pass them to initWithResponse, then read
 * the accessors and the disk. The fixture points the data directory at a temporary folder before
 * each test, so the attachment folders must be looked up through Paths or MessageFiles.
 */
#include "Classes/messages/UniMessage.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "CloudClient/int/business/IMessage.h"
#include "Classes/messages/MessageFiles.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/TextEncoding.h"
#include "support/system/TempDirectory.h"
#include "testserver/MmsPduWriter.h"
#include "testserver/TextCodec.h"

using namespace velora::app;
using velora::testsupport::TempDirectory;

namespace {

class UniMessageTest : public ::testing::Test {
protected:
    TempDirectory data;
    void SetUp() override { Paths::setDataDirectory(data.path().string()); }
    // The directory is set through a static call and would outlive the fixture, so it is replaced
    // here, before the destructor of the temporary folder runs.
    void TearDown() override { Paths::setDataDirectory(""); }

    static Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

    static Value part(std::string_view type, std::string_view name, std::string_view content) {
        auto made = std::make_shared<PduPart>();
        made->setContentType(bytesOf(type));
        made->setName(bytesOf(name));
        made->setMPartData(bytesOf(content));
        return Value(made);
    }

    static DictRef mms(const std::string& descriptorName, const Value& url, const Value& parts) {
        auto reply = Dict::make({{"msgID", "m1"},
                                 {"ctnLst", Array::make({Dict::make({{"name", descriptorName},
                                                                     {"size", "12"},
                                                                     {"type", "1"},
                                                                     {"url", url}})})}});
        // Without parts the key is left out altogether, so the message has just the descriptor's
        // address to get them from.
        if (parts) reply->set(IMessage::kAttachmentKey, parts);
        return reply;
    }
};

TEST_F(UniMessageTest, TextsAreReReadAndTheDateIsShown) {
    const std::string chinese = "明天见";
    struct Case {
        std::string received;
        std::optional<std::string> content;
    };
    // The first text is the UTF-8 of three Chinese characters, nine bytes, with each byte taken
    // for one Latin-1 character; reading it must join the nine back into three.
    const Case cases[] = {
        {TextEncoding::fromLatin1(chinese), chinese},
        {"plain ASCII <&>", "plain ASCII <&>"},
        // Characters beyond Latin-1 did not travel as Latin-1.
        {chinese, chinese},
        // "Ã(": the bytes C3 28 are not UTF-8.
        {"\xC3\x83(", std::nullopt},
    };
    for (const auto& c : cases) {
        // The same text goes in under both keys, so one expected value serves both accessors.
        auto message = UniMessage::initWithResponse(Dict::make({{"ttl", c.received}, {"txt", c.received}}));
        EXPECT_EQ(message->content(), c.content) << c.received;
        EXPECT_EQ(message->contentTxt(), c.content) << c.received;
    }

    // Fourteen digits run from year to second: 20130105083015 splits into 2013-01-05 and 08:30:15.
    // The other values give no date rather than a partial one.
    const std::pair<Value, std::optional<std::string>> dates[] = {
        {Value("20130105083015"), "2013-01-05 08:30:15"},
        {Value("2013"), std::nullopt},
        {Value("not a date"), std::nullopt},
        {Value(), std::nullopt},
    };
    for (const auto& [t, shown] : dates) {
        auto reply = Dict::make({{"msgID", "m"}});
        // A null value here means a reply with no "t" key at all.
        if (t) reply->set("t", t);
        EXPECT_EQ(UniMessage::initWithResponse(reply)->dateTime(), shown) << t.description();
    }

    // A null reply still gives a message object, with its fields unset and its list empty.
    auto empty = UniMessage::initWithResponse(nullptr);
    EXPECT_FALSE(empty->msgID());
    EXPECT_FALSE(empty->hasPDUAttached());
    EXPECT_TRUE(empty->ctnList().empty());
}

TEST_F(UniMessageTest, CarriedPartsAreStoredAllButTheLayout) {
    auto message = UniMessage::initWithResponse(
        mms(TextEncoding::fromLatin1("彩信-1"), Value("http://127.0.0.1:1/never"),
            Array::make({part("application/smil", "layout.smil", "<smil/>"), part("image/jpeg", "photo.jpg", "JPEG"),
                         part("text/plain", "note.txt", "文字")})));
    EXPECT_TRUE(message->hasPDUAttached());
    ASSERT_EQ(message->ctnList().size(), 1u);
    const MessageCtn& descriptor = *message->ctnList()[0];
    EXPECT_EQ(descriptor.name(), "彩信-1");
    EXPECT_EQ(descriptor.size(), 12);
    EXPECT_EQ(descriptor.type(), 1);
    ASSERT_TRUE(message->attachFileNameArray());
    // Names keep the order of the parts; the layout is passed over, so three parts give two names.
    EXPECT_EQ(*message->attachFileNameArray(), (std::vector<std::string>{"photo.jpg", "note.txt"}));
    // The folder carries the descriptor's name after re-reading, not the Latin-1 form that was
    // sent.
    const std::string folder = Paths::documentsDirectory() + "/彩信-1";
    EXPECT_EQ(FileManager::defaultManager().contentsAtPath(folder + "/photo.jpg"), bytesOf("JPEG"));
    EXPECT_EQ(FileManager::defaultManager().contentsAtPath(folder + "/note.txt"), bytesOf("文字"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/layout.smil"));
}

// Only an http or https address is fetched; the others give no parts and
// no file, and neither does a message whose folder cannot be made.
TEST_F(UniMessageTest, NoPartsWithoutAFolderOrAFetchableAddress) {
    using velora::testserver::MmsPduWriter;
    // The file holds an encoded message with one photo, so the file address fails for its scheme
    // and not for want of content behind it.
    MmsPduWriter::Message written;
    written.parts = {{"image/jpeg", "photo.jpg", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                      std::nullopt, bytesOf("JPEG"), {}}};
    const std::string body = data / "body.txt";
    ASSERT_TRUE(FileManager::defaultManager().writeAtomically(
        body, velora::testserver::TextCodec::base64(MmsPduWriter::retrieveConf(written))));
    for (const Value& url : {Value("file://" + body), Value("ftp://127.0.0.1/x"), Value("no address"), Value()}) {
        auto message = UniMessage::initWithResponse(mms("m-" + url.stringValue().substr(0, 3), url, Value()));
        // The flag is set even where no part could be got, so it does not tell whether there are
        // files.
        EXPECT_TRUE(message->hasPDUAttached());
        EXPECT_FALSE(message->attachFileNameArray()) << url.description();
    }

    // A plain file already sits at the folder's path, so the directory cannot be made; the rest of
    // the reply must still be read.
    const std::string blocked = MessageFiles::folder("blocked");
    ASSERT_TRUE(FileManager::defaultManager().writeAtomically(blocked, std::string_view("a file")));
    auto message = UniMessage::initWithResponse(
        mms("blocked", Value(), Array::make({part("image/jpeg", "photo.jpg", "JPEG")})));
    EXPECT_EQ(message->msgID(), "m1");
    EXPECT_TRUE(message->hasPDUAttached());
    EXPECT_FALSE(message->attachFileNameArray());
}

}  // namespace
