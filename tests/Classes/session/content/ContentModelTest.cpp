/*
 * Reads ContentModel from reply dictionaries and takes it through the keyed archive. Names arrive
 * with each UTF-8 byte as one character and are turned back on reading, so the model and its
 * archive hold readable text. Only some of the fields go into the archive; the others come back
 * absent or as 0.
 */
#include "Classes/session/content/ContentModel.h"

#include <gtest/gtest.h>

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/TextEncoding.h"

using namespace velora::app;

namespace {

// How the client library hands over UTF-8 text: one character per byte.
std::string asLatin1(const std::string& utf8) { return TextEncoding::fromLatin1(utf8); }

// Numbers come as text here, as in contentType "3"; the model turns contentType and tombstoned
// into integers and leaves contentSize as text.
DictRef fullReply() {
    return Dict::make({{"contentName", asLatin1("照片.jpg")}, {"contentID", "c1"},     {"contentDesc", "d"},
                       {"contentSuffix", "jpg"},             {"thumbnailURL", "t"},    {"bigthumbnailURL", "b"},
                       {"updateTime", "u1"},                 {"uploadTime", "u2"},     {"contentType", "3"},
                       {"contentOrigin", "o"},               {"isShared", "0"},        {"openType", "1"},
                       {"contentSize", "1024"},              {"ETagOprType", "e"},     {"presentURL", "p"},
                       {"tombstoned", "1"}});
}

TEST(ContentModelTest, ReadsEveryFieldWithTheNameRedecoded) {
    const auto model = BasicModel::initFromDictionary<ContentModel>(fullReply());
    EXPECT_EQ(model->contentName(), "照片.jpg");
    EXPECT_EQ(model->contentID(), "c1");
    EXPECT_EQ(model->contentSize(), "1024");
    EXPECT_EQ(model->contentType(), 3);
    EXPECT_EQ(model->tombstoned(), 1);
    EXPECT_EQ(model->ETagOprType(), "e");
    EXPECT_EQ(model->presentURL(), "p");
}

TEST(ContentModelTest, AbsentKeysLeaveTextsEmptyAndNumbersZero) {
    const auto model = BasicModel::initFromDictionary<ContentModel>(Dict::make({{"contentID", "c1"}}));
    EXPECT_FALSE(model->contentName());
    EXPECT_FALSE(model->updateTime());
    EXPECT_EQ(model->contentType(), 0);
    EXPECT_EQ(model->tombstoned(), 0);
}

TEST(ContentModelTest, NamesThatAreNotUtf8BytesStayAsTheyCame) {
    // The first name is the single character U+00E9; taken as one byte it is E9, which is no
    // complete UTF-8 sequence, so the name is kept. The check after the loop starts from the two
    // characters C3 and A9, whose bytes do form "é", and gives that letter.
    for (const std::string& name : {std::string("\xC3\xA9"), std::string("照片"), std::string("plain.txt")}) {
        EXPECT_EQ(ContentModel::redecodedName(name), name) << "é alone, text above Latin-1, ASCII";
    }
    EXPECT_EQ(ContentModel::redecodedName(asLatin1("é")), "é");
}

// contentType is 3 in the model and reads 0 after decoding, so a decoded model cannot tell a type
// that was not archived from a real 0.
TEST(ContentModelTest, ArchivingKeepsTheArchivedFieldsOnly) {
    const auto model = BasicModel::initFromDictionary<ContentModel>(fullReply());
    const auto data = KeyedArchiver::archivedDataWithRootObject(Value(model));
    ASSERT_TRUE(data);
    const auto decoded = KeyedUnarchiver::unarchiveObjectWithData(*data).objectAs<ContentModel>();
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->contentName(), "照片.jpg");
    EXPECT_EQ(decoded->contentID(), "c1");
    EXPECT_EQ(decoded->contentDesc(), "d");
    EXPECT_EQ(decoded->contentSuffix(), "jpg");
    EXPECT_EQ(decoded->thumbnailURL(), "t");
    EXPECT_EQ(decoded->bigthumbnailURL(), "b");
    EXPECT_EQ(decoded->presentURL(), "p");
    EXPECT_EQ(decoded->contentSize(), "1024");
    EXPECT_EQ(decoded->tombstoned(), 1);
    EXPECT_FALSE(decoded->updateTime());
    EXPECT_FALSE(decoded->uploadTime());
    EXPECT_FALSE(decoded->contentOrigin());
    EXPECT_FALSE(decoded->isShared());
    EXPECT_FALSE(decoded->openType());
    EXPECT_FALSE(decoded->ETagOprType());
    EXPECT_EQ(decoded->contentType(), 0);
}

// Reads the keys straight from the archive, because a round trip would still pass if writer and
// reader changed a key together, while archives stored under the old key would lose that field.
TEST(ContentModelTest, TheArchiveUsesTheUpperCaseKeys) {
    KeyedArchiver coder;
    BasicModel::initFromDictionary<ContentModel>(fullReply())->encodeWithCoder(coder);
    auto reader = KeyedUnarchiver::forReadingWithData(*coder.encodedData());
    ASSERT_TRUE(reader);
    for (const char* key : {"CONTENTNAME", "CONTENTID", "CONTENTDESC", "CONTENTSUFFIX", "THUMBNAILURL",
                            "BIGTHUMBNAILURL", "PRESENTURL", "CONTENTSIZE", "TOMBSTONED"}) {
        EXPECT_TRUE(reader->containsValueForKey(key)) << key;
    }
    EXPECT_FALSE(reader->containsValueForKey("UPDATETIME"));
}

}  // namespace
