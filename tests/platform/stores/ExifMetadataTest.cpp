/*
 * Builds Exif blocks that hold a date, reads them back as sections and as a date, and puts them
 * into a JPEG. Unreadable input has to give an empty dictionary or no value. The last test joins
 * the parts: a block goes in through JpegExifWriter and comes out through ImageHeader.
 */
#include "platform/stores/ExifMetadata.h"

#include <gtest/gtest.h>

#include "platform/stores/ImageHeader.h"
#include "platform/stores/JpegExifWriter.h"
#include "support/stores/SamplePhotos.h"

namespace velora::platform::stores {
namespace {

TEST(ExifMetadataTest, ABlockWithADateReadsBackInTheTIFFAndExifSections) {
    Bytes block = ExifMetadata::blockWithDate("2013:06:10 12:00:00");
    DictRef sections = ExifMetadata::sections(block);
    EXPECT_EQ(sections->get(ExifMetadata::kTIFFDictionary)["DateTime"], Value("2013:06:10 12:00:00"));
    EXPECT_EQ(sections->get(ExifMetadata::kExifDictionary)["DateTimeDigitized"], Value("2013:06:10 12:00:00"));
    EXPECT_FALSE(sections->contains(ExifMetadata::kGPSDictionary));
    EXPECT_EQ(ExifMetadata::dateTaken(block), "2013:06:10 12:00:00");
}

TEST(ExifMetadataTest, DamagedBlocksAndDatesGiveNothing) {
    // After the byte order mark II and 42 comes the offset of the first directory, 0x7FFFFFFF in
    // little-endian order, far past the end of this 14-byte block.
    EXPECT_TRUE(ExifMetadata::sections(Bytes{'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0x7F})
                    ->empty());
    EXPECT_TRUE(ExifMetadata::sections({})->empty());
    // In turn: a month of 13, dashes for colons, no time, a trailing character, and nothing.
    for (const char* text : {"2013:13:01 00:00:00", "2013-06-10 12:00:00", "2013:06:10", "2013:06:10 12:00:00x", ""})
        EXPECT_FALSE(ExifMetadata::secondsOf(text)) << text;
    double seconds = *ExifMetadata::secondsOf("2013:06:10 12:00:00");
    EXPECT_EQ(ExifMetadata::textOf(seconds), "2013:06:10 12:00:00");
}

TEST(JpegExifWriterTest, ReplacesTheExifSegmentAndKeepsTheImage) {
    Bytes once = testsupport::jpegTakenAt("2001:01:01 00:00:00");
    auto twice = JpegExifWriter::withExif(once, ExifMetadata::blockWithDate("2002:02:02 00:00:00"));
    ASSERT_TRUE(twice);
    ImageHeader header = ImageHeader::read(*twice);
    EXPECT_EQ(ExifMetadata::dateTaken(header.exif), "2002:02:02 00:00:00");
    EXPECT_EQ(header.width, 16u);
    // Both blocks carry a date of the same length, so an equal size shows that the old segment was
    // replaced and not kept beside the new one.
    EXPECT_EQ(twice->size(), once.size());
    EXPECT_TRUE(std::equal(testsupport::kSampleJpeg.end() - 100, testsupport::kSampleJpeg.end(), twice->end() - 100));
    EXPECT_FALSE(JpegExifWriter::withExif(Bytes{'P', 'N', 'G'}, {}));
    // A JPEG segment states its length in 16 bits, so 70000 bytes cannot fit into one.
    EXPECT_FALSE(JpegExifWriter::withExif(testsupport::kSampleJpeg, Bytes(70000)));
}

}  // namespace
}  // namespace velora::platform::stores
