/*
 * Translates between EXIF blocks and the platform's dictionaries and date texts, with libexif
 * doing the parsing and the saving. Reading goes from load through sectionOf for a directory to
 * valueOf for a tag, and dateTaken builds on that result. Writing starts from an empty block and
 * adds three date tags. The libexif data belongs to the call that made it and is released when
 * that call ends.
 */
#include "platform/stores/ExifMetadata.h"

#include <libexif/exif-data.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

namespace velora::platform::stores {

namespace {

using ExifDataPtr = std::unique_ptr<ExifData, decltype(&exif_data_unref)>;

ExifDataPtr load(const Bytes& exif) {
    ExifDataPtr data(exif_data_new(), &exif_data_unref);
    if (!data) return data;
    // Left on, libexif would add the tags a block "should" have.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    // Empty input leaves the new data without tags, which is what blockWithDate starts from.
    if (!exif.empty()) exif_data_load_data(data.get(), exif.data(), static_cast<unsigned int>(exif.size()));
    return data;
}

std::string asciiOf(const ExifEntry& entry) {
    // The stored text may lack a closing NUL, so its size bounds the copy. It is then cut at the
    // first NUL, if there is one.
    std::string text(reinterpret_cast<const char*>(entry.data), entry.size);
    return text.substr(0, text.find('\0'));
}

Value valueOf(const ExifEntry& entry, ExifByteOrder order) {
    if (!entry.data) return Value();
    if (entry.format == EXIF_FORMAT_ASCII) return Value(asciiOf(entry));
    // Only a single number becomes a number value; several components, such as the degrees,
    // minutes and seconds of a GPS position, go on to the text form below.
    if (entry.components == 1) {
        switch (entry.format) {
            case EXIF_FORMAT_SHORT:
                return Value(static_cast<long long>(exif_get_short(entry.data, order)));
            case EXIF_FORMAT_LONG:
                return Value(static_cast<long long>(exif_get_long(entry.data, order)));
            case EXIF_FORMAT_SLONG:
                return Value(static_cast<long long>(exif_get_slong(entry.data, order)));
            case EXIF_FORMAT_RATIONAL: {
                ExifRational r = exif_get_rational(entry.data, order);
                // 1/200 becomes 0.005. A zero denominator gives nil, which sectionOf leaves out.
                return r.denominator ? Value(static_cast<double>(r.numerator) / r.denominator) : Value();
            }
            default:
                break;
        }
    }
    char text[256] = {};
    exif_entry_get_value(const_cast<ExifEntry*>(&entry), text, sizeof text);
    return Value(std::string(text));
}

DictRef sectionOf(ExifContent* content, ExifIfd ifd, ExifByteOrder order) {
    auto section = Dict::make();
    if (!content) return section;
    for (unsigned int i = 0; i < content->count; ++i) {
        const ExifEntry* entry = content->entries[i];
        // The same tag number can have different names in different directories, so the lookup
        // needs the directory too. Tags without a known name are skipped.
        const char* name = entry ? exif_tag_get_name_in_ifd(entry->tag, ifd) : nullptr;
        if (!name) continue;
        Value value = valueOf(*entry, order);
        if (!value.isNil()) section->set(name, std::move(value));
    }
    return section;
}

void setAscii(ExifData* data, ExifIfd ifd, ExifTag tag, std::string_view text) {
    ExifEntry* entry = exif_entry_new();
    // The entry must be in a directory before it is initialized: libexif does nothing for an entry
    // without a parent.
    exif_content_add_entry(data->ifd[ifd], entry);
    exif_entry_initialize(entry, tag);
    // initialize() made room for a date and time and its closing NUL.
    std::size_t room = entry->size > 0 ? entry->size - 1 : 0;
    if (entry->data) {
        std::memset(entry->data, 0, entry->size);
        // Of 20 bytes, 19 may be filled, just enough for "YYYY:MM:DD hh:mm:ss"; longer text is cut
        // and the last zero stays.
        std::memcpy(entry->data, text.data(), std::min(room, text.size()));
    }
    // The directory holds its own reference, so this gives up only the one from exif_entry_new.
    exif_entry_unref(entry);
}

}  // namespace

DictRef ExifMetadata::sections(const Bytes& exif) {
    auto result = Dict::make();
    ExifDataPtr data = load(exif);
    if (!data) return result;
    ExifByteOrder order = exif_data_get_byte_order(data.get());
    const std::pair<const char*, ExifIfd> kSections[] = {
        {kTIFFDictionary, EXIF_IFD_0}, {kExifDictionary, EXIF_IFD_EXIF}, {kGPSDictionary, EXIF_IFD_GPS}};
    for (const auto& [key, ifd] : kSections) {
        DictRef section = sectionOf(data->ifd[ifd], ifd, order);
        if (!section->empty()) result->set(key, section);
    }
    return result;
}

std::optional<std::string> ExifMetadata::dateTaken(const Bytes& exif) {
    DictRef found = sections(exif);
    for (const auto& [section, key] :
         {std::pair{kExifDictionary, kDateTimeOriginalKey}, std::pair{kTIFFDictionary, kDateTimeKey}}) {
        Value date = found->get(section)[key];
        if (date.isString() && secondsOf(date.string())) return date.string();
    }
    return std::nullopt;
}

std::optional<double> ExifMetadata::secondsOf(std::string_view dateText) {
    std::tm time{};
    std::string text(dateText);
    // The widths in the pattern are upper limits, so "2021:6:5 10:20:30" would scan; the length
    // check turns it away.
    if (text.size() != 19) return std::nullopt;
    int consumed = 0;
    if (std::sscanf(text.c_str(), "%4d:%2d:%2d %2d:%2d:%2d%n", &time.tm_year, &time.tm_mon, &time.tm_mday,
                    &time.tm_hour, &time.tm_min, &time.tm_sec, &consumed) != 6 ||
        consumed != 19)
        return std::nullopt;
    // Also refuses the blank date "0000:00:00 00:00:00".
    if (time.tm_year < 1900 || time.tm_mon < 1 || time.tm_mon > 12 || time.tm_mday < 1 || time.tm_mday > 31)
        return std::nullopt;
    // tm counts years from 1900 and months from 0, so 2021:06 becomes 121 and 5. The -1 below lets
    // mktime work out summer time.
    time.tm_year -= 1900;
    time.tm_mon -= 1;
    time.tm_isdst = -1;
    std::time_t seconds = std::mktime(&time);
    // mktime uses -1 for failure, so the last second before 1970 is refused as well.
    if (seconds == -1) return std::nullopt;
    return static_cast<double>(seconds);
}

std::string ExifMetadata::textOf(double secondsSince1970) {
    std::time_t seconds = static_cast<std::time_t>(secondsSince1970);
    std::tm time{};
    localtime_r(&seconds, &time);
    char text[32];
    std::strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", &time);
    return text;
}

Bytes ExifMetadata::blockWithDate(std::string_view dateText) {
    ExifDataPtr data = load({});
    exif_data_set_byte_order(data.get(), EXIF_BYTE_ORDER_INTEL);
    setAscii(data.get(), EXIF_IFD_0, EXIF_TAG_DATE_TIME, dateText);
    setAscii(data.get(), EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, dateText);
    setAscii(data.get(), EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_DIGITIZED, dateText);
    unsigned char* buffer = nullptr;
    unsigned int size = 0;
    exif_data_save_data(data.get(), &buffer, &size);
    Bytes block(buffer, buffer + size);
    // libexif allocated the buffer and leaves it to the caller, so it is released once copied.
    std::free(buffer);
    return block;
}

}  // namespace velora::platform::stores
