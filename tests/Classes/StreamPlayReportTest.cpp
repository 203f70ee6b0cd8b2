#include "Classes/StreamPlayReport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/foundation/ManualClock.h"
#include "support/system/AudioFixtures.h"
#include "support/system/TempDirectory.h"
#include "testserver/IcyStation.h"

using namespace velora::app;
using velora::platform::Clock;
using velora::platform::ManualClock;
using namespace velora::testserver;
using namespace velora::testsupport;

namespace {

class StreamPlayReportTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("VELORA_AUDIO_OUTPUT", "unpaced", 1); }
    void TearDown() override { unsetenv("VELORA_AUDIO_OUTPUT"); }

    TempDirectory folder;
    AudioFixtures fixtures{folder.path()};
};

TEST_F(StreamPlayReportTest, AStationTitleThatWouldSteerTheTerminalIsShownEscaped) {
    const auto track = AudioFixtures::contents(fixtures.ffmpegTone("t.mp3", 0.5, {"-c:a", "libmp3lame", "-b:a", "128k"}));
    IcyStation::Options options;
    options.track.assign(track.begin(), track.end());
    options.metaint = 1024;
    // Retitles the terminal and clears it.
    options.titlePrefix = "\x1b]0;x\x07\x1b[2J";
    options.loops = 1;
    IcyStation station(options);
    std::ostringstream out, err;

    EXPECT_EQ(StreamPlayReport(out, err).playUrl(station.url()), 0) << err.str();

    EXPECT_NE(out.str().find("\ntitle StreamTitle='\\x1b]0;x\\x07\\x1b[2J 1';\n"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find_first_of("\x1b\x07"), std::string::npos);
}

// A new title in every loop of a short track: on a clock that stands, one
// shows (the first, or a later one that came before the main thread took it),
// then the latest once the track ends, not one line each.
TEST_F(StreamPlayReportTest, TitlesThatComeFasterThanTheirTurnsGiveWayToTheLatest) {
    const auto clock = ManualClock::install();
    const auto track = AudioFixtures::contents(fixtures.ffmpegTone("r.mp3", 0.1, {"-c:a", "libmp3lame", "-b:a", "128k"}));
    IcyStation::Options options;
    options.track.assign(track.begin(), track.end());
    options.metaint = 256;
    options.loops = 20;
    IcyStation station(options);
    std::ostringstream out, err;

    EXPECT_EQ(StreamPlayReport(out, err).playUrl(station.url()), 0) << err.str();
    Clock::install(nullptr);

    std::istringstream lines(out.str());
    std::vector<std::string> titles;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("title ", 0) == 0) titles.push_back(line);
    }
    ASSERT_FALSE(titles.empty()) << out.str();
    EXPECT_LE(titles.size(), 2u) << out.str();
    EXPECT_EQ(titles.back(), "title StreamTitle='Loop 20';");
}

}  // namespace
