#include "Classes/StreamPlayReport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "support/AudioFixtures.h"
#include "support/TempDirectory.h"
#include "testserver/IcyStation.h"

using namespace velora::app;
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

}  // namespace
