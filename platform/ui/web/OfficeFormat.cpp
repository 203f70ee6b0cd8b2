/*
 * Picks the import filter for a document by trying its extension, then its MIME type, then its
 * bytes. The type and the bytes are first turned into an extension, so all three end in the same
 * lookup in importFilters(), and a format missing from that table gives none.
 */
#include "platform/ui/web/OfficeFormat.h"

#include <map>

#include "platform/foundation/Text.h"
#include "platform/ui/web/WebDocumentKind.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

const std::map<std::string, std::string>& importFilters() {
    static const std::map<std::string, std::string> kFilters = {
        {"doc", "MS Word 97"},
        {"docx", "MS Word 2007 XML"},
        {"xls", "MS Excel 97"},
        {"xlsx", "Calc MS Excel 2007 XML"},
        {"ppt", "MS PowerPoint 97"},
        {"pptx", "Impress MS PowerPoint 2007 XML"},
        {"rtf", "Rich Text Format"},
    };
    return kFilters;
}

// The extension a type names, empty for none.
std::string extensionOfType(std::string_view mimeType) {
    static const std::map<std::string, std::string, std::less<>> kExtensions = {
        {"application/msword", "doc"},
        {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", "docx"},
        {"application/vnd.ms-excel", "xls"},
        {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "xlsx"},
        {"application/vnd.ms-powerpoint", "ppt"},
        {"application/vnd.openxmlformats-officedocument.presentationml.presentation", "pptx"},
        {"text/rtf", "rtf"},
        {"application/rtf", "rtf"},
    };
    std::string type = Text::lowercase(std::string(mimeType));
    // Without a parameter find gives npos and substr keeps the whole type. "Application/MSWord ;
    // x=y" is cut to "application/msword " and, once trimmed, finds "doc".
    type = type.substr(0, type.find(';'));
    while (!type.empty() && type.back() == ' ') type.pop_back();
    const auto found = kExtensions.find(type);
    return found == kExtensions.end() ? std::string() : found->second;
}

std::optional<OfficeFormat> named(const std::string& extension) {
    const auto found = importFilters().find(extension);
    // An unknown type arrives as an empty extension, which is no key in the table, so it ends here
    // too.
    if (found == importFilters().end()) return std::nullopt;
    return OfficeFormat{found->first, found->second};
}

}  // namespace

std::optional<OfficeFormat> OfficeFormat::of(std::string_view mimeType, std::string_view extension,
                                             std::span<const std::uint8_t> bytes) {
    // The first match wins: "DOCX" with a PDF type is still docx, while "bin" with the type
    // application/vnd.ms-excel falls through to xls.
    if (auto format = named(Text::lowercase(std::string(extension)))) return format;
    if (auto format = named(extensionOfType(mimeType))) return format;
    return named(extensionOfType(webDocumentTypeOfBytes(bytes)));
}

}  // namespace velora::platform::ui
