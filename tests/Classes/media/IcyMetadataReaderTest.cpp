/*
 * Checks how a stream's bytes are parted into sound and metadata blocks. The interval between
 * blocks reaches the reader in two ways: inside the body of a headless reply, or as a field of an
 * ordinary HTTP reply. feed() plays the network, giving one fresh reader the body in pieces and
 * joining what each read returns, so a test compares totals and not single reads.
 */
#include "Classes/media/IcyMetadataReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using velora::platform::Url;
using velora::app::IcyMetadataReader;
using velora::platform::net::HTTPMessage;

namespace {

// The view owns nothing and is valid while `text` lives. For the temporary that feed() passes,
// that is until the read() statement ends.
std::span<const std::uint8_t> byteView(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A reply read as the stream reads a headless one: status 200 and no fields.
velora::platform::net::HTTPMessageRef headlessReply() {
    auto reply = HTTPMessage::makeEmptyResponse();
    reply->markHeadless();
    return reply;
}

// Sums over the pieces of one body: audio and blocks are joined in order, and `damaged` stays set
// once a read has reported it.
struct Outcome {
    std::string audio;
    std::vector<std::string> blocks;
    bool damaged = false;
};

// Feeds `body` in pieces cut at `cuts`.
Outcome feed(const HTTPMessage& reply, const std::string& body, const std::vector<std::size_t>& cuts) {
    IcyMetadataReader reader;
    Outcome outcome;
    std::size_t from = 0;
    // Cuts must ascend and lie within the body. Its length is added as the last end: {3} on 10
    // bytes reads 0-3 and 3-10, and no cuts give one read.
    std::vector<std::size_t> ends = cuts;
    ends.push_back(body.size());
    for (const std::size_t end : ends) {
        const auto result = reader.read(reply, byteView(body.substr(from, end - from)));
        outcome.audio.append(result.audio.begin(), result.audio.end());
        outcome.blocks.insert(outcome.blocks.end(), result.blocks.begin(), result.blocks.end());
        outcome.damaged = outcome.damaged || result.damaged;
        from = end;
    }
    return outcome;
}

TEST(IcyMetadataReaderTest, HeaderBlockAndMetadataAreFoundAtEveryCutOfTheReads) {
    const std::string head = "ICY 200 OK\r\nicy-name: x\r\nicy-metaint: 4\r\n\r\n";
    // A length byte counts units of 16 bytes, so 255 is the largest block it can announce: 4080
    // bytes.
    const std::string title(255 * 16, 't');
    // With an interval of 4 the body runs: "abcd", length 1 and 16 bytes, "efgh", length 0 and no
    // block, "ijkl", length 255 and the title, "mnop".
    const std::string body = head + "abcd" + '\x01' + std::string(16, 'm') + "efgh" + '\0' + "ijkl" +
                             static_cast<char>(255) + title + "mnop";
    const auto reply = headlessReply();
    for (std::size_t cut = 1; cut < body.size(); ++cut) {
        const Outcome outcome = feed(*reply, body, {cut});
        EXPECT_EQ(outcome.audio, "abcdefghijklmnop") << "cut at " << cut;
        // The zero length gives no entry, so two blocks are expected from three length bytes.
        EXPECT_EQ(outcome.blocks, (std::vector<std::string>{std::string(16, 'm'), title})) << "cut at " << cut;
    }
}

TEST(IcyMetadataReaderTest, HttpIntervalHeaderAndItsHostileValues) {
    struct Case {
        std::string server;
        std::string interval;
        bool split;
    };
    // The first case alone splits. The second has a good interval but a server name that turns
    // splitting off; the others are negative, not a number, or too large for 32 bits.
    const std::vector<Case> cases = {
        {"", "4", true}, {"Nanocaster/2", "4", false}, {"", "-5", false}, {"", "abc", false}, {"", "1099511627776", false},
    };
    for (const Case& c : cases) {
        const std::string head = "HTTP/1.0 200 OK\r\nicy-metaint: " + c.interval + "\r\n" +
                                 (c.server.empty() ? "" : "Server: " + c.server + "\r\n") + "\r\n";
        auto reply = HTTPMessage::makeEmptyResponse();
        reply->appendResponseBytes(head);
        const std::string body = std::string("abcd") + '\x01' + std::string(16, 'm') + "efgh";
        const Outcome outcome = feed(*reply, body, {});
        // Without splitting, the length byte and the 16 bytes after it stay in the audio, 25 bytes
        // in total.
        EXPECT_EQ(outcome.audio, c.split ? "abcdefgh" : body) << c.interval << " " << c.server;
        EXPECT_EQ(outcome.blocks.size(), c.split ? 1u : 0u);
    }
}

TEST(IcyMetadataReaderTest, HeaderBlockWithoutItsBlankLineIsDamaged) {
    const auto reply = headlessReply();
    // The header text goes on for some 20,000 bytes over three reads without its end, and none of
    // it may come out as sound.
    const Outcome outcome = feed(*reply, "ICY 200 OK\r\nicy-name: " + std::string(20000, 'x'), {2048, 4096});
    EXPECT_TRUE(outcome.damaged);
    EXPECT_TRUE(outcome.audio.empty());
}

TEST(IcyMetadataReaderTest, OrdinaryFilePassesThrough) {
    auto reply = HTTPMessage::makeEmptyResponse();
    reply->appendResponseBytes("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n");
    // The cut falls inside the blank line, "ab\r" and "\n\r\ncd". As this reply has its own
    // header, that blank line is plain content.
    EXPECT_EQ(feed(*reply, "ab\r\n\r\ncd", {3}).audio, "ab\r\n\r\ncd");
}

}  // namespace
