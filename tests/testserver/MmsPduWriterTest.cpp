/*
 * Compares the octets written for MMS messages with sequences built by hand, from single WSP
 * values up to a multipart body and a header block. The larger structures reuse the small
 * encodings, so a failure in the value table usually explains failures below it. Lengths in the
 * expected octets cover what follows them and must be recounted when a text changes.
 */
#include "testserver/MmsPduWriter.h"

#include <gtest/gtest.h>

#include "support/foundation/Octets.h"

using namespace velora::testserver;
using namespace velora::testsupport;

namespace {

TEST(MmsPduWriterTest, WspValues) {
    struct Case {
        const char* what;
        Bytes written;
        Bytes expected;
    };
    // Writers append to a buffer, so each case gets a fresh one.
    auto write = [](auto writer) {
        Bytes out;
        writer(out);
        return out;
    };
    // A uintvar holds seven bits per octet, with the high bit set on all but the last, so 128 is
    // 0x81 0x00. Lengths up to 30 take one octet, and from 31 on a 0x1F comes first. Small
    // integers set the high bit, so 106 (0x6A) becomes 0xEA, while 2026 (0x07EA) needs a count and
    // two octets. Text that begins with a high octet gets 0x7F in front, so it cannot be mistaken
    // for such a value.
    const Case cases[] = {
        {"uintvar 0", write([](Bytes& o) { MmsPduWriter::uintvar(o, 0); }), bytes({0x00})},
        {"uintvar 128", write([](Bytes& o) { MmsPduWriter::uintvar(o, 128); }), bytes({0x81, 0x00})},
        {"uintvar max", write([](Bytes& o) { MmsPduWriter::uintvar(o, 0xFFFFFFFF); }),
         bytes({0x8F, 0xFF, 0xFF, 0xFF, 0x7F})},
        {"short length", write([](Bytes& o) { MmsPduWriter::valueLength(o, 30); }), bytes({0x1E})},
        {"quoted length", write([](Bytes& o) { MmsPduWriter::valueLength(o, 31); }), bytes({0x1F, 0x1F})},
        {"text", write([](Bytes& o) { MmsPduWriter::textString(o, "ab"); }), bytes({'a', 'b', 0x00})},
        {"text from a high octet", write([](Bytes& o) { MmsPduWriter::textString(o, "\xE4"); }),
         bytes({0x7F, 0xE4, 0x00})},
        {"long integer", write([](Bytes& o) { MmsPduWriter::longInteger(o, 0x512E5C80); }),
         bytes({0x04, 0x51, 0x2E, 0x5C, 0x80})},
        {"short integer value", write([](Bytes& o) { MmsPduWriter::integerValue(o, 106); }), bytes({0xEA})},
        {"long integer value", write([](Bytes& o) { MmsPduWriter::integerValue(o, 2026); }),
         bytes({0x02, 0x07, 0xEA})},
        {"encoded string with charset", write([](Bytes& o) { MmsPduWriter::encodedString(o, "hi", 106); }),
         bytes({0x04, 0xEA, 'h', 'i', 0x00})},
    };
    for (const auto& c : cases) EXPECT_EQ(c.written, c.expected) << c.what;
}

TEST(MmsPduWriterTest, APartWithEveryHeader) {
    MmsPduWriter::Part part;
    part.contentType = "image/jpeg";
    part.name = "a.jpg";
    part.contentLocation = "a.jpg";
    part.contentId = "<1>";
    part.filename = "a.jpg";
    part.transferEncoding = "base64";
    part.data = bytes({'Q', 'Q', '=', '='});
    // Both 0x08 lengths cover two octets, the five of "a.jpg" and its closing NUL. The content id
    // opens with a quote mark that is not closed, and the transfer encoding is spelled out as
    // text.
    const Bytes headers = bytes({0x08, 0x9E, 0x85}) + "a.jpg" + bytes({0x00, 0x8E}) + "a.jpg" +
                          bytes({0x00, 0xC0, '"'}) + "<1>" + bytes({0x00, 0xC5, 0x08, 0x81, 0x98}) + "a.jpg" +
                          bytes({0x00}) + "Content-Transfer-Encoding" + bytes({0x00}) + "base64" + bytes({0x00});
    // The part count comes first, then the header and data lengths. The headers take 65 octets,
    // below 128, so their length fits in one uintvar octet. The data is written as given, without
    // being encoded again.
    const Bytes expected = bytes({0x01, static_cast<int>(headers.size()), 0x04}) + headers + bytes({'Q', 'Q', '=', '='});
    EXPECT_EQ(MmsPduWriter::multipart({part}), expected);
}

TEST(MmsPduWriterTest, ARetrieveConfHeaderBlock) {
    MmsPduWriter::Message message;
    message.from = "139";
    message.to = {"138"};
    message.date = 1;
    message.start = "<0>";
    message.startType = "application/smil";
    // "T1" and "M1" are defaults of Message, since the test does not set them. The sender's length
    // 5 covers 0x80, "139" and a NUL. The content type comes last, with 0x18 for the 24 octets of
    // its value, and the final zero is the number of parts.
    const Bytes expected = bytes({0x8C, 0x84, 0x98}) + "T1" + bytes({0x00, 0x8D, 0x92, 0x8B}) + "M1" +
                           bytes({0x00, 0x85, 0x01, 0x01, 0x89, 0x05, 0x80}) + "139" + bytes({0x00, 0x97}) + "138" +
                           bytes({0x00, 0x84, 0x18, 0xB3, 0x8A}) + "<0>" + bytes({0x00, 0x89}) + "application/smil" +
                           bytes({0x00, 0x00});
    EXPECT_EQ(MmsPduWriter::retrieveConf(message), expected);
}

}  // namespace
