/*
 * Reads the orientation tag out of an EXIF payload and builds a payload holding that one tag, both
 * through a temporary libexif object that is released on every return path.
 */
#include "platform/graphics/ExifOrientation.h"

#include <libexif/exif-data.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace velora::platform::graphics {
namespace {

constexpr std::uint8_t kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};

struct ExifDataRelease {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};
using ExifDataPtr = std::unique_ptr<ExifData, ExifDataRelease>;

}  // namespace

std::optional<int> ExifOrientation::read(std::span<const std::uint8_t> payload) {
    if (payload.size() < sizeof kExifHeader || std::memcmp(payload.data(), kExifHeader, sizeof kExifHeader) != 0) {
        return std::nullopt;
    }
    ExifDataPtr data(exif_data_new());
    if (!data) return std::nullopt;
    exif_data_load_data(data.get(), payload.data(), static_cast<unsigned int>(payload.size()));
    ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    // The type and size are checked first because the next step reads two bytes as a short.
    if (!entry || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 || entry->size < 2) {
        return std::nullopt;
    }
    // The payload declares its own byte order: 00 06 is 6 in Motorola order but would be 1536 in
    // Intel order.
    return exif_get_short(entry->data, exif_data_get_byte_order(data.get()));
}

Bytes ExifOrientation::app1Payload(int exifValue) {
    ExifDataPtr data(exif_data_new());
    if (!data) return {};
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_set_byte_order(data.get(), EXIF_BYTE_ORDER_INTEL);
    ExifEntry* entry = exif_entry_new();
    if (!entry) return {};
    // The entry must belong to a directory before it is initialised, since libexif takes the byte
    // order from its parent.
    exif_content_add_entry(data->ifd[EXIF_IFD_0], entry);
    exif_entry_initialize(entry, EXIF_TAG_ORIENTATION);
    // The directory holds its own reference, so entry stays valid below.
    exif_entry_unref(entry);
    if (!entry->data) return {};
    exif_set_short(entry->data, EXIF_BYTE_ORDER_INTEL, static_cast<ExifShort>(exifValue));

    unsigned char* saved = nullptr;
    unsigned int size = 0;
    exif_data_save_data(data.get(), &saved, &size);
    if (!saved) return {};
    Bytes out(saved, saved + size);
    std::free(saved);
    return out;
}

}  // namespace velora::platform::graphics
