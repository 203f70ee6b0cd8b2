// Every read of the MMS decoder stays within the bytes it is given: cut and
// hostile PDUs decode to nothing. Each PDU sits in a heap buffer of exactly
// its length, so that AddressSanitizer reports any read past it.
#include <gtest/gtest.h>

#include <memory>

#include "CloudClient/int/pdu/PduParser.h"
#include "support/foundation/Octets.h"
#include "testserver/MessageSeeds.h"
#include "testserver/MmsPduWriter.h"

using namespace velora::cloud;
using namespace velora::testsupport;
using Writer = velora::testserver::MmsPduWriter;

namespace {

// A retrieve-conf header block ending in a multipart.related content type.
const Bytes kHeaders = bytes({0x8C, 0x84, 0x8D, 0x92, 0x85, 0x01, 0x01, 0x84, 0xB3});

// `length` must not exceed the size of `source`, as that many octets are copied from it. A length
// of 0 still allocates one octet, but the span handed to the parser is empty.
bool decodesFrom(const Bytes& source, std::size_t length) {
    std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[length > 0 ? length : 1]);
    std::copy(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(length), exact.get());
    PduParser parser;
    return parser.parseData(std::span<const std::uint8_t>(exact.get(), length)) != nullptr;
}

Writer::Part textPart(std::string name) {
    Writer::Part part;
    part.contentType = "text/plain";
    part.name = std::move(name);
    part.data = bytes({'x', 'y'});
    return part;
}

TEST(PduParserBoundsTest, EveryCutOfASeedMessageDecodesToNothing) {
    for (const auto& message : velora::testserver::MessageSeeds::mmsMessages()) {
        const Bytes pdu = Writer::retrieveConf(message);
        // The uncut message must decode first. Otherwise the failures below would prove nothing
        // about the cuts.
        ASSERT_TRUE(decodesFrom(pdu, pdu.size())) << message.messageId;
        for (std::size_t length = 0; length < pdu.size(); ++length) {
            EXPECT_FALSE(decodesFrom(pdu, length)) << message.messageId << " cut at " << length;
        }
    }
}

TEST(PduParserBoundsTest, HostileMessagesDecodeToNothing) {
    // A thousand levels is far beyond the four that the decoder accepts, so it has to give up on
    // the depth before recursion can use up the stack.
    Writer::Part deepest = textPart("deep.txt");
    for (int i = 0; i < 1000; ++i) {
        Writer::Part outer;
        outer.alternatives = {deepest};
        deepest = outer;
    }
    Writer::Message deep;
    deep.parts = {deepest};

    struct Case {
        const char* what;
        Bytes pdu;
    };
    // Most cases announce more than they hold. In the first, one part has a header length of 1 and
    // a data length of 0x10 (16), but only two octets follow its type. The uintvar 0x8F 0xFF 0xFF
    // 0xFF 0x7F is 0xFFFFFFFF, which turns into -1 in a signed 32-bit value, so a length check
    // must not be made on that. The same number as a part count must not size a buffer. The
    // overrunning parameter has a value length of 2, spent on 0x83 and 0x85 before the name
    // begins.
    const Case cases[] = {
        {"part data length past the end", kHeaders + bytes({0x01, 0x01, 0x10, 0x83, 'a', 'b'})},
        {"header length past the end", kHeaders + bytes({0x01, 0x20, 0x01, 0x83, 'a'})},
        {"a part count of continuation octets up to the end", kHeaders + bytes({0x81, 0x82, 0x83, 0x84})},
        {"a Length-quote with a huge uintvar",
         bytes({0x8C, 0x84, 0x8D, 0x92, 0x85, 0x01, 0x01, 0x84, 0x1F, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 0xB3, 0x00})},
        {"alternatives nested a thousand deep", Writer::retrieveConf(deep)},
        {"a part count of 0xFFFFFFFF with one part",
         kHeaders + bytes({0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 0x01, 0x01, 0x83, 'x'})},
        {"part parameters overrunning their length",
         kHeaders + bytes({0x01, 0x05, 0x01, 0x02, 0x83, 0x85}) + "name" + bytes({0x00, 'x'})},
        {"a long-form charset longer than the message",
         bytes({0x8C, 0x84, 0x8D, 0x92, 0x85, 0x01, 0x01, 0x97, 0x1F, 0x20, 0x02, 0x07, 0xEA}) + "a" + bytes({0x00})},
        {"a header value without its end", bytes({0x8C, 0x84, 0x98}) + "T1"},
    };
    for (const auto& c : cases) EXPECT_FALSE(decodesFrom(c.pdu, c.pdu.size())) << c.what;
}

}  // namespace
