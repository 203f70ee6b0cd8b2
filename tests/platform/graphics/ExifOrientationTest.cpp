/*
 * Checks that orientation payloads written by ExifOrientation are understood by libexif as well as
 * by its own reader, and that payloads without a usable tag give nothing. Reading with a second
 * library shows up a mistake that writer and reader might share.
 */
#include "platform/graphics/ExifOrientation.h"

#include <gtest/gtest.h>
#include <libexif/exif-data.h>

namespace velora::platform::graphics {
namespace {

// Reads the tag with libexif alone, as any other reader would.
int orientationSeenByLibexif(const Bytes& payload) {
    ExifData* data = exif_data_new_from_data(payload.data(), static_cast<unsigned>(payload.size()));
    ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    // 0 stands for a missing tag and can't be mistaken for an orientation from 1 to 8. The entry
    // belongs to `data`, so it is read before the unref.
    const int value = entry ? exif_get_short(entry->data, exif_data_get_byte_order(data)) : 0;
    exif_data_unref(data);
    return value;
}

TEST(ExifOrientationTest, WrittenPayloadCarriesTheTagAndReadsBack) {
    for (int value = 1; value <= 8; ++value) {
        const Bytes payload = ExifOrientation::app1Payload(value);
        ASSERT_GE(payload.size(), 6u);
        EXPECT_EQ(std::string(payload.begin(), payload.begin() + 4), "Exif");
        EXPECT_EQ(orientationSeenByLibexif(payload), value);
        EXPECT_EQ(ExifOrientation::read(payload), value);
    }
}

TEST(ExifOrientationTest, PayloadsWithoutTheTagReadAsNothing) {
    EXPECT_EQ(ExifOrientation::read(Bytes{}), std::nullopt);
    const Bytes xmp = {'h', 't', 't', 'p', ':', '/', '/', 'n', 's'};
    EXPECT_EQ(ExifOrientation::read(xmp), std::nullopt);
    Bytes damaged = ExifOrientation::app1Payload(6);
    // 14 bytes keep the 6-byte Exif mark and the 8-byte TIFF header, but nothing of the directory
    // that holds the tag.
    damaged.resize(14);
    EXPECT_EQ(ExifOrientation::read(damaged), std::nullopt);
}

}  // namespace
}  // namespace velora::platform::graphics
