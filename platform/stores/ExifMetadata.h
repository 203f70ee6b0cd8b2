#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Dict.h"
#include "platform/stores/Namespace.h"

namespace velora::platform::stores {

// Reads and makes EXIF blocks (the payload of a JPEG's APP1 "Exif" segment)
// through libexif. A damaged block reads as far as libexif can take it,
// never further. Stateless and thread-safe.
class ExifMetadata {
public:
    static constexpr const char* kTIFFDictionary = "{TIFF}";
    static constexpr const char* kExifDictionary = "{Exif}";
    static constexpr const char* kGPSDictionary = "{GPS}";
    static constexpr const char* kDateTimeKey = "DateTime";
    static constexpr const char* kDateTimeOriginalKey = "DateTimeOriginal";

    // The platform's metadata sections: "{TIFF}" (the first image's tags),
    // "{Exif}" and "{GPS}", each only when it has tags, keyed by tag name;
    // texts as texts, single whole numbers and fractions as numbers, the rest
    // as libexif writes them out.
    static DictRef sections(const Bytes& exif);
    // The time a photo was taken, "YYYY:MM:DD hh:mm:ss": its original date,
    // else its date and time.
    static std::optional<std::string> dateTaken(const Bytes& exif);
    // Seconds since 1970 of such a text, read as local time.
    static std::optional<double> secondsOf(std::string_view dateText);
    // The same text of a time, in local time.
    static std::string textOf(double secondsSince1970);
    // A block whose date and time, original date and digitized date are the text.
    static Bytes blockWithDate(std::string_view dateText);
};

}  // namespace velora::platform::stores
