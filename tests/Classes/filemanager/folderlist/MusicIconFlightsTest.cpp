/*
 * Checks the count of music icons in flight and the stream that starts when it falls back to zero.
 * A maker installed in SetUp() hands out recording players in place of real ones, so a test can
 * read which address was opened and how often it was started or stopped. The player slots and the
 * application context are shared by the whole process, so TearDown() puts them back.
 */
#include "Classes/filemanager/folderlist/MusicIconFlights.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/media/AudioStreamPlayer.h"
#include "Classes/media/MusicPlayerSlots.h"
#include "Classes/session/core/AppContextManagement.h"
#include "platform/foundation/Url.h"

namespace velora::app {
namespace {

class RecordingStreamPlayer : public AudioStreamPlayer {
public:
    // The parameter hides the member of the same name, but the initializer still moves the
    // parameter into the member.
    explicit RecordingStreamPlayer(std::string url) : url(std::move(url)) {}
    void start() override { ++starts; }
    void stop() override { ++stops; }
    std::string url;
    int starts = 0;
    int stops = 0;
};

CloudFileModel song(const std::string& name, const std::string& address, const char* style = "2") {
    CloudFileModel file;
    file.setFileWebNameString(name);
    file.setFilePresentURL(address);
    file.setFileStyleString(style);
    return file;
}

class MusicIconFlightsTest : public ::testing::Test {
protected:
    std::vector<std::shared_ptr<RecordingStreamPlayer>> made;
    MusicIconFlights flights;

    void SetUp() override {
        AudioStreamPlayer::installMaker([this](const Url& url) {
            // The fixture keeps its own reference, so the counters can still be read after a slot
            // has let the player go.
            made.push_back(std::make_shared<RecordingStreamPlayer>(url.absoluteString()));
            return made.back();
        });
    }
    void TearDown() override {
        // The maker captures this fixture, so it must be gone before the fixture is destroyed.
        AudioStreamPlayer::installMaker(nullptr);
        MusicPlayerSlots::stopAndClearAll();
        auto& context = AppContextManagement::shareAppContextManagement();
        context.setIsNetWorkMusicPlay(false);
        context.setPlayMusicNmae(std::nullopt);
    }
};

TEST_F(MusicIconFlightsTest, OnlyMusicAtAWebAddressStreams) {
    EXPECT_TRUE(MusicIconFlights::isStreamable(song("a.mp3", "http://music.test/a.mp3")));
    // Style and name are those of the streamable song above, so the address alone decides here and
    // in the next check.
    EXPECT_FALSE(MusicIconFlights::isStreamable(song("a.mp3", "file:///etc/passwd")));
    EXPECT_FALSE(MusicIconFlights::isStreamable(song("a.mp3", "")));
    EXPECT_FALSE(MusicIconFlights::isStreamable(song("a.jpg", "http://music.test/a.jpg", "1")));
}

TEST_F(MusicIconFlightsTest, TheLastIconToLandStreamsItsSongOnce) {
    flights.takeOff();
    flights.takeOff();
    EXPECT_EQ(flights.inFlight(), 2);
    flights.land(song("one.mp3", "http://music.test/one.mp3"));
    EXPECT_TRUE(made.empty()) << "one is still in flight";
    flights.land(song("two.mp3", "http://music.test/two.mp3"));
    EXPECT_EQ(flights.inFlight(), 0);
    ASSERT_EQ(made.size(), 1u);
    // The song that counts is the one passed with the last landing; "one.mp3" never gets a player.
    EXPECT_EQ(made[0]->url, "http://music.test/two.mp3");
    EXPECT_EQ(made[0]->starts, 1);
    EXPECT_EQ(MusicPlayerSlots::streamPlayer(), made[0]);
    EXPECT_EQ(AppContextManagement::shareAppContextManagement().playMusicNmae(), "two.mp3");
    EXPECT_TRUE(AppContextManagement::shareAppContextManagement().isNetWorkMusicPlay());
}

TEST_F(MusicIconFlightsTest, ANewStreamStopsTheOneBefore) {
    flights.takeOff();
    flights.land(song("one.mp3", "http://music.test/one.mp3"));
    flights.takeOff();
    flights.land(song("two.mp3", "http://music.test/two.mp3"));
    ASSERT_EQ(made.size(), 2u);
    // The count is back at zero after each landing, so both songs get a player, and starting the
    // second stops the first.
    EXPECT_EQ(made[0]->stops, 1);
    EXPECT_EQ(MusicPlayerSlots::streamPlayer(), made[1]);
}

}  // namespace
}  // namespace velora::app
