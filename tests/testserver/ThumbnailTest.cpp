/*
 * Checks how thumbnail sizes are parsed, then fetches thumbnails over HTTP from a cloud service
 * running on the test server. Files are put straight into the service's store, and the content ID
 * this returns goes into the request path, with the size in the query. Image replies are decoded
 * again and judged by their pixel size, and for video by a sampled colour too.
 */
#include <gtest/gtest.h>

#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/PngCodec.h"
#include "support/system/AudioFixtures.h"
#include "support/system/TempDirectory.h"
#include "support/graphics/TestPictures.h"
#include "testserver/CloudService.h"
#include "testserver/ThumbnailSize.h"

using namespace velora::testserver;
using namespace velora::testsupport;
using velora::platform::graphics::ImageDecoder;
using velora::platform::graphics::PngCodec;

namespace {

// Sides from 16 to 2048 are accepted, ends included, so 15 and 2049 fail. Names are matched with
// their case, text left over after the second side is refused, and a side too large for an int
// must give nullopt and not wrap round.
TEST(ThumbnailSizeTest, NamesAndBoxesWithinTheSidesTheServiceHandsOut) {
    struct Case {
        std::string text;
        std::optional<ThumbnailSize> box;
    };
    const Case cases[] = {
        {"small", ThumbnailSize{160, 160}}, {"big", ThumbnailSize{1024, 1024}}, {"16x2048", ThumbnailSize{16, 2048}},
        {"120x90", ThumbnailSize{120, 90}}, {"15x100", std::nullopt},           {"100x2049", std::nullopt},
        {"120", std::nullopt},              {"x", std::nullopt},                {"-20x20", std::nullopt},
        {"20x20x", std::nullopt},           {"", std::nullopt},                 {"Small", std::nullopt},
        {"99999999999x20", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ThumbnailSize::parse(c.text), c.box) << c.text;
}

class ThumbnailServiceTest : public ::testing::Test {
protected:
    TestServer server;
    // Built on server, so it must stay declared after it.
    CloudService cloud{server};
    std::unique_ptr<httplib::Client> client;

    void SetUp() override {
        server.start();
        client = std::make_unique<httplib::Client>(server.baseUrl());
    }
    // Members are destroyed in reverse order, cloud before server, so the server is stopped while
    // cloud still exists.
    void TearDown() override { server.stop(); }

    std::string add(const std::string& name, const Bytes& bytes) {
        return cloud.store().addContent(cloud.store().topCatalogID(), name, bytes).value.contentID;
    }
    httplib::Result get(const std::string& contentID, const std::string& size) {
        // An empty size leaves the query out altogether, which is a request of its own: a stored
        // picture then comes back whole, and a video gives its frame at full size.
        return client->Get(std::string(CloudAddresses::kThumbnailPrefix) + contentID + (size.empty() ? "" : "?size=" + size));
    }
};

TEST_F(ThumbnailServiceTest, PicturesAreFittedIntoTheBoxAsJpegNeverEnlarged) {
    const Bytes wide = *PngCodec::encode(TestPictures::photoLike(1200, 600));
    const Bytes tall = *PngCodec::encode(TestPictures::photoLike(100, 400));
    const std::string wideID = add("wide.png", wide);
    const std::string tallID = add("tall.png", tall);
    struct Case {
        std::string id;
        std::string size;
        int width;
        int height;
    };
    // The tighter side sets the scale. For 1200x600 in 300x50 that is 50/600, giving 100x50; for
    // 100x400 in "small" it is 160/400, giving 40x160. Where the box is larger than the picture,
    // as with 100x400 in "big", the size stays as it is.
    const Case cases[] = {
        {wideID, "small", 160, 80}, {wideID, "big", 1024, 512},  {wideID, "300x50", 100, 50},
        {tallID, "small", 40, 160}, {tallID, "big", 100, 400},   {tallID, "2048x2048", 100, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size + " of " + c.id);
        auto reply = get(c.id, c.size);
        ASSERT_TRUE(reply);
        ASSERT_EQ(reply->status, 200);
        Bytes body(reply->body.begin(), reply->body.end());
        ASSERT_GE(body.size(), 2u);
        // FF D8 opens every JPEG. The stored files are PNG, so these bytes show that the thumbnail
        // was encoded anew.
        EXPECT_EQ(body[0], 0xFF);
        EXPECT_EQ(body[1], 0xD8);
        auto decoded = ImageDecoder::decode(body);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded.image->pixelWidth(), c.width);
        EXPECT_EQ(decoded.image->pixelHeight(), c.height);
    }
    auto first = get(wideID, "small");
    auto again = get(wideID, "small");
    EXPECT_EQ(again->body, first->body);
    // Without a size the stored PNG must come back byte for byte.
    auto whole = get(wideID, "");
    EXPECT_EQ(whole->body, std::string(wide.begin(), wide.end()));
}

TEST_F(ThumbnailServiceTest, NonPicturesAndUndecodablePicturesGiveNotFound) {
    const std::string text = add("notes.txt", Bytes{'a', 'b'});
    // Starts like a JPEG but holds no picture, so it gets past a look at the name or first bytes
    // and fails only in decoding.
    const std::string broken = add("broken.jpg", Bytes{0xFF, 0xD8, 0xFF, 0x00});
    for (const std::string& id : {text, broken, std::string("no-such-id")}) {
        auto reply = get(id, "small");
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 404) << id;
    }
}


TEST_F(ThumbnailServiceTest, VideosGiveTheirFrameAtOneSecondOrTheFirstOfAShorterClip) {
    TempDirectory folder;
    AudioFixtures fixtures(folder.path());
    const std::string colours = add("colours.mp4", AudioFixtures::contents(fixtures.colourClip("colours.mp4", 320, 240)));
    // Red, with a blue top-left quarter, for 0.4 s.
    const std::string shortClip = add("short.mov", AudioFixtures::contents(fixtures.videoClip("short.mov", 0.4, 64, 48, 0)));
    // 4000 bytes of value 7 under a video's name, from which no frame can be taken.
    const std::string damaged = add("damaged.mp4", Bytes(4000, 7));
    struct Case {
        std::string id;
        std::string size;
        int width;
        int height;
        std::uint32_t colour;  // away from the short clip's blue quarter
    };
    // The colour clip must show its segment at index 2, the one expected at one second. The short
    // clip ends at 0.4 s, so its first frame is used, and at 64x48 it is not enlarged to fill the
    // 160 box.
    const Case cases[] = {
        {colours, "small", 160, 120, AudioFixtures::kColourClipSegments[2]},
        {colours, "", 320, 240, AudioFixtures::kColourClipSegments[2]},
        {colours, "big", 320, 240, AudioFixtures::kColourClipSegments[2]},
        {shortClip, "small", 64, 48, 0xff0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size + " of " + c.id);
        auto reply = get(c.id, c.size);
        ASSERT_TRUE(reply);
        ASSERT_EQ(reply->status, 200);
        auto decoded = ImageDecoder::decode(Bytes(reply->body.begin(), reply->body.end()));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded.image->pixelWidth(), c.width);
        EXPECT_EQ(decoded.image->pixelHeight(), c.height);
        // Sampled three quarters across and down, for example at (48, 36) of 64x48, well outside
        // the top-left quarter. The tolerance of 40 allows for losses in video and JPEG
        // compression.
        EXPECT_TRUE(TestPictures::near(TestPictures::pixelAt(*decoded.image, c.width * 3 / 4, c.height * 3 / 4),
                                       TestPictures::opaque(c.colour), 40));
    }
    EXPECT_EQ(get(colours, "small")->body, get(colours, "small")->body) << "kept";
    EXPECT_EQ(get(damaged, "small")->status, 404);
    // Unlike a picture, a video asked for without a size does not fall back to its stored bytes.
    EXPECT_EQ(get(damaged, "")->status, 404);
}

}  // namespace
