/*
 * Runs the shared Common object through its helpers: shortened names, icons, picture scaling, the
 * lists and tokens kept per account, playback, cleaning up and saving photos. The first fixture
 * points the data directory at a temporary folder and signs in a fixed account, so the saved files
 * can be checked by name. The second puts a loopback server in place of the store lookup and
 * drives the version check through the main run loop until it reports its end. Common, the
 * session, the defaults and the player slots outlive a test, so much of TearDown is putting them
 * back.
 */
#include "Classes/session/Common.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>

#include "Classes/session/PlayListMusicModel.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/media/MusicPlayerSlots.h"
#include "Classes/session/MusicPlayback.h"
#include "Classes/session/VersionCheckSettings.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DamagedFile.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PngCodec.h"
#include "platform/stores/DeviceStorePaths.h"
#include "Classes/session/core/LocalPhotoRecord.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/UIImage.h"
#include "support/system/TempDirectory.h"
#include "support/ui/VisibleAlerts.h"
#include "testserver/AppStoreLookup.h"

using namespace velora::app;
using velora::testserver::AppStoreLookup;
using velora::testserver::TestServer;
using velora::testsupport::TempDirectory;

namespace {

// A stream player that records what it was told.
class RecordingStreamPlayer : public AudioStreamPlayer {
public:
    explicit RecordingStreamPlayer(std::string url) : url(std::move(url)) {}
    void start() override { playing = true, ++starts; }
    void stop() override { playing = false, ++stops; }
    bool isPlaying() const override { return playing; }

    std::string url;
    bool playing = false;
    int starts = 0;
    int stops = 0;
};

class CommonTest : public ::testing::Test {
protected:
    TempDirectory data;
    Common& common = Common::sharedManager();
    AppContextManagement& session = AppContextManagement::shareAppContextManagement();

    void SetUp() override {
        Paths::setDataDirectory(data.path().string());
        UserDefaults::resetStandardUserDefaults();
        ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
        session.setUserID("13800138000");
    }
    void TearDown() override {
        velora::testsupport::dismissVisibleAlerts();
        session.setUserID(std::nullopt);
        session.localPhotoURLArr().replace({});
        common.setPicType(0);
        session.setIsLogoff(false);
        MusicPlayerSlots::setStreamPlayer(nullptr);
        // The maker installed by the playback test writes to a vector on that test's stack, so it
        // must not stay installed.
        AudioStreamPlayer::installMaker(nullptr);
        Paths::setDataDirectory("");
        UserDefaults::resetStandardUserDefaults();
    }

    static std::string documents(const std::string& name) { return Paths::documentsDirectory() + "/" + name; }
    static bool exists(const std::string& path) { return FileManager::defaultManager().fileExists(path); }
    static std::vector<std::string> documentsEntries() {
        return FileManager::defaultManager().contentsOfDirectory(Paths::documentsDirectory()).value_or(
            std::vector<std::string>{});
    }
};

// The limit is 15 UTF-16 units: a longer name keeps its first 8 units and last 7 around three
// dots. Where a cut would fall inside a surrogate pair, that end keeps one unit less. Eight emoji
// are 16 units, so the front keeps four (8 units) and the back three, since a seventh unit would
// be half a pair.
TEST_F(CommonTest, MovieNamesAreShortenedByUtf16UnitsWithoutSplittingPairs) {
    const std::pair<std::string, std::string> cases[] = {
        {"abcdefghijklmnop", "abcdefgh...jklmnop"},
        {"abcdefghijklmno", "abcdefghijklmno"},
        {"一二三四五六七八九十一二三四五六", "一二三四五六七八...十一二三四五六"},
        {"😀😀😀😀😀😀😀😀", "😀😀😀😀...😀😀😀"},
        {"a😀😀😀😀😀😀😀😀", "a😀😀😀...😀😀😀"},
        {"", ""},
    };
    for (const auto& [name, shown] : cases) EXPECT_EQ(Common::getMovieNameByFullName(name), shown) << name;
    EXPECT_EQ(Text::utf16Length(Common::getMovieNameByFullName("abcdefghijklmnop")), 18u);
}

// The expected icons fix the matching rule too: MP3 finds the icon of mp3, while JPG gets the
// default one that unknown suffixes get. A suffix that looks like a path, such as ../png, also
// ends at the default.
TEST_F(CommonTest, IconsBySuffix) {
    const std::pair<std::string, std::string> cases[] = {
        {"png", "png"}, {"jpg", "png"},        {"bmp", "png"},        {"JPG", "defautldoc"}, {"mp3", "mp3"},
        {"MP3", "mp3"}, {"mp4", "mov"},        {"doc", "doc"},        {"", "defautldoc"},    {"../png", "defautldoc"},
    };
    for (const auto& [suffix, icon] : cases) {
        const UIImageRef image = common.getLogoBySuffix(suffix);
        ASSERT_TRUE(image) << suffix;
        EXPECT_EQ(std::filesystem::path(image->name()).stem(), icon) << suffix;
    }
}

TEST_F(CommonTest, PicturesAreScaledForUploadAboveTheThreshold) {
    // The limit itself counts as too large: 513024 bytes are scaled, one byte less is not.
    EXPECT_FALSE(Common::isScaledForUpload(513023));
    EXPECT_TRUE(Common::isScaledForUpload(513024));

    // Noise does not compress: 600 x 400 pixels make a PNG of about 960 kB.
    auto bitmap = graphics::Bitmap::create(600, 400);
    std::mt19937 noise(7);
    for (int y = 0; y < bitmap->height(); ++y) {
        for (int x = 0; x < bitmap->width(); ++x) bitmap->row(y)[x] = noise() | 0xFF000000u;
    }
    bitmap->markDirty();
    const graphics::Image large(bitmap);
    EXPECT_EQ(common.scaleImage(large).pixelWidth(), 600) << "full size while picType is 0";
    common.setPicType(1);
    // With picType 1 both sides shrink to 0.3 of their length, 600 to 180 and 400 to 120, so the
    // proportions stay.
    const graphics::Image scaled = common.scaleImage(large);
    EXPECT_EQ(scaled.pixelWidth(), 180);
    EXPECT_EQ(scaled.pixelHeight(), 120);
    // 60 x 40 pixels at four bytes are 9600 bytes even before compression, far below the limit, so
    // picType 1 changes nothing here.
    const graphics::Image small(graphics::Bitmap::create(60, 40));
    EXPECT_EQ(common.scaleImage(small).pixelWidth(), 60) << "a small encoding stays as it is";
}

// savePic names the file after the session's user, readPic after the account stored in the
// defaults. The two can differ, which is why the list reads as empty until the defaults hold the
// same number.
TEST_F(CommonTest, PictureListIsSavedUnderTheSessionAndReadUnderTheRememberedAccount) {
    common.savePic(Array::make({"a", "b"}));
    EXPECT_TRUE(exists(documents("13800138000a.out")));
    EXPECT_EQ(common.readPic()->size(), 0u) << "nobody remembered yet";
    UserDefaults::standardUserDefaults().setObject("13800138000", Common::kUserNameKey);
    EXPECT_EQ(common.readPic()->size(), 2u);
    common.clearPic();
    EXPECT_FALSE(exists(documents("13800138000a.out")));
}

TEST_F(CommonTest, ContactLogAndMusicList) {
    EXPECT_TRUE(common.readContactLog()->empty());
    common.saveContactLog(Array::make({Dict::make({{"time", "t"}})}));
    EXPECT_TRUE(exists(documents("13800138000.out")));
    EXPECT_EQ(common.readContactLog()->size(), 1u);

    EXPECT_TRUE(common.getLocalMusicList()->empty());
    common.saveLocalMusicList(Array::make({Value(std::make_shared<PlayListMusicModel>())}));
    EXPECT_EQ(common.getLocalMusicList()->size(), 1u);
    common.clearLocalMusicList();
    // The music list has one fixed file name without an account in it, unlike the contact log.
    EXPECT_FALSE(exists(documents(Common::kMusicListFile)));
}

// Reading has a side effect here: a file that cannot be read as a list is moved to its name plus
// DamagedFile::kSuffix, so the content is kept and the name is free for the next save.
TEST_F(CommonTest, DamagedListsReadAsEmptyAndAreSetAside) {
    UserDefaults::standardUserDefaults().setObject("13800138000", Common::kUserNameKey);
    for (const std::string file : {"13800138000.out", "13800138000a.out", "localMusic.out"}) {
        ASSERT_TRUE(FileManager::defaultManager().writeAtomically(documents(file), std::string_view("not a list")));
    }
    EXPECT_TRUE(common.readContactLog()->empty());
    EXPECT_TRUE(common.readPic()->empty());
    EXPECT_TRUE(common.getLocalMusicList()->empty());
    for (const std::string file : {"13800138000.out", "13800138000a.out", "localMusic.out"}) {
        EXPECT_FALSE(exists(documents(file))) << file;
        EXPECT_TRUE(exists(documents(file + DamagedFile::kSuffix))) << file;
    }
    common.saveLocalMusicList(Array::make({Value(std::make_shared<PlayListMusicModel>())}));
    EXPECT_EQ(common.getLocalMusicList()->size(), 1u);
}

// An account text that cannot be a file name must still give a usable list, and saving and reading
// must agree on the name. The size of 1 shows that, since each save writes one entry.
TEST_F(CommonTest, AccountTextsNeverNameFilesOutsideDocuments) {
    for (const std::string account : {"../x", "a/b", "", "(null)", "../../../tmp/evil"}) {
        session.setUserID(account);
        common.saveContactLog(Array::make({"entry"}));
        common.savePic(Array::make({"pic"}));
        EXPECT_EQ(common.readContactLog()->size(), 1u) << account;
        UserDefaults::standardUserDefaults().setObject(account, Common::kUserNameKey);
        EXPECT_EQ(common.readPic()->size(), 1u) << account;
    }
    // The whole data folder is walked and not just Documents, because a text like ../x would put
    // its file beside that folder.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data.path())) {
        EXPECT_TRUE(FileManager::isInside(data.path().string(), entry.path().string())) << entry.path();
        if (entry.is_regular_file() && entry.path().extension() == ".out") {
            EXPECT_EQ(entry.path().parent_path(), Paths::documentsDirectory()) << entry.path();
        }
    }
    // No account at all is a different case from an odd text: nothing is written, so the folder
    // listing stays the same.
    session.setUserID(std::nullopt);
    const auto before = documentsEntries();
    common.saveContactLog(Array::make({"entry"}));
    common.savePic(Array::make({"pic"}));
    EXPECT_EQ(documentsEntries(), before) << "no account, no file";
}

// Tokens are appended and not replaced: t1, other and t2 make three entries, and the first account
// reads back t2, its latest. An account with no entry gets "0", and without an account nothing is
// added.
TEST_F(CommonTest, SyncTokensAreAppendedAndTheLastOneOfTheAccountWins) {
    EXPECT_EQ(common.getUserSyncToken(), "0");
    common.saveUserSyncToken("t1");
    session.setUserID("13900139000");
    common.saveUserSyncToken("other");
    session.setUserID("13800138000");
    common.saveUserSyncToken("t2");
    EXPECT_EQ(common.getUserSyncToken(), "t2");
    EXPECT_EQ(UserDefaults::standardUserDefaults().arrayForKey(Common::kSyncTokenKey)->size(), 3u);
    session.setUserID("13700137000");
    EXPECT_EQ(common.getUserSyncToken(), "0");
    session.setUserID(std::nullopt);
    common.saveUserSyncToken("nobody");
    EXPECT_EQ(UserDefaults::standardUserDefaults().arrayForKey(Common::kSyncTokenKey)->size(), 3u);
}

TEST_F(CommonTest, TokenTimeoutAlertSignsOutOnAnyButtonEachTime) {
    common.isTokenTimeoutCheck(1042);
    common.isTokenTimeoutCheck(1042);
    const auto alerts = UIAlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 2u) << "not deduplicated";
    for (const auto& alert : alerts) {
        EXPECT_EQ(alert->tag(), Common::kTokenTimeoutAlertTag);
        EXPECT_EQ(alert->title(), "登录超时");
        EXPECT_EQ(alert->message(), "请重新登录！");
        // The first alert's button has already signed the user out, so the state is put back;
        // otherwise the second alert would pass without doing anything.
        session.setUserID("13800138000");
        session.setIsLogoff(false);
        alert->tapButtonWithTitle("确定");
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return session.isLogoff(); }, std::chrono::seconds(5)));
        EXPECT_EQ(session.userID(), std::nullopt);
    }
}

TEST_F(CommonTest, StreamedPlayReplacesTheStreamPlayer) {
    MusicPlayback::install(MusicPlayerSlots::playbackHooks());
    std::vector<std::shared_ptr<RecordingStreamPlayer>> made;
    // Catches the making of stream players, so no real stream is opened. The vector shares
    // ownership, which lets the test ask a player after it was replaced.
    AudioStreamPlayer::installMaker([&](const Url& url) {
        made.push_back(std::make_shared<RecordingStreamPlayer>(url.absoluteString()));
        return made.back();
    });
    common.playMusic("http://music.test/歌 1.mp3");
    ASSERT_EQ(made.size(), 1u);
    // The address is percent-encoded from UTF-8: the character takes three bytes, E6 AD 8C, and
    // the space becomes %20, while the slashes stay.
    EXPECT_EQ(made[0]->url, "http://music.test/%E6%AD%8C%201.mp3");
    EXPECT_TRUE(made[0]->playing);
    common.playMusic("http://music.test/2.mp3");
    ASSERT_EQ(made.size(), 2u);
    EXPECT_FALSE(made[0]->playing);
    EXPECT_EQ(MusicPlayerSlots::streamPlayer(), made[1]);
    common.stopPlay();
    EXPECT_FALSE(made[1]->playing);
    EXPECT_EQ(MusicPlayerSlots::streamPlayer(), made[1]) << "stopPlay keeps the stream player";
    MusicPlayerSlots::stopAndClearAll();
    EXPECT_FALSE(MusicPlayerSlots::streamPlayer());
}

// What counts is the extension: a.jpg_temp has one ending in _temp and goes, c_temp has none and
// stays. The argument names a folder inside Documents, and its subfolders are left alone, so sub
// needs a call of its own.
TEST_F(CommonTest, UnusedWorkFilesAreCleared) {
    const FileManager& files = FileManager::defaultManager();
    files.createDirectory(documents("sub"), true);
    for (const std::string name : {"a.jpg_temp", "b.jpg", "c_temp", "sub/d.mp3_temp", "sub/e.mp3"}) {
        files.writeAtomically(documents(name), std::string_view("x"));
    }
    common.clearUnusedFile("");
    EXPECT_FALSE(exists(documents("a.jpg_temp")));
    EXPECT_TRUE(exists(documents("b.jpg")));
    EXPECT_TRUE(exists(documents("c_temp"))) << "no extension";
    EXPECT_TRUE(exists(documents("sub/d.mp3_temp")));
    common.clearUnusedFile("sub");
    EXPECT_FALSE(exists(documents("sub/d.mp3_temp")));
    EXPECT_TRUE(exists(documents("sub/e.mp3")));
    const std::string outside = (data.path() / "f.jpg_temp").string();
    files.writeAtomically(outside, std::string_view("x"));
    common.clearUnusedFile("..");
    EXPECT_TRUE(exists(outside)) << "nothing outside Documents";
}

TEST_F(CommonTest, TheRecordedLocalCopyGoesBackToTheSavedPhotos) {
    const std::string copy = documents("copy.png");
    const auto png = graphics::PngCodec::encode(graphics::Image(graphics::Bitmap::create(4, 3)));
    ASSERT_TRUE(png && FileManager::defaultManager().writeAtomically(copy, *png));
    const auto record = [](const std::string& url, const std::string& path) {
        return LocalPhotoRecord{{"DocumentEntity", 1, 0}, "13800138000", "c", url, path};
    };
    session.localPhotoURLArr().replace({record("library://1", ""), record("library://2", copy)});
    const auto saved = [] {
        return FileManager::defaultManager().contentsOfDirectory(DeviceStorePaths::picturesDirectory())
            .value_or(std::vector<std::string>{});
    };
    common.saveToPhotoAlbum("library://1");
    common.saveToPhotoAlbum("library://none");
    common.saveToPhotoAlbum("library://2");
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !saved().empty(); }, std::chrono::seconds(5)));
    EXPECT_EQ(saved().size(), 1u) << "only the record with a local copy";
}

TEST_F(CommonTest, UploadNamesCarryTheTime) {
    const std::string name = common.getUPloadFileName();
    EXPECT_EQ(name.rfind("velora_", 0), 0u);
    // 14 characters follow the prefix, as many as a four-digit year and five two-digit fields
    // take.
    EXPECT_EQ(name.size(), std::string("velora_").size() + 14);
}

// The update check against the loopback App Store lookup.
class CommonVersionCheckTest : public ::testing::Test {
protected:
    TestServer server;
    AppStoreLookup lookup;
    Common& common = Common::sharedManager();
    std::vector<std::string> opened;

    void SetUp() override {
        lookup.install(server);
        server.start();
        VersionCheckSettings::shared().lookupAddress = AppStoreLookup::lookupAddress(server);
        VersionCheckSettings::shared().storePageAddress = AppStoreLookup::storePageAddress(server);
        VersionCheckSettings::shared().storeId = "123";
        Bundle::mainBundle().setObjectForInfoDictionaryKey(Bundle::kVersionKey, "1.0");
        // Records the address in place of opening it; it captures this, so TearDown has to take it
        // out again.
        common.setURLOpener([this](const std::string& address) { opened.push_back(address); });
    }
    void TearDown() override {
        velora::testsupport::dismissVisibleAlerts();
        common.setURLOpener(nullptr);
        VersionCheckSettings::shared() = VersionCheckSettings();
        Bundle::mainBundle().restoreDefaults();
        NetworkFlagsSource::install(nullptr);
        server.stop();
    }

    // Runs the check to its end; the alerts it left.
    std::vector<std::shared_ptr<UIAlertView>> check() {
        common.getLastVersion();
        // This works only because getLastVersion marks the check as running before it returns;
        // otherwise the wait would end at once, with no answer in.
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return !common.isCheckingVersion(); }, std::chrono::seconds(20)));
        return UIAlertView::visibleAlerts();
    }
};

TEST_F(CommonVersionCheckTest, ANewerPublishedVersionOffersTheStorePage) {
    lookup.setPublishedVersion("1.1");
    auto alerts = check();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "提示");
    EXPECT_EQ(alerts[0]->message(), "是否获取最新版本？");
    alerts[0]->tapButtonWithTitle("取消");
    // The cancelled alert must be off the screen first, or the second check would find two.
    RunLoop::main().runUntil([] { return UIAlertView::visibleAlerts().empty(); }, std::chrono::seconds(5));
    EXPECT_TRUE(opened.empty());

    alerts = check();
    ASSERT_EQ(alerts.size(), 1u);
    alerts[0]->tapButtonWithTitle("确定");
    RunLoop::main().runUntil([&] { return !opened.empty(); }, std::chrono::seconds(5));
    EXPECT_EQ(opened, std::vector<std::string>{server.baseUrl() + AppStoreLookup::kStorePagePrefix + "123"});
}

TEST_F(CommonVersionCheckTest, NoOfferWithoutADifferentPublishedVersion) {
    lookup.setPublishedVersion("1.0");
    EXPECT_TRUE(check().empty()) << "the same version";
    lookup.setPublishedVersion(std::nullopt);
    EXPECT_TRUE(check().empty()) << "no results";
}

TEST_F(CommonVersionCheckTest, HostileRepliesOfferNothing) {
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    // An offer needs results to be an array of objects whose version is a string, and the replies
    // break this in different places. 9.9 is above the installed 1.0, so a reply taken for valid
    // would show as an alert.
    const std::string replies[] = {
        "garbage",
        "",
        deep,
        R"({"results": {"version": "9.9"}})",
        R"({"results": "9.9"})",
        R"({"results": []})",
        R"({"results": [{"version": 9.9}]})",
        R"({"results": [{"name": "no version"}]})",
        R"({"results": [{"version": "9.9"}, 7]})",
        R"(["results"])",
    };
    for (const std::string& reply : replies) {
        lookup.setRawReply(reply);
        EXPECT_TRUE(check().empty()) << reply.substr(0, 60);
        velora::testsupport::dismissVisibleAlerts();
    }
    // Shows that each reply was really fetched; with no request sent, the empty alert lists would
    // prove nothing.
    EXPECT_EQ(lookup.lookups(), static_cast<int>(std::size(replies)));
}

TEST_F(CommonVersionCheckTest, ALaterCheckReplacesOneStillWaitingForItsAnswer) {
    VersionCheckSettings::shared().lookupAddress = "http://127.0.0.1:9/lookup?id=%@";  // refused at once
    // The loop is not run between the two checks, so the refusal can arrive only while the second
    // one waits.
    common.getLastVersion();
    VersionCheckSettings::shared().lookupAddress = AppStoreLookup::lookupAddress(server);
    lookup.setPublishedVersion("1.1");
    const auto alerts = check();
    EXPECT_EQ(alerts.size(), 1u) << "the refused check's failure does not end the later one's wait";
}

// isUpload starts the version check, and only if the network is reachable. With flags of 0 the
// check is not even marked as running, so there is nothing to wait for.
TEST_F(CommonVersionCheckTest, TheCheckStartsOnlyWithANetwork) {
    lookup.setPublishedVersion("2.0");
    auto network = ManualNetworkFlagsSource::install(0);
    common.isUpload();
    EXPECT_FALSE(common.isCheckingVersion());
    network->setFlags(kReachabilityFlagReachable);
    common.isUpload();
    EXPECT_TRUE(common.isCheckingVersion());
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !common.isCheckingVersion(); }, std::chrono::seconds(20)));
    EXPECT_EQ(UIAlertView::visibleAlerts().size(), 1u);
}

}  // namespace
