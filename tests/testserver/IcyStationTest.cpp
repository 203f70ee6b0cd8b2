/*
 * Runs a station on a loopback port and takes its stream apart again. A test sends a raw request,
 * reads until the station closes the connection, cuts off the header block that headerBlock gives
 * for the same options, and passes the rest to listen. The audio must then equal the looped track
 * byte for byte, with the titles in order. The loop count has to be finite, or the read would have
 * no end.
 */
#include "testserver/IcyStation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/system/LoopbackConnection.h"

using velora::testserver::IcyStation;
using velora::testsupport::LoopbackConnection;

namespace {

struct Heard {
    std::string audio;
    std::vector<std::string> titles;  // the non-empty blocks, padding removed
    int emptyBlocks = 0;
};

// Splits what a station sent after its header block into audio and blocks.
Heard listen(const std::string& body, std::size_t metaint) {
    Heard heard;
    std::size_t at = 0;
    while (at < body.size()) {
        const std::size_t audio = std::min(metaint, body.size() - at);
        heard.audio += body.substr(at, audio);
        at += audio;
        // Audio that ends exactly on a metadata point has no block after it, so there may be no
        // length byte left to read.
        if (at >= body.size()) break;
        // The length byte counts units of 16 bytes. Without the cast, 255 could be read as -1
        // where char is signed, instead of giving 4080.
        const std::size_t length = static_cast<unsigned char>(body[at]) * 16u;
        const std::string block = body.substr(at + 1, length);
        at += 1 + length;
        if (length == 0) {
            ++heard.emptyBlocks;
        } else {
            EXPECT_EQ(block.size(), length) << "a whole block";
            // Titles are padded with NULs, so the text ends at the first one. A block filled to
            // its last byte has none and is taken whole.
            heard.titles.push_back(block.substr(0, block.find('\0')));
        }
    }
    return heard;
}

// The letters repeat every 26 bytes, so lost or shifted audio shows up in a comparison. At 10000
// bytes the track ends on "p" and the next loop starts at "a", which makes the seam visible too.
std::string trackOf(std::size_t size) {
    std::string track(size, '\0');
    for (std::size_t i = 0; i < size; ++i) track[i] = static_cast<char>('a' + i % 26);
    return track;
}

TEST(IcyStationTest, LoopsTheTrackWithATitlePerLoopAndEmptyBlocksBetween) {
    IcyStation::Options options;
    options.track = trackOf(10000);
    options.metaint = 3000;
    options.loops = 3;
    IcyStation station(options);
    LoopbackConnection connection(station.port());
    connection.send("GET / HTTP/1.1\r\nHost: x\r\nicy-metadata: 1\r\n\r\n");
    const std::string all = connection.receiveUntilClosed();
    const std::string head = IcyStation::headerBlock(options);
    ASSERT_EQ(all.substr(0, head.size()), head);
    EXPECT_EQ(head.substr(0, 12), "ICY 200 OK\r\n");
    EXPECT_NE(head.find("icy-metaint: 3000\r\n"), std::string::npos);
    const Heard heard = listen(all.substr(head.size()), options.metaint);
    EXPECT_EQ(heard.audio, options.track + options.track + options.track);
    EXPECT_EQ(heard.titles, (std::vector<std::string>{IcyStation::streamTitle("Loop", 1),
                                                     IcyStation::streamTitle("Loop", 2),
                                                     IcyStation::streamTitle("Loop", 3)}));
    // Points fall after 3000, 6000 and so on up to 27000 bytes. The one at 30000 is the end of the
    // stream, so nine blocks remain, three of them with titles.
    EXPECT_EQ(heard.emptyBlocks, 9 - 3) << "nine metadata points before the end of 30000 bytes";
    EXPECT_EQ(station.recorder().requests().front().header("icy-metadata"), "1");
}

TEST(IcyStationTest, ModesAndOptionsShapeTheHeaderBlock) {
    IcyStation::Options options;
    options.mode = IcyStation::Mode::Nanocaster;
    options.metaint = 0;
    options.extraHeaderLines = {"Content-Length: -5"};
    const std::string head = IcyStation::headerBlock(options);
    EXPECT_EQ(head.substr(0, 17), "HTTP/1.0 200 OK\r\n");
    EXPECT_NE(head.find("Server: Nanocaster\r\n"), std::string::npos);
    EXPECT_EQ(head.find("icy-metaint"), std::string::npos);
    // Extra lines are passed on unchanged, even a negative length, and come last before the blank
    // line.
    EXPECT_NE(head.find("Content-Length: -5\r\n\r\n"), std::string::npos);
}

TEST(IcyStationTest, LargestTitleBlockAndSplitHeaderArriveWhole) {
    IcyStation::Options options;
    options.track = trackOf(5000);
    options.metaint = 4000;
    options.titleUnits = 255;
    options.loops = 1;
    options.splitHeaderAt = 5;
    IcyStation station(options);
    LoopbackConnection connection(station.port());
    // This request does not ask for metadata, yet the station still sends it.
    connection.send("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
    const std::string all = connection.receiveUntilClosed();
    const std::string head = IcyStation::headerBlock(options);
    ASSERT_EQ(all.substr(0, head.size()), head);
    const Heard heard = listen(all.substr(head.size()), options.metaint);
    EXPECT_EQ(heard.audio, options.track);
    EXPECT_EQ(heard.titles, (std::vector<std::string>{IcyStation::streamTitle("Loop", 1)}));
    // One point, at 4000, lies inside the 5000 bytes, so there is one length byte and one block of
    // 255 units.
    EXPECT_EQ(all.size(), head.size() + 5000 + 1 + 255 * 16);
}

}  // namespace
