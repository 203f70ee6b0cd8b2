/*
 * Looks up a file extension in a fixed table that is built on the first call and only read
 * afterwards.
 */
#include "platform/foundation/CloudContentKind.h"

#include <map>
#include <string>

#include "platform/foundation/Text.h"

namespace velora::platform {

CloudContentKind::Kind CloudContentKind::ofExtension(std::string_view extension) {
    // Keys must be lower case and without a dot, or the lookup cannot match them.
    static const std::map<std::string, Kind> kinds = {
        {"jpg", kImage},     {"jpeg", kImage},    {"png", kImage},    {"bmp", kImage},    {"gif", kImage},
        {"mp3", kMusic},     {"amr", kMusic},     {"midi", kMusic},   {"wav", kMusic},    {"m4a", kMusic},
        {"mov", kVideo},     {"3gp", kVideo},     {"mp4", kVideo},    {"txt", kDocument}, {"doc", kDocument},
        {"docx", kDocument}, {"pdf", kDocument},  {"xls", kDocument}, {"xlsx", kDocument}, {"ppt", kDocument},
        {"pptx", kDocument}, {"rtf", kDocument},  {"epub", kEBook},   {"umd", kEBook},
    };
    // "JPG" becomes "jpg" and gives kImage; ".jpg" matches no key and gives kOther.
    const auto found = kinds.find(Text::lowercase(extension));
    return found == kinds.end() ? kOther : found->second;
}

}  // namespace velora::platform
