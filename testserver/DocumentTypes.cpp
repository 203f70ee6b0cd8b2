/*
 * Finds a document's Content-Type by its name's suffix in a fixed table, and can replace the found
 * type by a plain binary one. The switch is atomic, so it may change while other threads ask.
 */
#include "testserver/DocumentTypes.h"

#include <algorithm>
#include <map>

namespace velora::testserver {

std::optional<std::string> DocumentTypes::typeOf(const std::string& name) const {
    static const std::map<std::string, std::string> types = {
        {"pdf", "application/pdf"},
        {"doc", "application/msword"},
        {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"xls", "application/vnd.ms-excel"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"ppt", "application/vnd.ms-powerpoint"},
        {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
        {"rtf", "application/rtf"},
        {"html", "text/html"},
        {"htm", "text/html"},
        {"txt", "text/plain"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
    };
    // Only the last dot counts: "a.b.PDF" is looked up as "pdf".
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return std::nullopt;
    std::string suffix = name.substr(dot + 1);
    // The table's keys are lower case. The parameter is unsigned because std::tolower is undefined
    // for negative character values.
    std::transform(suffix.begin(), suffix.end(), suffix.begin(), [](unsigned char c) { return std::tolower(c); });
    const auto found = types.find(suffix);
    if (found == types.end()) return std::nullopt;
    // The switch applies after the lookup, so an unknown name stays nullopt even in binary mode.
    return binary_ ? kBinaryType : found->second;
}

void DocumentTypes::sendAsBinary(bool binary) { binary_ = binary; }

}  // namespace velora::testserver
