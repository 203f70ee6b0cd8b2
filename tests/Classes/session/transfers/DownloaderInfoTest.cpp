/*
 * Checks the request for a download address that DownloaderInfo builds, and how the record
 * survives the keyed archive. The constructor takes the target path, the user, the content id and
 * size, and either a picture or a picture's address; downloaderInfoDict turns the request into
 * text values. Reading back restores most fields but resets the token and the share catalog.
 * Archives forged key by key then show which wrong values refuse the record and which are merely
 * dropped.
 */
#include "Classes/session/transfers/DownloaderInfo.h"

#include <gtest/gtest.h>

#include "platform/foundation/Array.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "Classes/session/transfers/TransferType.h"
#include "support/foundation/ForgedArchiveRecord.h"
#include "support/graphics/TestPictures.h"

using namespace velora::app;
using velora::testsupport::ForgedArchiveRecord;
using velora::testsupport::TestPictures;

namespace {

// Archives a copy, since the archiver takes a shared object and the tests hold plain ones.
std::shared_ptr<DownloaderInfo> roundTripped(const DownloaderInfo& info) {
    auto data = KeyedArchiver::archivedDataWithRootObject(Value(std::make_shared<DownloaderInfo>(info)));
    if (!data) return nullptr;
    return KeyedUnarchiver::unarchiveObjectWithData(*data).objectAs<DownloaderInfo>();
}

TEST(DownloaderInfoTest, TheAddressRequestCarriesTheSizeInDecimalAndNoShareCatalog) {
    struct Case {
        std::int64_t size;
        const char* text;
    };
    // 5,000,000,000 is beyond the range of 32 bits, so a narrower size would change its digits; 0
    // must still be written as text.
    for (const Case& c : {Case{0, "0"}, Case{5'000'000'000LL, "5000000000"}}) {
        DownloaderInfo info("/data/Documents/musicDir/abc.mp3", "13800138000", "C1", c.size, UIImageRef(),
                            TransferTypeMusic);
        const DictRef dict = info.downloaderInfoDict();
        EXPECT_EQ(dict->get("contentSize").string(), c.text);
        EXPECT_EQ(dict->get("MSISDN").string(), "13800138000");
        EXPECT_EQ(dict->get("ownerMSISDN").string(), "13800138000");
        EXPECT_EQ(dict->get("appName").string(), "Apple Velora");
        EXPECT_EQ(dict->get("contentID").string(), "C1");
        EXPECT_EQ(dict->get("savedPath").string(), "/data/Documents/musicDir/abc.mp3");
        EXPECT_EQ(dict->get("operation").string(), "0");
        EXPECT_EQ(dict->get("fileVersion").string(), "-1");
        EXPECT_TRUE(dict->get("entryShareCatalogID").isNil());
        EXPECT_EQ(info.saveFileName(), "abc.mp3");
    }
}

TEST(DownloaderInfoTest, ReadBackKeepsTheFieldsAndThumbnailButNotTheAddressOrToken) {
    DownloaderInfo withImage("/d/Documents/photo/p.jpg", "138", "C2", 4096,
                             std::make_shared<const UIImage>(TestPictures::photoLike(8, 6)), TransferTypePhoto);
    // Both values differ from the defaults, -1 and none, which the checks after reading back
    // expect.
    withImage.setDownloaderSyncToken("77");
    withImage.setEntryShaeCatalogID("share");
    auto read = roundTripped(withImage);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->savedPath(), "/d/Documents/photo/p.jpg");
    EXPECT_EQ(read->saveFileName(), "p.jpg");
    EXPECT_EQ(read->msMSDN(), "138");
    EXPECT_EQ(read->ownerMSDNID(), "138");
    EXPECT_EQ(read->contentID(), "C2");
    EXPECT_EQ(read->contentSize(), 4096);
    EXPECT_EQ(read->type(), TransferTypePhoto);
    EXPECT_EQ(read->downloaderSyncToken(), "-1");
    EXPECT_FALSE(read->entryShaeCatalogID());
    ASSERT_TRUE(read->thumbImage());
    EXPECT_EQ(read->thumbImage()->size().width, 8);

    // An optional string picks the constructor that takes a picture address; after reading back,
    // the record has neither address nor picture.
    DownloaderInfo withAddress("/d/Documents/v.mp4", "138", "C3", 1, std::optional<std::string>("http://t/1"),
                               TransferTypeVideo);
    EXPECT_EQ(withAddress.imageUrl(), "http://t/1");
    read = roundTripped(withAddress);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->imageUrl());
    EXPECT_FALSE(read->thumbImage());
}

TEST(DownloaderInfoTest, AThumbnailThatIsNoPictureReadsAsNoneAndKeepsTheRequest) {
    // Just these two values are in the archive, so the test also shows that absent fields do not
    // prevent reading.
    const Bytes data = ForgedArchiveRecord::archive(DownloaderInfo::kArchiveClassName, [](KeyedArchiver& coder) {
        coder.encodeObject(Value("/d/Documents/a.txt"), "SAVEDPATH");
        // Valid as data but not as a picture: the thumbnail alone is lost, unlike a value of the
        // wrong type, which refuses the archive.
        coder.encodeDataObject(Bytes{'n', 'o', 't', ' ', 'p', 'n', 'g'});
    });
    auto read = KeyedUnarchiver::unarchiveObjectWithData(data).objectAs<DownloaderInfo>();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->savedPath(), "/d/Documents/a.txt");
    EXPECT_FALSE(read->thumbImage());
}

TEST(DownloaderInfoTest, ValuesOfTheWrongTypeRefuseTheWholeArchive) {
    // Each entry spoils one key: a number for the path, text for the size, a list for the id and a
    // double for the operation type.
    const std::vector<ForgedArchiveRecord::Encoder> forged = {
        [](KeyedArchiver& coder) { coder.encodeInt32(5, "SAVEDPATH"); },
        [](KeyedArchiver& coder) { coder.encodeObject(Value("12"), "CONTENTSIZE"); },
        [](KeyedArchiver& coder) { coder.encodeObject(Value(Array::make()), "CONTENTID"); },
        [](KeyedArchiver& coder) { coder.encodeDouble(1.5, "OPERATIONTYPE"); },
    };
    for (std::size_t i = 0; i < forged.size(); ++i) {
        // Fresh in each round, so an error from one case cannot pass for another's.
        ErrorRef error;
        const Bytes data = ForgedArchiveRecord::archive(DownloaderInfo::kArchiveClassName, forged[i]);
        EXPECT_TRUE(KeyedUnarchiver::unarchiveObjectWithData(data, KeyedArchiver::kDefaultRootKey, &error).isNil())
            << i;
        EXPECT_TRUE(error) << i;
    }
}

TEST(DownloaderInfoTest, DamagedAndTruncatedArchivesReadAsNothing) {
    DownloaderInfo info("/d/Documents/a.txt", "138", "C", 3, UIImageRef(), TransferTypeDocument);
    const Bytes whole = *KeyedArchiver::archivedDataWithRootObject(Value(std::make_shared<DownloaderInfo>(info)));
    const Bytes garbage{'<', '?', 'x', 'm', 'l', 0xFF, 0x00};
    // Half an archive, bytes of another format and no bytes at all; objectAs on the result gives
    // null for each.
    for (const Bytes& damaged : {Bytes(whole.begin(), whole.begin() + whole.size() / 2), garbage, Bytes{}}) {
        EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithData(damaged).objectAs<DownloaderInfo>());
    }
}

}  // namespace
